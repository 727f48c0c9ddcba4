#include "toolkit/SkinLayout.h"

#include "common/TextConversion.h"
#include "config/Markup.h"

#include <cwchar>

namespace {

// A new kind of control has to be added here, or Parse refuses every layout that uses it.
const wchar_t* const kControlKinds[] = {L"Control", L"Label",  L"Text",     L"Button",   L"Option",
                                        L"CheckBox", L"Edit",  L"RichEdit", L"Progress", L"TreeView"};

// Every attribute a layout may give a window or a control.
const wchar_t* const kWindowAttributes[] = {L"size",    L"caption",     L"sizebox",         L"bkcolor",
                                            L"bkimage", L"bordercolor", L"focusbordercolor"};
const wchar_t* const kControlAttributes[] = {
    L"name",          L"pos",        L"text",        L"textid",       L"tooltip",        L"tooltipid",
    L"font",          L"textcolor",  L"hottextcolor", L"pushedtextcolor", L"disabledtextcolor",
    L"bkcolor",       L"hotbkcolor", L"pushedbkcolor", L"disabledbkcolor", L"bordercolor", L"focusbordercolor",
    L"bkimage",       L"normalimage", L"hotimage",   L"pushedimage",  L"disabledimage",  L"selectedimage",
    L"selectedhotimage", L"foreimage", L"visible",   L"enabled",      L"selected",       L"align",
    L"valign",        L"wordbreak",  L"endellipsis", L"textpadding",  L"showtitle",      L"min",
    L"max",           L"value",      L"forecolor",   L"itemtextcolor", L"itemhottextcolor", L"itemheight",
    L"readonly",      L"password",   L"maxchar"};

bool IsControlKind(const std::wstring& kind)
{
    for (const wchar_t* known : kControlKinds) {
        if (kind == known)
            return true;
    }
    return false;
}

// An attribute given as empty is left out, so it looks the same as a missing one. N comes from the
// table, so a table can grow without a count to keep in step.
template <std::size_t N>
LayoutAttributes ReadAttributes(const CMarkup& xml, const wchar_t* const (&names)[N])
{
    LayoutAttributes attributes;
    for (const wchar_t* name : names) {
        std::wstring value = xml.GetAttrib(name);
        if (!value.empty())
            attributes.emplace_back(name, std::move(value));
    }
    return attributes;
}

} // namespace

std::wstring FindAttribute(const LayoutAttributes& attributes, const std::wstring& name)
{
    for (const auto& attribute : attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return std::wstring();
}

bool SkinLayout::Parse(const std::string& utf8, SkinLayout& out, std::wstring& error)
{
    out = SkinLayout();
    std::string bytes = utf8;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    CMarkup xml;
    if (!xml.SetDoc(Utf8ToWide(bytes)) || !xml.FindElem(L"Window")) {
        error = L"no Window element";
        return false;
    }
    out.window = ReadAttributes(xml, kWindowAttributes);
    xml.IntoElem();
    while (xml.FindElem()) {
        if (out.fonts.size() + out.controls.size() >= kMaxLayoutElements) {
            error = L"more than " + std::to_wstring(kMaxLayoutElements) + L" elements";
            return false;
        }
        const std::wstring kind = xml.GetTagName();
        if (kind == L"Font") {
            LayoutFont font;
            font.id = static_cast<int>(std::wcstol(xml.GetAttrib(L"id").c_str(), nullptr, 10));
            font.name = xml.GetAttrib(L"name");
            const std::wstring size = xml.GetAttrib(L"size");
            if (!size.empty())
                font.size = static_cast<int>(std::wcstol(size.c_str(), nullptr, 10));
            font.bold = xml.GetAttrib(L"bold") == L"true";
            font.italic = xml.GetAttrib(L"italic") == L"true";
            font.underline = xml.GetAttrib(L"underline") == L"true";
            out.fonts.push_back(font);
            continue;
        }
        if (!IsControlKind(kind)) {
            error = L"unknown element " + kind;
            return false;
        }
        LayoutControl control;
        control.kind = kind;
        control.attributes = ReadAttributes(xml, kControlAttributes);
        if (FindAttribute(control.attributes, L"name").empty() || FindAttribute(control.attributes, L"pos").empty()) {
            error = kind + L" without name or pos";
            return false;
        }
        out.controls.push_back(std::move(control));
    }
    return true;
}

LayoutAttributes ParseAttributeList(const std::wstring& text)
{
    LayoutAttributes attributes;
    std::size_t at = 0;
    for (;;) {
        const std::size_t equals = text.find(L"=\"", at);
        if (equals == std::wstring::npos)
            break;
        // The name begins behind the last blank before the equals sign, but never before at. In
        // a="x y"b="2" the last blank lies inside the first value, so the second name starts at
        // at, right behind the closing quote.
        std::size_t nameBegin = text.find_last_of(L" \t", equals);
        nameBegin = nameBegin == std::wstring::npos || nameBegin < at ? at : nameBegin + 1;
        const std::size_t valueEnd = text.find(L'"', equals + 2);
        // A value without its closing quote ends the reading; the pairs found so far are kept.
        if (valueEnd == std::wstring::npos)
            break;
        attributes.emplace_back(text.substr(nameBegin, equals - nameBegin),
                                text.substr(equals + 2, valueEnd - equals - 2));
        at = valueEnd + 1;
    }
    return attributes;
}

bool ParseRect(const std::wstring& text, RECT& out)
{
    long values[4] = {};
    const wchar_t* p = text.c_str();
    for (long& value : values) {
        // wcstol does not step over commas, so they are skipped by hand; blanks and commas may be
        // mixed freely.
        while (*p == L' ' || *p == L',')
            ++p;
        wchar_t* end = nullptr;
        value = std::wcstol(p, &end, 10);
        // No digits were found, so there are fewer than four numbers. out is untouched then, which
        // callers with preset values rely on. Text behind a fourth number is ignored.
        if (end == p)
            return false;
        p = end;
    }
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

DWORD ParseUIColor(const std::wstring& text)
{
    std::wstring digits = text;
    if (!digits.empty() && digits[0] == L'#')
        digits.erase(0, 1);
    else if (digits.compare(0, 2, L"0x") == 0)
        digits.erase(0, 2);
    DWORD color = static_cast<DWORD>(std::wcstoul(digits.c_str(), nullptr, 16));
    // The prefix is gone by now, so the length counts digits only. "#FF0000" becomes 0xFFFF0000,
    // while the eight digits of "#80FF0000" keep their alpha of 0x80. An empty text gives opaque
    // black.
    if (digits.size() <= 6)
        color |= 0xFF000000;
    return color;
}
