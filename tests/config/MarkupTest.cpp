/*
 * Pins down what CMarkup accepts, how it moves through a document, how it edits one and what text
 * it writes back. The tests work through a position that has a current element and, below it, a
 * current child: FindElem searches forward among siblings, FindChildElem does so one level down,
 * and IntoElem and OutOfElem change the level. Since a search starts from wherever the last call
 * left the position, the order of calls matters, and going back needs ResetPos (whole document) or
 * ResetMainPos (same level). Getters and editing calls act on that position too. The last tests
 * hold parsing, file access and building to the same depth limit.
 */
#include "config/Markup.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// The names of the root's children, in order.
std::vector<std::wstring> ChildNames(CMarkup& doc)
{
    // Moves the document's position and leaves it below the root, so a caller has to reset it
    // before searching again. A document without a root gives an empty list.
    std::vector<std::wstring> names;
    doc.ResetPos();
    // IntoElem is called with no current child, so the level is entered before its first element
    // and the loop starts there.
    if (doc.FindElem() && doc.IntoElem()) {
        while (doc.FindElem()) {
            names.push_back(doc.GetTagName());
        }
    }
    return names;
}

// Elements "e" nested that deep, laid out as GetDoc writes them, the
// innermost one written as given.
std::wstring NestedLayout(int depth, const std::wstring& innermost)
{
    // The innermost element counts as one of the levels. For depth 2 this gives <e n="1">, then
    // the innermost element behind one tab, then </e>, after the declaration.
    std::wstring text = L"<?xml version=\"1.0\"?>\r\n";
    for (int level = 0; level < depth - 1; ++level) {
        text += std::wstring(level, L'\t') + L"<e n=\"" + std::to_wstring(level + 1) + L"\">\r\n";
    }
    text += std::wstring(depth - 1, L'\t') + innermost + L"\r\n";
    // Closers run from the second deepest level to 0, as the innermost element brings its own. The
    // counter has to be signed for the loop to end, and depth 1 writes no closer.
    for (int level = depth - 2; level >= 0; --level) {
        text += std::wstring(level, L'\t') + L"</e>\r\n";
    }
    return text;
}

std::wstring Repeated(const std::wstring& part, int count)
{
    std::wstring text;
    // The deepest inputs repeat a part 200,000 times, so the space is taken once in advance.
    text.reserve(part.size() * count);
    for (int k = 0; k < count; ++k) {
        text += part;
    }
    return text;
}

} // namespace

TEST(Markup, NamesAreTheRawRunUpToBlankSlashOrCloser)
{
    // A name runs on through dots, references and control characters. The blank in the last end
    // tag closes its name, so it still matches k.v.
    CMarkup doc(L"<ALL><2.0.1>Version</2.0.1><a&amp;b x=\"1\"/><FileCopy3\x7fx/><k.v>t</k.v ></ALL>");
    ASSERT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(ChildNames(doc),
              (std::vector<std::wstring>{L"2.0.1", L"a&amp;b", L"FileCopy3\x7fx", L"k.v"}));
    // ChildNames has run past the last child, and a named search from there would not turn back to
    // an earlier one.
    doc.ResetPos();
    doc.FindElem();
    doc.IntoElem();
    // Names are compared as written: the reference in this one is not decoded, unlike those in
    // attribute values.
    ASSERT_TRUE(doc.FindElem(L"a&amp;b"));
    EXPECT_EQ(doc.GetAttrib(L"x"), L"1");
}

TEST(Markup, ControlCharactersStayInTextsAndAttributes)
{
    // The literal is split after \x02 because b is a hexadecimal digit and would otherwise be read
    // as part of the escape. The x and y further on are not, so they need no split.
    const std::wstring text = L"C:\\a\x02" L"b\x01x\x7fy";
    CMarkup doc;
    ASSERT_TRUE(doc.AddElem(L"ALL"));
    ASSERT_TRUE(doc.SetAttrib(L"Caption", text));
    ASSERT_TRUE(doc.AddChildElem(L"REG", text));

    // Parsing the written text again shows that the control characters survive both writing and
    // reading, not just storage in memory.
    CMarkup copy(doc.GetDoc());
    ASSERT_TRUE(copy.FindElem(L"ALL"));
    EXPECT_EQ(copy.GetAttrib(L"Caption"), text);
    ASSERT_TRUE(copy.FindChildElem(L"REG"));
    EXPECT_EQ(copy.GetChildData(), text);
}

TEST(Markup, ReferencesAreDecodedInTextsAndAttributesOnly)
{
    // Decoding is a single pass: &amp;amp; becomes &amp; and stops there. Hexadecimal 4E2D and
    // decimal 20013 are the same character. Unknown names, a lone ampersand, malformed digits and
    // the number 0 stay in the text as they were written.
    CMarkup doc(L"<r a='&quot;x&apos; &#65;'>&lt;&amp;amp;&gt; &#x4E2D;&#20013; &#x1F600; &bogus; & &#xZZ; &#0;</r>");
    ASSERT_TRUE(doc.FindElem(L"r"));
    EXPECT_EQ(doc.GetAttrib(L"a"), L"\"x' A");
    EXPECT_EQ(doc.GetData(), L"<&amp;> \u4e2d\u4e2d \U0001F600 &bogus; & &#xZZ; &#0;");
}

TEST(Markup, EscapeAndUnescapeText)
{
    struct Case {
        std::wstring raw;
        bool quotes;
        std::wstring escaped;
    };
    // Every row is checked in both directions. Quotes are escaped on request only, and an
    // ampersand is escaped even where it already begins a reference, since otherwise the raw text
    // &amp; would come back as a bare ampersand.
    const Case cases[] = {
        {L"a&b<c>d", false, L"a&amp;b&lt;c&gt;d"},
        {L"say \"hi\" 'x'", false, L"say \"hi\" 'x'"},
        {L"say \"hi\" 'x'", true, L"say &quot;hi&quot; &apos;x&apos;"},
        {L"&amp;", false, L"&amp;amp;"},
        {L"\x01\x02\x7f", true, L"\x01\x02\x7f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMarkup::EscapeText(c.raw, c.quotes), c.escaped) << c.escaped;
        EXPECT_EQ(CMarkup::UnescapeText(c.escaped), c.raw) << c.escaped;
    }
    struct Decode {
        std::wstring text;
        std::wstring decoded;
    };
    // These rows are checked in one direction, because several spellings decode to one text.
    // 10FFFF is the last code point; 110000 lies beyond it and D800 is half of a surrogate pair,
    // so both stay undecoded. A reference without its semicolon stays too.
    const Decode decodes[] = {
        {L"&#38;&#x26;&#X26;", L"&&&"},
        {L"&#x10FFFF;", L"\U0010FFFF"},
        {L"&#x110000;&#xD800;&#;&#x;&amp", L"&#x110000;&#xD800;&#;&#x;&amp"},
        {L"a&b;c", L"a&b;c"},
        {L"&lt;&amp;lt;", L"<&lt;"},
    };
    for (const Decode& d : decodes) {
        EXPECT_EQ(CMarkup::UnescapeText(d.text), d.decoded) << d.text;
    }
}

TEST(Markup, SyntaxErrorsEmptyTheDocument)
{
    const wchar_t* bad[] = {
        L"<a><b></a></b>",       // mismatched end tag
        L"<a><b>",               // unclosed elements
        L"<a/><b/>",             // a second root
        L"text<a/>",             // text outside the root
        L"<a x=\"1/>",           // unterminated attribute
        L"<a><!-- open </a>",    // unterminated comment
        L"</a>",                 // end tag without start
        L"<a></a >x",            // text after the root
        L"<a =\"1\"/>",          // value without a name
    };
    for (const wchar_t* text : bad) {
        CMarkup doc;
        EXPECT_FALSE(doc.SetDoc(text)) << text;
        EXPECT_FALSE(doc.IsWellFormed()) << text;
        // A failed parse keeps no partial tree: even input whose error comes after a complete
        // root, such as the second root, leaves nothing behind.
        EXPECT_EQ(doc.GetDoc(), L"") << text;
    }
    // SetDoc also succeeds on text without a root, such as the empty string or a bare declaration.
    // IsWellFormed is not asked here, because it is false for a bare declaration.
    const wchar_t* good[] = {
        L"",
        L"<?xml version=\"1.0\"?>\r\n",
        L"\xfeff<a/>",
        L"<a>1 < 2</a>",
        L"<a b=c d>x</a>",
        L"<!DOCTYPE a [<!ENTITY e \"x\">]><a/>",
    };
    for (const wchar_t* text : good) {
        CMarkup doc;
        EXPECT_TRUE(doc.SetDoc(text)) << text;
    }
}

TEST(Markup, LenientFormsReadAsWritten)
{
    // A less-than sign followed by a blank is plain text. The CDATA part joins the element's text
    // undecoded, so its &amp; stays. In <My App> the name ends at the blank.
    CMarkup doc(L"<a b=c d>1 < 2<![CDATA[<raw&amp;>]]><My App>x</My App></a>");
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(doc.GetAttrib(L"b"), L"c");
    // An attribute without a value reads as empty, just like one that is absent.
    EXPECT_EQ(doc.GetAttrib(L"d"), L"");
    EXPECT_EQ(doc.GetData(), L"1 < 2<raw&amp;>");
    // An end tag is matched by its name; what follows the name is ignored.
    ASSERT_TRUE(doc.FindChildElem());
    EXPECT_EQ(doc.GetChildTagName(), L"My");
    EXPECT_EQ(doc.GetChildData(), L"x");
}

TEST(Markup, ASlashInsideAStartTagIsPassedOver)
{
    // A slash ends the name but closes the element only when the closer follows directly. So the
    // first child is TCP with its text intact, and <b/ > opens an element that needs the </b>
    // after it.
    CMarkup doc(L"<a><TCP/IP Tools x=\"1\">t</TCP/IP Tools><b/ ></b><c/></a>");
    ASSERT_TRUE(doc.IsWellFormed());
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.FindChildElem());
    EXPECT_EQ(doc.GetChildTagName(), L"TCP");
    EXPECT_EQ(doc.GetChildData(), L"t");
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_EQ(doc.GetAttrib(L"x"), L"1");
    // Finding b and then c on the same level proves that b was closed at its end tag and did not
    // swallow c.
    EXPECT_TRUE(doc.FindElem(L"b"));
    EXPECT_TRUE(doc.FindElem(L"c"));
}

TEST(Markup, NavigationFollowsThePosition)
{
    CMarkup doc(L"<ALL><Variables><V>1</V></Variables><ProductInfo Caption=\"P\"><GUID>g</GUID></ProductInfo>"
                L"<Components><Component Caption=\"A\"><Component caption=\"B\"/></Component></Components></ALL>");
    // No element is current after parsing, so there is nothing to enter until the first FindElem
    // succeeds.
    EXPECT_FALSE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"ALL"));
    ASSERT_TRUE(doc.IntoElem());
    // A named search continues after the current element.
    ASSERT_TRUE(doc.FindElem(L"ProductInfo"));
    // Variables stands before ProductInfo, so the forward search fails. A failed search leaves the
    // position where it was.
    EXPECT_FALSE(doc.FindElem(L"Variables"));
    EXPECT_EQ(doc.GetTagName(), L"ProductInfo");
    // Clears the current element but stays on this level, so the next search starts at the first
    // sibling instead of at the root.
    doc.ResetMainPos();
    ASSERT_TRUE(doc.FindElem(L"Variables"));
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(doc.GetAttrib(L"Caption"), L"P");
    ASSERT_TRUE(doc.FindChildElem(L"GUID"));
    EXPECT_EQ(doc.GetChildTagName(), L"GUID");
    EXPECT_EQ(doc.GetChildData(), L"g");
    // Into makes the current child the current element.
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_EQ(doc.GetTagName(), L"GUID");
    // Going up makes the parent current again, and the search for Components continues from there.
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_EQ(doc.GetTagName(), L"ProductInfo");
    ASSERT_TRUE(doc.FindElem(L"Components"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"Component"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"Component"));
    EXPECT_EQ(doc.GetAttrib(L"caption"), L"B");

    // Walking up ends at the root; the saved position comes back.
    doc.SavePos(L"walk");
    std::wstring path;
    while (doc.OutOfElem()) {
        // The loop moves up before it reads, so B is left out. The path grows from A> to >A> at
        // Components and >>A> at ALL, as neither of these has a Caption.
        path = doc.GetAttrib(L"Caption") + L">" + path;
    }
    EXPECT_EQ(path, L">>A>");
    EXPECT_EQ(doc.GetTagName(), L"ALL");
    // At the root the call fails without moving, so ALL is still current and the loop above could
    // end there.
    EXPECT_FALSE(doc.OutOfElem());
    ASSERT_TRUE(doc.RestorePos(L"walk"));
    EXPECT_EQ(doc.GetAttrib(L"caption"), L"B");
    EXPECT_FALSE(doc.RestorePos(L"unknown"));

    doc.ResetPos();
    EXPECT_EQ(doc.GetTagName(), L"");
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(doc.GetTagName(), L"ALL");
}

TEST(Markup, RemovingWhileSearchingVisitsEveryElement)
{
    // The two neighbouring x entries at the end matter: if a removal moved the position one
    // element too far, the second of them would be skipped and remain in the document.
    CMarkup doc(L"<ALL><Entry GUID=\"x\"/><Entry GUID=\"y\"/><Entry GUID=\"x\"/><Entry GUID=\"x\"/></ALL>");
    ASSERT_TRUE(doc.FindElem(L"ALL"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"Entry"));
    doc.SavePos(L"first");
    // The first entry is current after the search above. Without this reset the loop would begin
    // with the second entry and leave the first in place.
    doc.ResetMainPos();
    while (doc.FindElem(L"Entry")) {
        if (doc.GetAttrib(L"GUID") == L"x") {
            ASSERT_TRUE(doc.RemoveElem());
        }
    }
    EXPECT_EQ(doc.GetDoc(), L"<ALL>\r\n\t<Entry GUID=\"y\"/>\r\n</ALL>\r\n");
    // A position that named a removed element is gone.
    EXPECT_FALSE(doc.RestorePos(L"first"));
    // With no current element there is nothing to remove, and the call reports that.
    doc.ResetMainPos();
    EXPECT_FALSE(doc.RemoveElem());
}

TEST(Markup, BuildingADocumentWritesItsLayout)
{
    CMarkup doc(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    EXPECT_FALSE(doc.IsWellFormed());
    // Without a root there is no current element that could take a child.
    EXPECT_FALSE(doc.AddChildElem(L"x"));
    ASSERT_TRUE(doc.AddElem(L"ALL"));
    EXPECT_FALSE(doc.AddElem(L"Second"));
    // The refused second root did not move the position, so this still enters ALL.
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem(L"Entry"));
    ASSERT_TRUE(doc.SetAttrib(L"Caption", L"a\"<b>"));
    ASSERT_TRUE(doc.SetAttrib(L"GUID", L"g"));
    // Setting an attribute again replaces its value in place: Caption is still written before GUID
    // below.
    ASSERT_TRUE(doc.SetAttrib(L"Caption", L"c&d"));
    ASSERT_TRUE(doc.AddChildElem(L"FileCopy3", L"C:\\a&b.txt"));
    ASSERT_TRUE(doc.AddChildElem(L"Empty"));
    EXPECT_FALSE(doc.AddChildElem(L""));
    // AddChildElem left the first Entry current, so this becomes its sibling. The new element is
    // then current, and SetData replaces its text.
    ASSERT_TRUE(doc.AddElem(L"Entry", L"text"));
    ASSERT_TRUE(doc.SetData(L"1 < 2"));
    EXPECT_EQ(doc.GetDoc(), L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                            L"<ALL>\r\n"
                            L"\t<Entry Caption=\"c&amp;d\" GUID=\"g\">\r\n"
                            L"\t\t<FileCopy3>C:\\a&amp;b.txt</FileCopy3>\r\n"
                            L"\t\t<Empty/>\r\n"
                            L"\t</Entry>\r\n"
                            L"\t<Entry>1 &lt; 2</Entry>\r\n"
                            L"</ALL>\r\n");
    // An element with children keeps them: its text cannot be replaced.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem());
    EXPECT_FALSE(doc.SetData(L"x"));
}

TEST(Markup, AddedElementsGoAfterTheCurrentOne)
{
    CMarkup doc(L"<r><a/><c/></r>");
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"a"));
    ASSERT_TRUE(doc.AddElem(L"b"));
    // With no current element, AddElem appends at the end of the level. The children go from a, c
    // to a, b, c and then to a, b, c, d.
    doc.ResetMainPos();
    ASSERT_TRUE(doc.AddElem(L"d"));
    EXPECT_EQ(ChildNames(doc), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
}

TEST(Markup, WrittenDocumentReadsBackUnchanged)
{
    // Mixed content and blank text must come back without added line breaks or tabs, since these
    // would change the data. Elements that hold no text of their own are laid out on separate
    // lines.
    const std::wstring text = L"<?xml version=\"1.0\"?>\r\n"
                              L"<!-- made by hand -->\r\n"
                              L"<ALL>\r\n"
                              L"\t<Mixed>one <b>two</b> three</Mixed>\r\n"
                              L"\t<Blank>  </Blank>\r\n"
                              L"\t<Raw><![CDATA[a<b]]></Raw>\r\n"
                              L"\t<Note>\r\n"
                              L"\t\t<!--c-->\r\n"
                              L"\t</Note>\r\n"
                              L"</ALL>\r\n";
    CMarkup doc(text);
    EXPECT_EQ(doc.GetDoc(), text);
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.FindChildElem(L"Mixed"));
    // The child's text is not part of the parent's: "one " and " three" meet with both of their
    // blanks.
    EXPECT_EQ(doc.GetChildData(), L"one  three");
    ASSERT_TRUE(doc.FindChildElem(L"Blank"));
    EXPECT_EQ(doc.GetChildData(), L"  ");
    ASSERT_TRUE(doc.FindChildElem(L"Raw"));
    EXPECT_EQ(doc.GetChildData(), L"a<b");
    ASSERT_TRUE(doc.FindChildElem(L"Note"));
    EXPECT_EQ(doc.GetChildData(), L"");
}

TEST(Markup, LoadsUtf8AndUtf16AndSavesUtf8WithoutMark)
{
    ScratchDir dir;
    const std::string utf8Body = "<a t=\"\xe4\xb8\xad\">\xe6\x96\x87</a>";
    // The length is given because the text contains null bytes, at the first of which the
    // constructor would otherwise stop. The mark and eight characters of two bytes each make 18.
    const std::string utf16le = std::string("\xff\xfe<\0a\0>\0\x2d\x4e<\0/\0a\0>\0", 18);
    const std::string utf16be = std::string("\xfe\xff\0<\0a\0>\x4e\x2d\0<\0/\0a\0>", 18);
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring data;
    };
    const Case cases[] = {
        {"utf8", utf8Body, L"\u6587"},
        {"utf8 bom", "\xef\xbb\xbf" + utf8Body, L"\u6587"},
        {"utf16le", utf16le, L"\u4e2d"},
        {"utf16be", utf16be, L"\u4e2d"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / L"in.xml", c.bytes);
        CMarkup doc;
        ASSERT_TRUE(doc.Load(dir / L"in.xml")) << c.name;
        ASSERT_TRUE(doc.FindElem(L"a")) << c.name;
        EXPECT_EQ(doc.GetData(), c.data) << c.name;
    }
    CMarkup doc;
    // After the loop in.xml still holds the big-endian case, so the save below also shows the
    // conversion to UTF-8.
    ASSERT_TRUE(doc.Load(dir / L"in.xml"));
    ASSERT_TRUE(doc.Save(dir / L"out.xml"));
    EXPECT_EQ(ReadBytes(dir / L"out.xml"), "<a>\xe4\xb8\xad</a>\r\n");

    // A failed Load drops the document that was loaded before.
    EXPECT_FALSE(doc.Load(dir / L"missing.xml"));
    EXPECT_FALSE(doc.IsWellFormed());
    WriteBytes(dir / L"bad.xml", "<a><b></a>");
    EXPECT_FALSE(doc.Load(dir / L"bad.xml"));
    EXPECT_FALSE(doc.Save(dir / L"no such folder\\x.xml"));
}

TEST(Markup, ADocumentAtTheDepthLimitReadsAndWritesBackUnchanged)
{
    ScratchDir dir;
    for (const wchar_t* innermost : {L"<e>x</e>", L"<e/>"}) {
        const std::wstring text = NestedLayout(CMarkup::MaxDepth, innermost);
        CMarkup doc;
        ASSERT_TRUE(doc.SetDoc(text)) << innermost;
        // EXPECT_TRUE rather than EXPECT_EQ: a failure would print the long texts.
        EXPECT_TRUE(doc.GetDoc() == text) << innermost;
        ASSERT_TRUE(doc.Save(dir / L"limit.xml"));
        // The text is plain ASCII, so copying it character by character gives its UTF-8 bytes.
        EXPECT_TRUE(ReadBytes(dir / L"limit.xml") == std::string(text.begin(), text.end())) << innermost;
        CMarkup loaded;
        ASSERT_TRUE(loaded.Load(dir / L"limit.xml")) << innermost;
        int levels = 0;
        // Each round goes one level down. After the innermost element there is neither a child nor
        // a sibling left to find, which ends the loop.
        while (loaded.FindElem(L"e")) {
            ++levels;
            loaded.IntoElem();
        }
        EXPECT_EQ(levels, CMarkup::MaxDepth) << innermost;
    }
}

TEST(Markup, NestingBeyondTheDepthLimitIsASyntaxError)
{
    // Far more levels than the limit: code that called itself once per level could exhaust the
    // stack before it reported an error.
    const int deep = 200000;
    const struct {
        const char* what;
        std::wstring text;
    } cases[] = {
        {"one level above", NestedLayout(CMarkup::MaxDepth + 1, L"<e>x</e>")},
        {"one empty element above", NestedLayout(CMarkup::MaxDepth + 1, L"<e/>")},
        {"200,000 levels", Repeated(L"<a>", deep) + Repeated(L"</a>", deep)},
        {"200,000 levels never closed", Repeated(L"<a x=\"1\">", deep)},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        CMarkup doc;
        EXPECT_FALSE(doc.SetDoc(c.text)) << c.what;
        EXPECT_FALSE(doc.IsWellFormed()) << c.what;
        EXPECT_TRUE(doc.GetDoc().empty()) << c.what;
        // Load has to refuse the same text as SetDoc, so that a file cannot get round the limit.
        WriteBytes(dir / L"deep.xml", std::string(c.text.begin(), c.text.end()));
        EXPECT_FALSE(doc.Load(dir / L"deep.xml")) << c.what;
        EXPECT_TRUE(doc.GetDoc().empty()) << c.what;
    }
}

TEST(Markup, NoElementIsAddedBeyondTheDepthLimit)
{
    CMarkup doc;
    ASSERT_TRUE(doc.AddElem(L"e"));
    // The root is level 1. AddChildElem makes the new child the current child, which is why
    // IntoElem can step onto it at once.
    for (int level = 2; level <= CMarkup::MaxDepth; ++level) {
        ASSERT_TRUE(doc.AddChildElem(L"e")) << level;
        ASSERT_TRUE(doc.IntoElem()) << level;
    }
    // The current element stands at the limit: beside it is allowed, below
    // it is not.
    EXPECT_FALSE(doc.AddChildElem(L"deeper"));
    ASSERT_TRUE(doc.AddElem(L"beside"));
    // Entering the childless element gives a level below the limit with no current element, so
    // AddElem has to check the depth just as AddChildElem does.
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_FALSE(doc.AddElem(L"deeper"));
    const std::wstring written = doc.GetDoc();
    EXPECT_EQ(written.find(L"deeper"), std::wstring::npos);
    CMarkup reread;
    // Building and parsing must agree on the limit, or a document built here could be saved and
    // then not be read again.
    ASSERT_TRUE(reread.SetDoc(written));
    EXPECT_TRUE(reread.GetDoc() == written);
}
