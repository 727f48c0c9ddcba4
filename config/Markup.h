#pragma once
// An XML document held as a tree and walked with a position, as the package
// descriptions and the XML uninstall logs use it.
//
// The position has three levels: the parent element, the current element
// among the parent's children and the current child among the current
// element's children. At the start (ResetPos) the parent is the document
// itself and there is no current element, so the first FindElem finds the
// root element.
//
// The reader is lenient where stored files need it: a tag or attribute name
// is the raw run of characters up to whitespace, "/", ">" (and "=" for
// attribute names), so names that begin with a digit or hold ".", "&amp;" or
// U+007F are kept as written and never decoded; a "/" inside a start tag that
// does not close it is passed over; an end tag is matched by its name alone,
// whatever follows it; control characters such as
// 0x01, 0x02 and 0x7F stay in texts and attribute values. Texts and attribute
// values are decoded on reading (named entities, &#N; and &#xH;) and escaped
// on writing. Files are read as UTF-8 with or without byte-order mark, or
// UTF-16 with byte-order mark; they are written as UTF-8 without one.
//
// Not synchronised; no operation throws on bad input.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CMarkup {
public:
    // The deepest nesting of elements a document holds, the root being level
    // 1: far beyond any package description or log, and far below what the
    // stack needs for the walks over the tree (writing the document, and the
    // readers built on this class), so that a damaged or hostile file is
    // refused rather than ending the process.
    static constexpr int MaxDepth = 256;

    CMarkup();
    // The document parsed from the text (see SetDoc).
    explicit CMarkup(const std::wstring& doc);

    // Replaces the document with the file's content. False when the file
    // cannot be read or does not parse; the document is then empty.
    bool Load(const std::wstring& path);
    // Replaces the document with the parsed text and resets the position.
    // A text without a root element (empty, or only a declaration) parses;
    // false on a syntax error (an unclosed or mismatched tag, text or a
    // second element beside the root), elements nested deeper than
    // MaxDepth or no memory for the nodes, and the document is then empty.
    bool SetDoc(const std::wstring& doc);
    // The whole document as text: nodes before the root on lines of their
    // own, each element on its own line, CR LF line ends, a tab per level;
    // an element without children written as "<name/>".
    std::wstring GetDoc() const;
    // Writes GetDoc as UTF-8 without byte-order mark. False when the file
    // cannot be written.
    bool Save(const std::wstring& path) const;
    // True when the document has a root element.
    bool IsWellFormed() const;

    // Navigation. FindElem searches the parent's children after the current
    // element for the next element of that name (any element when the name
    // is empty) and makes it current; on failure the position is unchanged.
    bool FindElem(const std::wstring& name = std::wstring());
    // The same one level down: searches the current element's children after
    // the current child. Without a current element the next element at the
    // current level is made current first.
    bool FindChildElem(const std::wstring& name = std::wstring());
    // The current element becomes the parent and the current child the
    // current element. False without a current element.
    bool IntoElem();
    // The parent becomes the current element and the current element the
    // current child. False when the parent is the document.
    bool OutOfElem();
    // Back to the start: parent the document, no current element.
    void ResetPos();
    // Before the parent's first child: no current element or child.
    void ResetMainPos();
    // Before the current element's first child.
    void ResetChildPos();
    // Stores the position under the name, replacing an earlier one.
    void SavePos(const std::wstring& name = std::wstring());
    // Returns to the position stored under the name. False when no position
    // has that name or an element of it was removed since.
    bool RestorePos(const std::wstring& name = std::wstring());

    // The current element's raw name, decoded text and attribute; empty
    // without a current element. The text is the element's own character
    // data (text and CDATA children joined), also beside child elements.
    std::wstring GetTagName() const;
    std::wstring GetData() const;
    // The first attribute of that name (exact, raw name), decoded; empty
    // when missing.
    std::wstring GetAttrib(const std::wstring& name) const;
    // The same for the current child.
    std::wstring GetChildTagName() const;
    std::wstring GetChildData() const;

    // Changes. Names are stored raw; texts and attribute values are escaped
    // when the document is written. All of them fail (false) without the
    // element they act on, and the two that add one fail where it would
    // stand deeper than MaxDepth.
    //
    // Sets the current element's attribute: an existing one in place, a new
    // one after the others.
    bool SetAttrib(const std::wstring& name, const std::wstring& value);
    // Replaces the current element's text. False when the element has child
    // elements (their layout would be lost).
    bool SetData(const std::wstring& data);
    // Adds an element after the current element, or as the parent's last
    // child without one, and makes it current. At the document level only
    // one element (the root) may exist. An empty name fails.
    bool AddElem(const std::wstring& name, const std::wstring& data = std::wstring());
    // Adds a child after the current child, or as the current element's last
    // child without one, and makes it the current child.
    bool AddChildElem(const std::wstring& name, const std::wstring& data = std::wstring());
    // Removes the current element with all it holds; the element before it
    // becomes current (none when it was the first), so a FindElem loop that
    // removes as it goes visits every element.
    bool RemoveElem();

    // Escapes "&", "<" and ">" (and with escapeQuotes '"' and "'") as named
    // entities.
    static std::wstring EscapeText(const std::wstring& text, bool escapeQuotes = false);
    // Replaces the five named entities, &#N; and &#xH; by their characters;
    // anything else beginning with "&" stays as it is.
    static std::wstring UnescapeText(const std::wstring& text);

private:
    enum class NodeType : std::uint8_t { Document, Element, Text, CData, Comment, Instruction, Doctype };
    using NodeId = std::int32_t;
    static constexpr NodeId None = -1;

    struct Node {
        NodeType type = NodeType::Element;
        bool removed = false;
        NodeId parent = None;
        NodeId firstChild = None;
        NodeId lastChild = None;
        NodeId prev = None;
        NodeId next = None;
        // Element: the raw name. Text and CDATA: the decoded text. Comment,
        // instruction and DOCTYPE: the raw content between their markers.
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
    };

    struct Position {
        NodeId parent = 0;
        NodeId main = None;
        NodeId child = None;
    };

    class Parser;

    void Clear();
    NodeId NewNode(NodeType type, NodeId parent);
    void LinkAfter(NodeId node, NodeId parent, NodeId after);
    void Unlink(NodeId node);
    void MarkRemoved(NodeId node);
    NodeId FindElement(NodeId parent, NodeId after, const std::wstring& name) const;
    bool HasChildElements(NodeId node) const;
    // The element's level: 1 for the root, 0 for the document.
    int Depth(NodeId node) const;
    std::wstring ElementText(NodeId node) const;
    void AddText(NodeId element, const std::wstring& data);
    NodeId InsertElement(NodeId parent, NodeId after, const std::wstring& name, const std::wstring& data);
    void WriteNode(std::wstring& out, NodeId node, int depth) const;

    std::vector<Node> nodes_;
    Position pos_;
    std::map<std::wstring, Position> saved_;
};
