#pragma once
// The package XML's description of its product and components: the record
// read from "ProductInfo", the reader that fills a component tree node from a
// "Component" element, and the value readers that the item readers share.
//
// A flag is set only by the exact text "1"; a value equal to its authoring
// template text counts as empty; element texts come decoded by CMarkup.
#include <cstdint>
#include <string>

class CMarkup;
class ZylInstallNode;

// What "ProductInfo" says about the product that a package installs; copied
// into every node made from the package.
struct ProductInfo {
    std::wstring Version;
    // Registry keys (";"-separated, below HKEY_LOCAL_MACHINE) that hold the
    // installed version.
    std::wstring OldVerKey;
    bool RebootComputer = false;
    std::wstring AppPath;
    std::wstring GUID;
    std::wstring AppName;
    bool IsX64 = false;
    bool Check64RegForOldVersion = false;
    bool SelfCheck = false;
    bool WriteSingleReg = false;
    bool CheckSingleRegForOldVersion = false;
    // Unpacked size in bytes; 0 when not given (measured later).
    std::uint64_t TotalSize = 0;
};

// Reads the next "ProductInfo" after the current position at the level of
// "ALL"'s children (the caller has entered "ALL"). Leaves one level at the
// end in any case: on the "ProductInfo" element when it was found, so that a
// search for "Components" continues after it; above "ALL" otherwise, so that
// such a search finds nothing. Missing values keep their defaults.
ProductInfo ReadProductInfo(CMarkup& xml);

// Fills the node's fields from the "Component" element at the current
// position; the position is the same afterwards. Missing children leave the
// node's values (VerCompParams gets the codes 1 to 6, MainApp, CompAlias and
// DependOn become empty, UninstallNodeIndex -1).
void ReadComponentNode(CMarkup& xml, ZylInstallNode& node);

// The captions of the components that enclose the current "Component"
// element, outermost first, each followed by ">"; empty directly inside
// "Components". The position is the same afterwards.
std::wstring GetComponentParentPath(CMarkup& xml);

// The current element's "Caption" attribute, or its "caption" when that is
// empty.
std::wstring GetElementCaption(const CMarkup& xml);

// Value readers over the children of the element the document is inside.
// Each lookup starts again at its first child and the first element of the
// name counts, so the children's order does not matter.
bool FindChildText(CMarkup& xml, const std::wstring& name, std::wstring& text);
// The text; empty when the element is missing.
std::wstring ReadChildText(CMarkup& xml, const std::wstring& name);
// The text decoded once more, for values that the package escaped twice.
std::wstring ReadChildTextDecodedTwice(CMarkup& xml, const std::wstring& name);
// True for the exact text "1", false for any other; absent when missing.
bool ReadChildFlag(CMarkup& xml, const std::wstring& name, bool absent);

// A whole text of decimal digits, without sign or blanks, that fits.
bool ParseUnsignedDecimal(const std::wstring& text, std::uint64_t& value);
// The same with an optional leading "+" or "-", within 32 bits.
bool ParseSignedDecimal(const std::wstring& text, std::int32_t& value);
