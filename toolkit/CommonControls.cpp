#include "toolkit/CommonControls.h"

#include "common/SystemHelpers.h"

namespace DuiLib {
namespace comctl {

namespace {

struct Calls {
    decltype(&::SetWindowSubclass) setSubclass = nullptr;
    decltype(&::RemoveWindowSubclass) removeSubclass = nullptr;
    decltype(&::DefSubclassProc) defSubclass = nullptr;
    decltype(&::ImageList_Create) imageListCreate = nullptr;
    decltype(&::ImageList_Add) imageListAdd = nullptr;
    decltype(&::ImageList_Destroy) imageListDestroy = nullptr;
    decltype(&::ImageList_GetIconSize) imageListGetIconSize = nullptr;
};


// Kept for the process: its window classes must outlive every control.
const Calls* Library()
{
    static const Calls* const calls = []() -> const Calls* {
        static Calls found;
        HMODULE library = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library || !FindProcedure(library, "SetWindowSubclass", found.setSubclass) ||
            !FindProcedure(library, "RemoveWindowSubclass", found.removeSubclass) ||
            !FindProcedure(library, "DefSubclassProc", found.defSubclass) ||
            !FindProcedure(library, "ImageList_Create", found.imageListCreate) ||
            !FindProcedure(library, "ImageList_Add", found.imageListAdd) ||
            !FindProcedure(library, "ImageList_Destroy", found.imageListDestroy) ||
            !FindProcedure(library, "ImageList_GetIconSize", found.imageListGetIconSize))
            return nullptr;
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        const auto init = reinterpret_cast<decltype(&::InitCommonControlsEx)>(
            reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
        if (init)
            init(&classes);
        return &found;
    }();
    return calls;
}

} // namespace

bool Load()
{
    return Library() != nullptr;
}

BOOL SetSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data)
{
    return Library() ? Library()->setSubclass(hwnd, proc, id, data) : FALSE;
}

BOOL RemoveSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id)
{
    return Library() ? Library()->removeSubclass(hwnd, proc, id) : FALSE;
}

LRESULT DefSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Library() ? Library()->defSubclass(hwnd, message, wParam, lParam)
                     : DefWindowProcW(hwnd, message, wParam, lParam);
}

HIMAGELIST ImageListCreate(int width, int height, UINT flags, int initial, int grow)
{
    return Library() ? Library()->imageListCreate(width, height, flags, initial, grow) : nullptr;
}

int ImageListAdd(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    return Library() ? Library()->imageListAdd(list, image, mask) : -1;
}

BOOL ImageListDestroy(HIMAGELIST list)
{
    return Library() ? Library()->imageListDestroy(list) : FALSE;
}

BOOL ImageListGetIconSize(HIMAGELIST list, int* width, int* height)
{
    return Library() ? Library()->imageListGetIconSize(list, width, height) : FALSE;
}

} // namespace comctl
} // namespace DuiLib
