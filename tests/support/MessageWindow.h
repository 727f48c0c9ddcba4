#pragma once
// A message-only window of the test's thread, standing in for a page: the
// tests count what the engine posts to it.
#include "common/WindowMessages.h"

#include <windows.h>

#include <stdexcept>

class MessageWindow {
public:
    MessageWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZylTestMessageWindow";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
        if (!hwnd)
            throw std::runtime_error("cannot create a message-only window");
    }
    ~MessageWindow() { DestroyWindow(hwnd); }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND Handle() const { return hwnd; }

    struct Notices {
        int changed = 0;
        int finished = 0;
    };

    // Removes the queued WM_PROGRESS_NOTIFY messages and counts them by
    // their lParam.
    Notices TakeProgressNotices()
    {
        Notices notices;
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_PROGRESS_NOTIFY, WM_PROGRESS_NOTIFY, PM_REMOVE)) {
            if (msg.lParam == ProgressFinished)
                ++notices.finished;
            else
                ++notices.changed;
        }
        return notices;
    }

private:
    HWND hwnd = nullptr;
};
