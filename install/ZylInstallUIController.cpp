#include "install/ZylInstallUIController.h"

#include "common/WindowMessages.h"
#include "common/ZylInstallLog.h"
#include "engine/IInstallModel.h"
#include "install/ZylInstallMessageBoxWnd.h"
#include "toolkit/CPaintManagerUI.h"

#include <cstdlib>

ZylInstallUIController* ZylInstallUIController::Instance()
{
    // Never freed: the engine may reach it until the process ends.
    static ZylInstallUIController* controller = new ZylInstallUIController();
    return controller;
}

namespace {

// A box of the kind, owned by the owner, for this call only.
template <class Box>
int ShowBox(HWND owner, UIMessageId id, const std::vector<std::wstring>& args)
{
    Box box(owner);
    return box.ShowMessage(id, args);
}

} // namespace

int ZylInstallUIController::ShowInfo(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallInfoMsgBox>(ownerWindow, id, args);
}

int ZylInstallUIController::ShowWarning(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallWarningMsgBox>(ownerWindow, id, args);
}

int ZylInstallUIController::ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallConfirmMsgBox>(ownerWindow, id, args);
}

int ZylInstallUIController::ShowCritical(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallCriticalMsgBox>(ownerWindow, id, args);
}

int ZylInstallUIController::ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallCheckRunConfirmMsgBox>(ownerWindow, id, args);
}

void ZylInstallUIController::PumpUntilSignalled()
{
    MSG msg;
    while (!done) {
        const DWORD handles = waitHandle ? 1 : 0;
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

void ZylInstallUIController::StopPumping()
{
    done = true;
    HWND owner = ownerWindow;
    if (!owner || !PostMessageW(owner, WM_PUMP_WAKEUP, 0, 0))
        PostThreadMessageW(uiThread, WM_PUMP_WAKEUP, 0, 0);
}

void ZylInstallUIController::Exit(int code)
{
    DuiLib::CPaintManagerUI::RemoveAllMultiLanguageString();
    DuiLib::CPaintManagerUI::Term();
    GetInstallModel()->Cleanup();
    if (done)
        std::exit(code);
    ExitProcess(static_cast<UINT>(code));
}

void ZylInstallUIController::SetWaitHandle(HANDLE thread)
{
    waitHandle = thread;
    uiThread = GetCurrentThreadId();
    done = false;
}
