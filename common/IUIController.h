#pragma once
// What the engine may ask of the windows: message boxes, waiting for a
// worker thread while the windows stay alive, and the process exit. The
// installer's and the uninstaller's window layers implement it.
#include <windows.h>

#include <string>
#include <vector>

// The number of a text in the skin's multi-language table.
using UIMessageId = int;

class IUIController {
public:
    // Each box shows the text of the number with its "%s" places filled by
    // the arguments in order, owned by the controller's window, and returns
    // the box's result.
    virtual int ShowInfo(UIMessageId id, const std::vector<std::wstring>& args) = 0;
    virtual int ShowWarning(UIMessageId id, const std::vector<std::wstring>& args) = 0;
    // 1 for OK (continue, retry), 2 for Cancel or closing the box.
    virtual int ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args) = 0;
    virtual int ShowCritical(UIMessageId id, const std::vector<std::wstring>& args) = 0;
    // Whether a program that still runs has been closed.
    virtual int ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args) = 0;

    // Dispatches the UI thread's messages until the completion flag is set
    // (by StopPumping, or because the wait handle is signalled); returns at
    // once when it is set already. It does not clear the flag itself:
    // SetWaitHandle does, before the worker starts, so a worker that
    // finishes before the pump begins cannot be missed.
    virtual void PumpUntilSignalled() = 0;
    // Called on the worker thread: sets the completion flag, then posts
    // WM_PUMP_WAKEUP to the controller's window.
    virtual void StopPumping() = 0;
    // Releases the window resources, lets the model clean up and ends the
    // process with the code.
    [[noreturn]] virtual void Exit(int code) = 0;
    // The handle of the worker thread about to start: stored for the pump,
    // and the completion flag is cleared.
    virtual void SetWaitHandle(HANDLE thread) = 0;

protected:
    // Controllers live for the whole process and are never deleted through
    // this interface.
    ~IUIController() = default;
};
