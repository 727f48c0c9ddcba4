#pragma once
// Drives skinned windows the way a user would, from the test's thread or
// from another process: finds top-level windows by class and process, finds
// controls by the layout name they carry, and posts clicks, keys and the
// close command (posted, so that a handler which opens a modal window does
// not block the driver). For test programs linked with the toolkit.
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/LayoutNameProperty.h"

#include <windows.h>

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

} // namespace testsupport
