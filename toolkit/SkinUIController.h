#pragma once
// What the UI controllers of both programs share: the owner window of the
// boxes, the pump that keeps the windows alive while a worker runs, its
// wake-up, and the two ways of ending the process. Each program's
// controller adds its boxes and its own clean-up in Exit.
#include "common/IUIController.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

class SkinUIController : public IUIController {
public:
    // The owner of the boxes and the target of the pump's wake-up; null
    // before a page registered.
    void SetOwnerWindow(HWND owner) { ownerWindow = owner; }
    HWND GetOwnerWindow() const { return ownerWindow; }

    // Dispatches the UI thread's messages until the worker has reported or
    // its thread has ended, whichever comes first: it waits on the thread
    // handle and the message queue together, so a worker that finished
    // before the pump began, or died without reporting, ends it at once. A
    // quit message ends it too and is posted again for the loop outside.
    void PumpUntilSignalled() override;
    // Worker thread: sets the done flag and wakes the pump, through the
    // owner window or, without one, the UI thread's queue.
    void StopPumping() override;
    void SetWaitHandle(HANDLE thread) override;
    // From inside the pump: waits until the running worker's thread has
    // ended, handling only messages sent from other threads meanwhile, so
    // no new step starts; returns at once when no worker runs.
    void WaitForRunningWork();

protected:
    SkinUIController() = default;
    ~SkinUIController() = default;

    // A box of the kind, owned by the owner window, for this call only.
    template <class Box>
    int ShowBox(UIMessageId id, const std::vector<std::wstring>& args)
    {
        Box box(GetOwnerWindow());
        return box.ShowMessage(id, args);
    }

    // Frees the skin: the string table, the archives and the pictures.
    static void ReleaseSkin();
    // Ends the process: with the runtime's orderly exit outside a pump,
    // with ExitProcess inside one (a worker may still run).
    [[noreturn]] void EndProcess(int code);

private:
    std::atomic<bool> done{true};
    std::atomic<HWND> ownerWindow{nullptr};
    HANDLE waitHandle = nullptr;
    std::atomic<DWORD> uiThread{GetCurrentThreadId()};
};
