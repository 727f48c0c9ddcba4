#pragma once
// Every native window of a skinned window carries its name as a window
// property: a control its layout name ("ButtonOk"), the window itself its
// layout file ("ZylInstallMessageBox.xml"). The property holds a global
// atom, so another process (a test driving the program) can read it.
#include <windows.h>

#include <string>

inline constexpr wchar_t LayoutNameProperty[] = L"ZylLayoutName";

void SetLayoutName(HWND hwnd, const std::wstring& name);
void RemoveLayoutName(HWND hwnd);
// The window's layout name; empty when it has none.
std::wstring GetLayoutName(HWND hwnd);
// The first descendant of the window whose layout name is the name; null
// when there is none.
HWND FindLayoutControl(HWND root, const std::wstring& name);
