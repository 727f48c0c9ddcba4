#pragma once
// Drives skinned windows the way a user would, from the test's thread or
// from another process: finds top-level windows by class and process, finds
// controls by the layout name they carry, and posts clicks, keys and the
// close command (posted, so that a handler which opens a modal window does
// not block the driver). For test programs linked with the toolkit.
#include "common/TextConversion.h"
#include "tests/support/TestSupport.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/LayoutNameProperty.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Dispatches the calling thread's messages, as the toolkit's loops do,
// until the condition holds or the time is up; returns the condition's
// last answer.
inline bool PumpMessagesUntil(const std::function<bool()>& condition, DWORD milliseconds = 3000)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (condition())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    std::vector<HWND> found;
};

inline BOOL CALLBACK MatchProcessWindow(HWND hwnd, LPARAM context)
{
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    if (owner == search->processId && IsWindowVisible(hwnd) && wcscmp(name, search->className) == 0)
        search->found.push_back(hwnd);
    return TRUE;
}

// The visible top-level windows of the process with the window class.
inline std::vector<HWND> ProcessWindows(DWORD processId, const wchar_t* className)
{
    WindowSearch search = {processId, className, {}};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Every top-level window of the process with the class, shown or not (a
// silent run never shows its pages).
inline std::vector<HWND> AllProcessWindows(DWORD processId, const wchar_t* className)
{
    std::vector<HWND> found;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            found.push_back(window);
    }
    return found;
}

// Waits for a visible window of the class in the process that is not the
// one given; null when none comes in time.
inline HWND WaitForProcessWindow(DWORD processId, const wchar_t* className, HWND notThisOne = nullptr,
                                 DWORD milliseconds = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    do {
        for (HWND hwnd : ProcessWindows(processId, className)) {
            if (hwnd != notThisOne)
                return hwnd;
        }
        Sleep(20);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

inline bool WaitForWindowGone(HWND hwnd, DWORD milliseconds = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (IsWindow(hwnd)) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(20);
    }
    return true;
}

// The control of the window with that layout name; null when none.
inline HWND FindControl(HWND window, const std::wstring& name)
{
    return FindLayoutControl(window, name);
}

// The control of that name; a failure of the test when the window lacks it.
inline HWND ExpectControl(HWND window, const std::wstring& name)
{
    HWND control = FindControl(window, name);
    EXPECT_TRUE(control) << WideToUtf8(name);
    return control;
}

// The window's text, also from another process.
inline std::wstring WindowText(HWND hwnd)
{
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

inline void Click(HWND control)
{
    PostMessageW(control, BM_CLICK, 0, 0);
}

// A key typed into the window or control that has the focus.
inline void PressKey(HWND hwnd, WPARAM key)
{
    PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

// Alt+F4 or "Close" of the system menu.
inline void CloseFromSystemMenu(HWND window)
{
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Waits until the condition holds; false when the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!condition()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(20);
    }
    return true;
}

// The window that has the keyboard focus in the thread of the window given
// (a control, else the active window); null when the thread has neither.
inline HWND FocusOf(HWND window)
{
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus ? info.hwndFocus : info.hwndActive;
}

// Gives the window back the activation of its thread when another
// program's window took it (as a user clicks back into it): the window
// then gives the focus back to the control that had it. Tests run side by
// side, and each new window of theirs takes the activation.
inline void Reactivate(HWND window)
{
    auto active = [window] {
        GUITHREADINFO info = {sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndActive == window;
    };
    if (!IsWindowEnabled(window) || active())
        return;
    SetForegroundWindow(window);
    const ULONGLONG deadline = GetTickCount64() + 2000;
    while (!active() && GetTickCount64() < deadline)
        Sleep(10);
}

// The layout name of the control with the focus; empty when the focus is on
// no control of the window.
inline std::wstring FocusedControl(HWND window)
{
    HWND focus = FocusOf(window);
    return focus && focus != window && IsChild(window, focus) ? GetLayoutName(focus) : std::wstring();
}

// Waits until the control of that name has the focus in the window.
inline bool WaitForFocus(HWND window, const std::wstring& name, DWORD milliseconds = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (FocusedControl(window) != name) {
        if (GetTickCount64() >= deadline)
            return false;
        Reactivate(window);
        Sleep(20);
    }
    return true;
}

// A key typed from the keyboard: it goes to the window that has the focus
// in the window's thread (the window itself when none has it). With shift,
// that thread sees the shift key held while it takes the key, until the
// focus has moved (Shift+Tab).
// False when the thread's input cannot be shared.
inline bool TypeKey(HWND window, WPARAM key, bool shift = false)
{
    Reactivate(window);
    HWND target = FocusOf(window);
    if (!target || GetAncestor(target, GA_ROOT) != window)
        target = window;
    if (!shift) {
        PressKey(target, key);
        return true;
    }
    // The thread's key state is shared while its input is attached to ours.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!AttachThreadInput(GetCurrentThreadId(), thread, TRUE))
        return false;
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_SHIFT];
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    PressKey(target, key);
    WaitUntil([&] { return FocusOf(window) != target; }, 3000);
    keys[VK_SHIFT] = before;
    SetKeyboardState(keys);
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    return true;
}

// Tab (with shift: Shift+Tab) typed into the window; true once the control
// of that name has the focus.
inline bool TabTo(HWND window, const std::wstring& name, bool shift = false)
{
    return TypeKey(window, VK_TAB, shift) && WaitForFocus(window, name);
}

// One item of a tree view: its handle, text, state picture (the index of
// its box's picture) and depth (0 at the top).
struct TreeItem {
    HTREEITEM item;
    std::wstring text;
    int stateImage;
    int depth;
};

inline LRESULT AskTree(HWND tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(tree, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

inline void CollectTreeItems(HWND tree, HANDLE process, void* remote, HTREEITEM item, int depth,
                             std::vector<TreeItem>& items)
{
    for (; item; item = reinterpret_cast<HTREEITEM>(AskTree(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                             reinterpret_cast<LPARAM>(item)))) {
        // The item's text is read through a block in the tree's process.
        constexpr int kChars = 260;
        TVITEMW request = {};
        request.mask = TVIF_TEXT | TVIF_HANDLE;
        request.hItem = item;
        request.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(TVITEMW));
        request.cchTextMax = kChars;
        wchar_t text[kChars] = {};
        SIZE_T done = 0;
        if (WriteProcessMemory(process, remote, &request, sizeof request, &done) &&
            AskTree(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)))
            ReadProcessMemory(process, request.pszText, text, sizeof text - sizeof(wchar_t), &done);
        const auto state = static_cast<UINT>(AskTree(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                                                     TVIS_STATEIMAGEMASK));
        items.push_back({item, text, static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12), depth});
        CollectTreeItems(tree, process, remote,
                         reinterpret_cast<HTREEITEM>(AskTree(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                             reinterpret_cast<LPARAM>(item))),
                         depth + 1, items);
    }
}

// Every item of a tree view of another process, in display order (each
// item followed by its children).
inline std::vector<TreeItem> TreeItems(HWND tree)
{
    std::vector<TreeItem> items;
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return items;
    void* remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote) {
        CollectTreeItems(tree, process, remote,
                         reinterpret_cast<HTREEITEM>(AskTree(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, items);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return items;
}

// Presses the item's box as a user does from the keyboard: selects the
// item, then the space key.
inline void ClickTreeBox(HWND tree, HTREEITEM item)
{
    AskTree(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    PressKey(tree, VK_SPACE);
}

// Where the screenshot script (tools/page-screenshots.sh) waits for the
// pages of a run (ZYL_SCREENSHOT_DIR); empty in ordinary test runs.
inline std::wstring ScreenshotDir()
{
    wchar_t dir[MAX_PATH] = {};
    return GetEnvironmentVariableW(L"ZYL_SCREENSHOT_DIR", dir, MAX_PATH) ? std::wstring(dir) : std::wstring();
}

// Lets the screenshot script shoot the window: "<name>.ready" holds the
// window's place on the screen, and the run goes on once "<name>.png" is
// there. Nothing outside screenshot runs.
inline void Snapshot(HWND window, const std::wstring& name)
{
    const std::wstring dir = ScreenshotDir();
    if (dir.empty() || !window)
        return;
    // The pointer away from the window, so that no tooltip shows.
    SetCursorPos(0, 0);
    Sleep(700);
    RECT rc;
    GetWindowRect(window, &rc);
    const std::string place = std::to_string(rc.right - rc.left) + "x" + std::to_string(rc.bottom - rc.top) + "+" +
                              std::to_string(rc.left) + "+" + std::to_string(rc.top) + "\n";
    WriteBytes(dir + L"\\" + name + L".ready", place);
    for (int waited = 0; waited < 600 && !Exists(dir + L"\\" + name + L".png"); ++waited)
        Sleep(100);
}

} // namespace testsupport
