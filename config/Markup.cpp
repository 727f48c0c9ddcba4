#include "config/Markup.h"

#include "common/TextConversion.h"
#include "config/FileBytes.h"

#include <new>

namespace {

// Only these four characters count as blank; a non-breaking space, for example, is data and is not
// dropped as layout.
bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsAllSpace(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (!IsXmlSpace(c)) {
            return false;
        }
    }
    return true;
}

void AppendCodePoint(std::wstring& out, unsigned long code)
{
    // On Windows wchar_t has 16 bits, so a code above 0xFFFF becomes a surrogate pair. For 0x1F600
    // the remainder is 0xF600; its upper part 0x3D gives 0xD83D and its lower ten bits 0x200 give
    // 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (code >> 10));
        out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<wchar_t>(code);
    }
}

// Decodes the reference that starts with the "&" at text[at]: appends its
// character and returns the position after the ";", or returns at when the
// text there is no reference this reader knows.
std::size_t DecodeReference(const wchar_t* text, std::size_t at, std::size_t end, std::wstring& out)
{
    std::size_t semicolon = at + 1;
    // The scan gives up once a name would exceed ten characters, so a lone "&" in long text does
    // not cause a long search. The longest references needed, such as "&#x10FFFF;", fit within
    // that.
    while (semicolon < end && semicolon - at <= 10 && text[semicolon] != L';') {
        ++semicolon;
    }
    if (semicolon >= end || text[semicolon] != L';') {
        return at;
    }
    const std::wstring name(text + at + 1, semicolon - at - 1);
    static const struct {
        const wchar_t* name;
        wchar_t c;
    } named[] = {{L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}};
    for (const auto& entity : named) {
        if (name == entity.name) {
            out += entity.c;
            return semicolon + 1;
        }
    }
    if (name.size() < 2 || name[0] != L'#') {
        return at;
    }
    const bool hex = name[1] == L'x' || name[1] == L'X';
    const std::size_t first = hex ? 2 : 1;
    // "&#x;" has a prefix but no digits and is refused here.
    if (first >= name.size()) {
        return at;
    }
    unsigned long code = 0;
    for (std::size_t i = first; i < name.size(); ++i) {
        const wchar_t c = name[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') {
            digit = c - L'0';
        } else if (hex && c >= L'a' && c <= L'f') {
            digit = c - L'a' + 10;
        } else if (hex && c >= L'A' && c <= L'F') {
            digit = c - L'A' + 10;
        } else {
            return at;
        }
        code = code * (hex ? 16 : 10) + digit;
        // Testing after each digit also prevents overflow: code is at most 0x10FFFF before the
        // next multiplication, and 16 times that still fits in 32 bits.
        if (code > 0x10FFFF) {
            return at;
        }
    }
    // A null character or half a surrogate pair is not a character of its own, so such a reference
    // stays in the text as written.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
        return at;
    }
    AppendCodePoint(out, code);
    return semicolon + 1;
}

// Appends the decoded range to out and cannot fail, because text that is no known reference is
// kept. "a&lt;b&x;" gives "a<b&x;".
void Unescape(const wchar_t* text, std::size_t begin, std::size_t end, std::wstring& out)
{
    std::size_t i = begin;
    while (i < end) {
        std::size_t amp = i;
        while (amp < end && text[amp] != L'&') {
            ++amp;
        }
        out.append(text + i, amp - i);
        if (amp == end) {
            break;
        }
        const std::size_t after = DecodeReference(text, amp, end, out);
        if (after == amp) {
            // Only the "&" is consumed, so what follows is examined again: in "&&amp;" the first
            // "&" is kept and "&amp;" is still decoded, giving "&&".
            out += L'&';
            i = amp + 1;
        } else {
            i = after;
        }
    }
}

void AppendEscaped(std::wstring& out, const std::wstring& text, bool escapeQuotes)
{
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"':
            // Quotes need escaping only inside attribute values; WriteNode passes true for those
            // and false for text, where quotes stay readable.
            if (escapeQuotes) {
                out += L"&quot;";
            } else {
                out += c;
            }
            break;
        case L'\'':
            if (escapeQuotes) {
                out += L"&apos;";
            } else {
                out += c;
            }
            break;
        default: out += c; break;
        }
    }
}

const wchar_t LineEnd[] = L"\r\n";

} // namespace

// Builds the tree of a document text; stops at the first syntax error.
class CMarkup::Parser {
public:
    // Only a pointer to the text is kept, so the string must outlive the parser. SetDoc runs the
    // parser within a single expression, which ensures that.
    Parser(CMarkup& doc, const std::wstring& text) : doc_(doc), s_(text.data()), end_(text.size()) {}

    bool Run()
    {
        // Load removes a byte order mark itself, so this one matters for text handed straight to
        // SetDoc.
        if (i_ < end_ && s_[i_] == 0xFEFF) {
            ++i_;
        }
        // The innermost open element, or 0 outside the root. StartTag moves it down and EndTag
        // moves it up, so a value other than 0 at the end means an element was left unclosed.
        NodeId open = 0;
        while (i_ < end_) {
            // A "<" before a blank or at the very end is taken as text, so "a < b" inside an
            // element parses. Text uses the same test to find where it stops.
            if (s_[i_] != L'<' || i_ + 1 >= end_ || IsXmlSpace(s_[i_ + 1])) {
                if (!Text(open)) {
                    return false;
                }
                continue;
            }
            const wchar_t next = s_[i_ + 1];
            bool ok;
            if (next == L'?') {
                // The number is the length of the opening marker, here the two characters of "<?";
                // it must match the marker tested for.
                ok = Special(open, NodeType::Instruction, 2, L"?>");
            } else if (next == L'!' && Starts(L"<!--")) {
                ok = Special(open, NodeType::Comment, 4, L"-->");
            } else if (next == L'!' && Starts(L"<![CDATA[")) {
                // CDATA is character data, so like other text it needs an open element around it.
                ok = open != 0 && Special(open, NodeType::CData, 9, L"]]>");
            } else if (next == L'!') {
                ok = Doctype(open);
            } else if (next == L'/') {
                ok = EndTag(open);
            } else if (next == L'>') {
                ok = false;
            } else {
                ok = StartTag(open);
            }
            if (!ok) {
                return false;
            }
        }
        return open == 0;
    }

private:
    bool Starts(const wchar_t* marker) const
    {
        std::size_t k = i_;
        for (; *marker; ++marker, ++k) {
            if (k >= end_ || s_[k] != *marker) {
                return false;
            }
        }
        return true;
    }

    std::size_t Find(std::size_t from, const wchar_t* marker) const
    {
        const std::wstring_view view(s_, end_);
        return view.find(marker, from);
    }

    // Character data up to the next markup. Outside the root only blanks
    // may stand.
    bool Text(NodeId open)
    {
        // Starting one character further on guarantees progress even when the text begins with a
        // "<" that Run has judged not to be markup.
        std::size_t stop = i_ + 1;
        while (stop < end_ && !(s_[stop] == L'<' && stop + 1 < end_ && !IsXmlSpace(s_[stop + 1]))) {
            ++stop;
        }
        if (open == 0) {
            for (std::size_t k = i_; k < stop; ++k) {
                if (!IsXmlSpace(s_[k])) {
                    return false;
                }
            }
        } else {
            // The node is created before its name is referred to, because NewNode may move the
            // whole vector and leave earlier references dangling.
            const NodeId node = doc_.NewNode(NodeType::Text, open);
            Unescape(s_, i_, stop, doc_.nodes_[node].name);
        }
        i_ = stop;
        return true;
    }

    bool Special(NodeId open, NodeType type, std::size_t markerLength, const wchar_t* closing)
    {
        // The search starts behind the opening marker so that the two cannot overlap. For
        // "<!--ab-->" at position 0 it starts at 4 and finds 6; the two characters between are
        // stored and reading goes on at 9.
        const std::size_t stop = Find(i_ + markerLength, closing);
        if (stop == std::wstring_view::npos) {
            return false;
        }
        const NodeId node = doc_.NewNode(type, open);
        doc_.nodes_[node].name.assign(s_ + i_ + markerLength, stop - i_ - markerLength);
        i_ = stop + std::char_traits<wchar_t>::length(closing);
        return true;
    }

    // "<!" declarations such as DOCTYPE, kept raw; an internal subset in
    // square brackets may hold ">".
    bool Doctype(NodeId open)
    {
        std::size_t k = i_ + 2;
        int depth = 0;
        // In "<!DOCTYPE a [<!ENTITY b "c">]>" the first ">" is met at depth 1 and passed over; the
        // one after "]" ends the declaration.
        while (k < end_ && !(s_[k] == L'>' && depth == 0)) {
            if (s_[k] == L'[') {
                ++depth;
            } else if (s_[k] == L']' && depth > 0) {
                --depth;
            }
            ++k;
        }
        if (k >= end_) {
            return false;
        }
        const NodeId node = doc_.NewNode(NodeType::Doctype, open);
        doc_.nodes_[node].name.assign(s_ + i_ + 2, k - i_ - 2);
        i_ = k + 1;
        return true;
    }

    // Stops at the end of the text if nothing else ends the name, and returns from itself when the
    // name is empty. "=" ends attribute names only.
    std::size_t NameEnd(std::size_t from, bool attribute) const
    {
        std::size_t k = from;
        while (k < end_) {
            const wchar_t c = s_[k];
            if (IsXmlSpace(c) || c == L'/' || c == L'>' || (attribute && c == L'=')) {
                break;
            }
            ++k;
        }
        return k;
    }

    void SkipSpace()
    {
        while (i_ < end_ && IsXmlSpace(s_[i_])) {
            ++i_;
        }
    }

    bool StartTag(NodeId& open)
    {
        // A document has one root: outside an open element, a second start tag after an existing
        // root is an error.
        if (open == 0 && doc_.FindElement(0, None, std::wstring()) != None) {
            return false;
        }
        // WriteNode and MarkRemoved recurse once per level, so this limit bounds their stack use.
        // AddElem and AddChildElem keep the same limit for edited trees.
        if (depth_ >= MaxDepth) {
            return false;
        }
        const std::size_t nameStart = i_ + 1;
        const std::size_t nameEnd = NameEnd(nameStart, false);
        const NodeId node = doc_.NewNode(NodeType::Element, open);
        doc_.nodes_[node].name.assign(s_ + nameStart, nameEnd - nameStart);
        i_ = nameEnd;
        for (;;) {
            SkipSpace();
            if (i_ >= end_) {
                return false;
            }
            if (s_[i_] == L'>') {
                ++i_;
                open = node;
                ++depth_;
                return true;
            }
            if (s_[i_] == L'/') {
                if (i_ + 1 < end_ && s_[i_ + 1] == L'>') {
                    // An empty-element tag leaves open and depth_ as they are, since no end tag
                    // will follow to undo a change.
                    i_ += 2;
                    return true;
                }
                // Stored files hold start tags such as "<TCP/IP>", whose name
                // ends at the "/": the rest of it is passed over.
                ++i_;
                // The "IP" of that example is next read by Attribute as a bare name, so it stays
                // on the element "TCP" as an attribute with an empty value.
                continue;
            }
            if (!Attribute(node)) {
                return false;
            }
        }
    }

    // name="value", name='value', name=value or a bare name.
    bool Attribute(NodeId node)
    {
        const std::size_t nameEnd = NameEnd(i_, true);
        std::wstring name(s_ + i_, nameEnd - i_);
        std::wstring value;
        i_ = nameEnd;
        SkipSpace();
        if (i_ < end_ && s_[i_] == L'=') {
            ++i_;
            SkipSpace();
            if (i_ >= end_) {
                return false;
            }
            if (s_[i_] == L'"' || s_[i_] == L'\'') {
                const wchar_t quote = s_[i_];
                std::size_t stop = i_ + 1;
                while (stop < end_ && s_[stop] != quote) {
                    ++stop;
                }
                if (stop >= end_) {
                    return false;
                }
                Unescape(s_, i_ + 1, stop, value);
                i_ = stop + 1;
            } else {
                std::size_t stop = i_;
                // An unquoted value may contain "/", so "<a b=c/>" gives b the value "c/" and
                // leaves the element open.
                while (stop < end_ && !IsXmlSpace(s_[stop]) && s_[stop] != L'>') {
                    ++stop;
                }
                Unescape(s_, i_, stop, value);
                i_ = stop;
            }
        }
        if (name.empty()) {
            // A stray "=" or quote: nothing to name the value by.
            return false;
        }
        // Repeated names are all stored in order. GetAttrib and SetAttrib use the first of them,
        // while WriteNode writes each one.
        doc_.nodes_[node].attributes.emplace_back(std::move(name), std::move(value));
        return true;
    }

    bool EndTag(NodeId& open)
    {
        const std::size_t nameStart = i_ + 2;
        const std::size_t nameEnd = NameEnd(nameStart, false);
        // Whatever follows the name is ignored: stored files hold end tags
        // such as "</My App>" for a start tag named "My".
        while (i_ < end_ && s_[i_] != L'>') {
            ++i_;
        }
        if (open == 0 || i_ >= end_) {
            return false;
        }
        const std::wstring& name = doc_.nodes_[open].name;
        // The name must equal that of the innermost open element, case included, so crossed tags
        // such as "<a><b></a>" are refused.
        if (name.compare(0, std::wstring::npos, s_ + nameStart, nameEnd - nameStart) != 0) {
            return false;
        }
        ++i_;
        // Done only now, because the element's children are complete at its end tag, and before
        // open moves on to the parent.
        DropLayoutBlanks(open);
        open = doc_.nodes_[open].parent;
        --depth_;
        return true;
    }

    // Blank texts between child nodes are layout, not data.
    void DropLayoutBlanks(NodeId element)
    {
        // Blanks go only when some child is more than text: "<a> </a>" keeps its blank as data,
        // while "<a> <b/> </a>" loses both.
        bool hasMarkup = false;
        for (NodeId c = doc_.nodes_[element].firstChild; c != None; c = doc_.nodes_[c].next) {
            if (doc_.nodes_[c].type != NodeType::Text && doc_.nodes_[c].type != NodeType::CData) {
                hasMarkup = true;
                break;
            }
        }
        if (!hasMarkup) {
            return;
        }
        NodeId c = doc_.nodes_[element].firstChild;
        while (c != None) {
            // Read before Unlink, which resets the node's own links and would end the loop early.
            const NodeId next = doc_.nodes_[c].next;
            if (doc_.nodes_[c].type == NodeType::Text && IsAllSpace(doc_.nodes_[c].name)) {
                doc_.Unlink(c);
                doc_.nodes_[c].removed = true;
            }
            c = next;
        }
    }

    CMarkup& doc_;
    const wchar_t* s_;
    std::size_t end_;
    // The next unread character. When a handler succeeds it leaves this just behind what it
    // consumed, which is what lets Run choose the next handler.
    std::size_t i_ = 0;
    // Levels of the open elements.
    int depth_ = 0;
};

CMarkup::CMarkup()
{
    Clear();
}

// The parse result is not reported here; after a syntax error the document is empty, which
// IsWellFormed shows.
CMarkup::CMarkup(const std::wstring& doc)
{
    SetDoc(doc);
}

void CMarkup::Clear()
{
    nodes_.clear();
    // Node 0 has to be there before anything else runs, since the parser, the searches and the
    // writer all start from it.
    nodes_.emplace_back();
    nodes_[0].type = NodeType::Document;
    // Saved positions are indexes into the old nodes and would point at unrelated ones after a new
    // document is parsed.
    saved_.clear();
    ResetPos();
}

bool CMarkup::Load(const std::wstring& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        Clear();
        return false;
    }
    std::wstring text;
    const auto byte = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // The leading bytes decide the encoding: a UTF-16 mark in either byte order selects UTF-16,
    // and everything else is read as UTF-8, with or without its own mark.
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool bigEndian = byte(0) == 0xFE;
        text.resize((bytes.size() - 2) / 2);
        for (std::size_t k = 0; k < text.size(); ++k) {
            const unsigned first = byte(2 + 2 * k);
            const unsigned second = byte(3 + 2 * k);
            // The bytes 0x41 0x00 give 0x0041, "A", in little-endian order; big-endian files hold
            // them the other way round.
            text[k] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
        }
    } else {
        const bool bom = bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
        text = Utf8ToWide(bom ? bytes.substr(3) : bytes);
    }
    return SetDoc(text);
}

bool CMarkup::SetDoc(const std::wstring& doc)
{
    Clear();
    try {
        nodes_.reserve(doc.size() / 16 + 1);
        if (Parser(*this, doc).Run())
            return true;
    } catch (const std::bad_alloc&) {
        // No memory for the document's nodes: it cannot be read.
    }
    Clear();
    return false;
}

std::wstring CMarkup::GetDoc() const
{
    std::wstring out;
    for (NodeId c = nodes_[0].firstChild; c != None; c = nodes_[c].next) {
        WriteNode(out, c, 0);
        out += LineEnd;
    }
    return out;
}

bool CMarkup::Save(const std::wstring& path) const
{
    // The file is written as UTF-8 even when Load read the document from UTF-16.
    return WriteFileBytes(path, WideToUtf8(GetDoc())) == FileWriteResult::Written;
}

bool CMarkup::IsWellFormed() const
{
    // SetDoc empties the tree on a syntax error, so finding a root element is enough here.
    return FindElement(0, None, std::wstring()) != None;
}

// The search begins after the current main element, so repeated calls step through the siblings,
// and with no main element it begins at the first. An empty name matches any element. On failure
// the cursor stays where it was.
bool CMarkup::FindElem(const std::wstring& name)
{
    const NodeId found = FindElement(pos_.parent, pos_.main, name);
    if (found == None) {
        return false;
    }
    pos_.main = found;
    pos_.child = None;
    return true;
}

bool CMarkup::FindChildElem(const std::wstring& name)
{
    // Without a main element the first one found from here is taken, and that move remains even if
    // the child search then fails.
    if (pos_.main == None && !FindElem()) {
        return false;
    }
    const NodeId found = FindElement(pos_.main, pos_.child, name);
    if (found == None) {
        return false;
    }
    pos_.child = found;
    return true;
}

bool CMarkup::IntoElem()
{
    if (pos_.main == None) {
        return false;
    }
    pos_.parent = pos_.main;
    // The child found earlier becomes the main element, so FindElem continues after it; without
    // one it starts at the first child.
    pos_.main = pos_.child;
    pos_.child = None;
    return true;
}

// The exact reverse of IntoElem: the element stepped out of becomes main again and the former main
// its child. At the document level there is nowhere to go.
bool CMarkup::OutOfElem()
{
    if (pos_.parent == 0) {
        return false;
    }
    pos_.child = pos_.main;
    pos_.main = pos_.parent;
    pos_.parent = nodes_[pos_.parent].parent;
    return true;
}

void CMarkup::ResetPos()
{
    pos_ = Position();
}

void CMarkup::ResetMainPos()
{
    pos_.main = None;
    pos_.child = None;
}

void CMarkup::ResetChildPos()
{
    pos_.child = None;
}

void CMarkup::SavePos(const std::wstring& name)
{
    saved_[name] = pos_;
}

bool CMarkup::RestorePos(const std::wstring& name)
{
    const auto found = saved_.find(name);
    if (found == saved_.end()) {
        return false;
    }
    const Position& p = found->second;
    // Removed nodes keep their slot, so their flag can still be read here. MarkRemoved flags whole
    // subtrees, so a position deep inside a removed element is refused too.
    for (NodeId node : {p.parent, p.main, p.child}) {
        if (node != None && nodes_[node].removed) {
            return false;
        }
    }
    pos_ = p;
    return true;
}

std::wstring CMarkup::GetTagName() const
{
    return pos_.main == None ? std::wstring() : nodes_[pos_.main].name;
}

std::wstring CMarkup::GetData() const
{
    return pos_.main == None ? std::wstring() : ElementText(pos_.main);
}

std::wstring CMarkup::GetAttrib(const std::wstring& name) const
{
    if (pos_.main == None) {
        return std::wstring();
    }
    for (const auto& attribute : nodes_[pos_.main].attributes) {
        if (attribute.first == name) {
            return attribute.second;
        }
    }
    // A missing attribute and one with an empty value look the same to the caller.
    return std::wstring();
}

std::wstring CMarkup::GetChildTagName() const
{
    return pos_.child == None ? std::wstring() : nodes_[pos_.child].name;
}

std::wstring CMarkup::GetChildData() const
{
    return pos_.child == None ? std::wstring() : ElementText(pos_.child);
}

bool CMarkup::SetAttrib(const std::wstring& name, const std::wstring& value)
{
    if (pos_.main == None || name.empty()) {
        return false;
    }
    auto& attributes = nodes_[pos_.main].attributes;
    for (auto& attribute : attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return true;
        }
    }
    attributes.emplace_back(name, value);
    return true;
}

bool CMarkup::SetData(const std::wstring& data)
{
    // Replacing the text of an element that has child elements would leave unclear where the text
    // belongs, so it is refused. Comments do not count as elements: they stay, and the new text
    // goes behind them.
    if (pos_.main == None || HasChildElements(pos_.main)) {
        return false;
    }
    NodeId c = nodes_[pos_.main].firstChild;
    while (c != None) {
        const NodeId next = nodes_[c].next;
        if (nodes_[c].type == NodeType::Text || nodes_[c].type == NodeType::CData) {
            Unlink(c);
            nodes_[c].removed = true;
        }
        c = next;
    }
    AddText(pos_.main, data);
    return true;
}

bool CMarkup::AddElem(const std::wstring& name, const std::wstring& data)
{
    // Directly under the document only one element may stand, so here IsWellFormed answers whether
    // the root exists already.
    if (name.empty() || (pos_.parent == 0 && IsWellFormed()) || Depth(pos_.parent) >= MaxDepth) {
        return false;
    }
    // The new element goes right after the current main one, or last when there is none, and
    // becomes main, so successive calls keep their order.
    pos_.main = InsertElement(pos_.parent, pos_.main, name, data);
    pos_.child = None;
    return true;
}

bool CMarkup::AddChildElem(const std::wstring& name, const std::wstring& data)
{
    if (name.empty() || pos_.main == None || Depth(pos_.main) >= MaxDepth) {
        return false;
    }
    pos_.child = InsertElement(pos_.main, pos_.child, name, data);
    return true;
}

bool CMarkup::RemoveElem()
{
    if (pos_.main == None) {
        return false;
    }
    const NodeId removed = pos_.main;
    NodeId before = nodes_[removed].prev;
    // Moving back to the previous element makes the next FindElem return the one after the
    // removed: with a, b, c and b removed, main is a and the search finds c. This walk must
    // precede Unlink, which clears prev.
    while (before != None && nodes_[before].type != NodeType::Element) {
        before = nodes_[before].prev;
    }
    Unlink(removed);
    MarkRemoved(removed);
    pos_.main = before;
    pos_.child = None;
    return true;
}

std::wstring CMarkup::EscapeText(const std::wstring& text, bool escapeQuotes)
{
    std::wstring out;
    out.reserve(text.size());
    AppendEscaped(out, text, escapeQuotes);
    return out;
}

std::wstring CMarkup::UnescapeText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    Unescape(text.data(), 0, text.size(), out);
    return out;
}

CMarkup::NodeId CMarkup::NewNode(NodeType type, NodeId parent)
{
    const NodeId id = static_cast<NodeId>(nodes_.size());
    // Growing the vector can move its contents, so references to nodes taken before this call must
    // not be used after it; indexes stay valid.
    nodes_.emplace_back();
    nodes_[id].type = type;
    LinkAfter(id, parent, nodes_[parent].lastChild);
    return id;
}

// With after as None the node becomes the first child. NewNode passes the last child, which is
// None for an empty parent, and the node is then both first and last.
void CMarkup::LinkAfter(NodeId node, NodeId parent, NodeId after)
{
    Node& n = nodes_[node];
    n.parent = parent;
    n.prev = after;
    n.next = after == None ? nodes_[parent].firstChild : nodes_[after].next;
    if (n.prev == None) {
        nodes_[parent].firstChild = node;
    } else {
        nodes_[n.prev].next = node;
    }
    if (n.next == None) {
        nodes_[parent].lastChild = node;
    } else {
        nodes_[n.next].prev = node;
    }
}

void CMarkup::Unlink(NodeId node)
{
    Node& n = nodes_[node];
    Node& parent = nodes_[n.parent];
    if (n.prev == None) {
        parent.firstChild = n.next;
    } else {
        nodes_[n.prev].next = n.next;
    }
    if (n.next == None) {
        parent.lastChild = n.prev;
    } else {
        nodes_[n.next].prev = n.prev;
    }
    // The parent link and the links to children stay, so MarkRemoved can still walk the subtree
    // afterwards.
    n.prev = n.next = None;
}

// As deep as the element's subtree, which is at most MaxDepth levels.
void CMarkup::MarkRemoved(NodeId node)
{
    nodes_[node].removed = true;
    for (NodeId c = nodes_[node].firstChild; c != None; c = nodes_[c].next) {
        MarkRemoved(c);
    }
}

CMarkup::NodeId CMarkup::FindElement(NodeId parent, NodeId after, const std::wstring& name) const
{
    for (NodeId c = after == None ? nodes_[parent].firstChild : nodes_[after].next; c != None; c = nodes_[c].next) {
        if (nodes_[c].type == NodeType::Element && (name.empty() || nodes_[c].name == name)) {
            return c;
        }
    }
    return None;
}

bool CMarkup::HasChildElements(NodeId node) const
{
    return FindElement(node, None, std::wstring()) != None;
}

int CMarkup::Depth(NodeId node) const
{
    int depth = 0;
    // The document has depth 0, the root 1 and its children 2; the parser's depth_ counts the same
    // way.
    for (; node != 0; node = nodes_[node].parent) {
        ++depth;
    }
    return depth;
}

std::wstring CMarkup::ElementText(NodeId node) const
{
    std::wstring text;
    // Only the element's own text is joined, not that of its child elements: "<a>x<b>y</b>z</a>"
    // gives "xz" for a.
    for (NodeId c = nodes_[node].firstChild; c != None; c = nodes_[c].next) {
        if (nodes_[c].type == NodeType::Text || nodes_[c].type == NodeType::CData) {
            text += nodes_[c].name;
        }
    }
    return text;
}

void CMarkup::AddText(NodeId element, const std::wstring& data)
{
    // No node is made for empty data, so an element without other children is written in the short
    // form "<a/>".
    if (!data.empty()) {
        const NodeId text = NewNode(NodeType::Text, element);
        nodes_[text].name = data;
    }
}

CMarkup::NodeId CMarkup::InsertElement(NodeId parent, NodeId after, const std::wstring& name,
                                       const std::wstring& data)
{
    const NodeId id = static_cast<NodeId>(nodes_.size());
    nodes_.emplace_back();
    nodes_[id].type = NodeType::Element;
    nodes_[id].name = name;
    LinkAfter(id, parent, after == None ? nodes_[parent].lastChild : after);
    // The element is addressed by index from here on, since AddText may grow the vector.
    AddText(id, data);
    return id;
}

// As deep as the document, which is at most MaxDepth levels.
void CMarkup::WriteNode(std::wstring& out, NodeId node, int depth) const
{
    const Node& n = nodes_[node];
    switch (n.type) {
    // Text was unescaped when parsed and is escaped again here; the other kinds below were stored
    // raw and go out unchanged between their markers.
    case NodeType::Text: AppendEscaped(out, n.name, false); return;
    case NodeType::CData: out += L"<![CDATA[" + n.name + L"]]>"; return;
    case NodeType::Comment: out += L"<!--" + n.name + L"-->"; return;
    case NodeType::Instruction: out += L"<?" + n.name + L"?>"; return;
    case NodeType::Doctype: out += L"<!" + n.name + L">"; return;
    case NodeType::Document:
    case NodeType::Element: break;
    }
    out += L'<';
    out += n.name;
    for (const auto& attribute : n.attributes) {
        out += L' ';
        out += attribute.first;
        out += L"=\"";
        // Values are written in double quotes whichever quotes the source used, so quotes within
        // them must be escaped.
        AppendEscaped(out, attribute.second, true);
        out += L'"';
    }
    if (n.firstChild == None) {
        out += L"/>";
        return;
    }
    out += L'>';
    // Children go on lines of their own only where no text stands beside
    // them, so that the layout never adds to a text; depth -1 writes a whole
    // subtree inline.
    bool hasText = false;
    bool hasMarkup = false;
    for (NodeId c = n.firstChild; c != None; c = nodes_[c].next) {
        if (nodes_[c].type == NodeType::Text || nodes_[c].type == NodeType::CData) {
            hasText = true;
        } else {
            hasMarkup = true;
        }
    }
    const bool layout = depth >= 0 && hasMarkup && !hasText;
    for (NodeId c = n.firstChild; c != None; c = nodes_[c].next) {
        if (layout) {
            out += LineEnd;
            out.append(static_cast<std::size_t>(depth + 1), L'\t');
        }
        // Once one element holds text, -1 is handed down, so no indentation appears anywhere below
        // it.
        WriteNode(out, c, layout ? depth + 1 : -1);
    }
    // The closing tag lines up with its start tag, one tab less than the children.
    // DropLayoutBlanks removes these blanks when the text is parsed again, so repeated saving does
    // not pile them up.
    if (layout) {
        out += LineEnd;
        out.append(static_cast<std::size_t>(depth), L'\t');
    }
    out += L"</";
    out += n.name;
    out += L'>';
}
