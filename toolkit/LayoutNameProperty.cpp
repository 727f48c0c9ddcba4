/*
 * Keeps a window's name as a global atom in a window property, reads it back from there, and finds
 * a descendant by comparing names during an enumeration. A global atom outlives the window, so its
 * reference is only given back through RemoveLayoutName.
 */
#include "toolkit/LayoutNameProperty.h"

void SetLayoutName(HWND hwnd, const std::wstring& name)
{
    // Setting the property anew would overwrite the old atom and lose its reference.
    RemoveLayoutName(hwnd);
    const ATOM atom = GlobalAddAtomW(name.c_str());
    if (atom)
        SetPropW(hwnd, LayoutNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}

void RemoveLayoutName(HWND hwnd)
{
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(hwnd, LayoutNameProperty)));
    if (atom)
        GlobalDeleteAtom(atom);
}

std::wstring GetLayoutName(HWND hwnd)
{
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(hwnd, LayoutNameProperty)));
    if (!atom)
        return std::wstring();
    // Windows limits an atom's name to 255 characters, so any name fits with its terminator.
    wchar_t name[256] = {};
    const UINT length = GlobalGetAtomNameW(atom, name, 256);
    return std::wstring(name, length);
}

namespace {

struct Search {
    const std::wstring* name;
    HWND found;
};

BOOL CALLBACK MatchName(HWND hwnd, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    if (GetLayoutName(hwnd) == *search->name) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindLayoutControl(HWND root, const std::wstring& name)
{
    // An empty name matches the first descendant that has none.
    Search search = {&name, nullptr};
    EnumChildWindows(root, MatchName, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
