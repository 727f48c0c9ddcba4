#pragma once
// A window's layout file as read from the skin: the window's own
// attributes, its fonts, and a flat list of controls in drawing order (the
// later ones lie above the earlier ones), each with its attributes.
//
//   <Window size="480,230" caption="0,0,0,44" bkcolor="#FFFFFFFF">
//     <Font id="0" name="Microsoft YaHei;WenQuanYi Micro Hei" size="13"/>
//     <Label name="LabelContent" pos="92,64,452,160" textid="3"/>
//   </Window>
//
// Control kinds: Control (a plain picture or colour), Label, Text, Button,
// Option, CheckBox, Edit, RichEdit, Progress, TreeView.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

using LayoutAttributes = std::vector<std::pair<std::wstring, std::wstring>>;

struct LayoutFont {
    int id = 0;
    // Face names separated by ";": the first one installed is used.
    std::wstring name;
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct LayoutControl {
    std::wstring kind;
    LayoutAttributes attributes;
};

// The most controls and fonts a layout may hold: each control is a window
// of its own, and the system's windows are limited per process.
constexpr std::size_t kMaxLayoutElements = 500;

struct SkinLayout {
    LayoutAttributes window;
    std::vector<LayoutFont> fonts;
    std::vector<LayoutControl> controls;

    // Parses the layout text (UTF-8, with or without byte-order mark).
    // False with the reason in error when it is no well-formed layout: no
    // "Window" root, an element of an unknown kind, a control without name
    // or position, or more than kMaxLayoutElements elements.
    static bool Parse(const std::string& utf8, SkinLayout& out, std::wstring& error);
};

// The value of the attribute, or empty.
std::wstring FindAttribute(const LayoutAttributes& attributes, const std::wstring& name);

// Four numbers "l,t,r,b"; false when the text holds fewer.
bool ParseRect(const std::wstring& text, RECT& out);

// A colour "#AARRGGBB" (or "0xAARRGGBB"); six digits give an opaque colour.
DWORD ParseUIColor(const std::wstring& text);

// The pairs name="value" of a text such as a tree item's "checkboxattr".
LayoutAttributes ParseAttributeList(const std::wstring& text);
