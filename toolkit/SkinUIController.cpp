#include "toolkit/SkinUIController.h"

#include "common/BackgroundCalls.h"
#include "common/WindowMessages.h"
#include "common/ZylInstallLog.h"
#include "toolkit/CPaintManagerUI.h"

#include <cstdlib>

void SkinUIController::PumpUntilSignalled()
{
    MSG msg;
    while (!done) {
        const DWORD handles = waitHandle ? 1 : 0;
        // MWMO_INPUTAVAILABLE makes the wait return for input already seen but still queued, which
        // would otherwise not wake it.
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(handles, &waitHandle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (handles && woken == WAIT_OBJECT_0) {
            // The worker's thread has ended, reported or not.
            done = true;
            break;
        }
        if (woken == WAIT_FAILED) {
            GetInstallLog()->WriteError(L"waitForSingleObject Failure");
            // Without a handle to wait on, only the worker's wake-up ends
            // the pump.
            waitHandle = nullptr;
            continue;
        }
        while (!done && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // done stays false on this path, so EndProcess still takes the ExitProcess branch.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
}

void SkinUIController::StopPumping()
{
    // Set before the message is posted, so that the pump finds it true once woken.
    done = true;
    HWND owner = ownerWindow;
    if (!owner || !PostMessageW(owner, WM_PUMP_WAKEUP, 0, 0))
        PostThreadMessageW(uiThread, WM_PUMP_WAKEUP, 0, 0);
}

void SkinUIController::WaitForRunningWork()
{
    if (done || !waitHandle)
        return;
    MSG msg;
    while (MsgWaitForMultipleObjects(1, &waitHandle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void SkinUIController::SetWaitHandle(HANDLE thread)
{
    waitHandle = thread;
    uiThread = GetCurrentThreadId();
    done = false;
}

void SkinUIController::ReleaseSkin()
{
    DuiLib::CPaintManagerUI::RemoveAllMultiLanguageString();
    DuiLib::CPaintManagerUI::Term();
}

void SkinUIController::EndProcess(int code)
{
    WaitForBackgroundCalls();
    if (done)
        std::exit(code);
    ExitProcess(static_cast<UINT>(code));
}
