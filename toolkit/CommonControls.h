#pragma once
// The common controls library, loaded on first use instead of imported: it
// is not one of the libraries Windows always takes from the system folder,
// and an imported one would be looked for beside the program first. Loaded
// by name with the system folder as the only place to search, so that a
// program whose manifest asks for version 6 still gets it from the
// side-by-side store.
#include <windows.h>
#include <commctrl.h>

namespace DuiLib {
namespace comctl {

// Loads the library once (its window classes with it); true when it and
// every call below are there. Called before any control is made.
bool Load();

BOOL SetSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HIMAGELIST ImageListCreate(int width, int height, UINT flags, int initial, int grow);
int ImageListAdd(HIMAGELIST list, HBITMAP image, HBITMAP mask);
BOOL ImageListDestroy(HIMAGELIST list);
BOOL ImageListGetIconSize(HIMAGELIST list, int* width, int* height);

} // namespace comctl
} // namespace DuiLib
