#pragma once
// The installer's UI controller: the engine's message boxes as skinned
// boxes owned by the page that registered itself, the pump that keeps the
// windows alive while a worker runs, and the process exit.
#include "common/IUIController.h"

#include <windows.h>

#include <atomic>

class ZylInstallUIController : public IUIController {
public:
    // The process's controller, created on the first call.
    static ZylInstallUIController* Instance();

    // The owner of the boxes and the target of the pump's wake-up; null
    // before a page registered.
    void SetOwnerWindow(HWND owner) { ownerWindow = owner; }
    HWND GetOwnerWindow() const { return ownerWindow; }

    int ShowInfo(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowWarning(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowCritical(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args) override;

    // Dispatches the UI thread's messages until the worker has reported or
    // its thread has ended, whichever comes first: it waits on the thread
    // handle and the message queue together, so a worker that finished
    // before the pump began, or died without reporting, ends it at once. A
    // quit message ends it too and is posted again for the loop outside.
    void PumpUntilSignalled() override;
    // Worker thread: sets the done flag and wakes the pump, through the
    // owner window or, without one, the UI thread's queue.
    void StopPumping() override;
    // Frees the skin (string table, archives, pictures), lets the model
    // clean up its payload folder, and ends the process: with the runtime's
    // orderly exit outside a pump, with ExitProcess inside one (a worker
    // may still run).
    [[noreturn]] void Exit(int code) override;
    void SetWaitHandle(HANDLE thread) override;

private:
    ZylInstallUIController() = default;

    std::atomic<bool> done{true};
    std::atomic<HWND> ownerWindow{nullptr};
    HANDLE waitHandle = nullptr;
    std::atomic<DWORD> uiThread{GetCurrentThreadId()};
};
