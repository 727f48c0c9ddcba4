#pragma once
// The engine's way to the windows: the UI controller set at start-up, and
// the result of the last worker carried back to the UI thread.
#include "common/IUIController.h"

#include <mutex>
#include <string>
#include <vector>

class ZylUIMessageProxy {
public:
    // The process's proxy, created on the first call without a controller,
    // with no arguments and the code -1.
    static ZylUIMessageProxy* Instance();
    // Frees the proxy at process exit; the controller is not freed.
    static void Release();

    // Not owned; the controller must outlive every use of the proxy.
    void SetController(IUIController* value) { controller = value; }
    IUIController* GetController() const { return controller; }

    // The controller's box of the same name; a controller must be set.
    int ShowInfo(UIMessageId id, const std::vector<std::wstring>& args = {});
    int ShowWarning(UIMessageId id, const std::vector<std::wstring>& args = {});
    int ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args = {});
    int ShowCritical(UIMessageId id, const std::vector<std::wstring>& args = {});

    // The controller's Exit when one is set, else the runtime's exit.
    [[noreturn]] void Exit(int code);

    // The last worker result: -1 success, else the number of the text that
    // tells the failure, with its arguments.
    void SetResult(int code, const std::vector<std::wstring>& args);
    int GetResultCode() const;
    std::vector<std::wstring> GetResultArgs() const;

private:
    ZylUIMessageProxy() = default;

    IUIController* controller = nullptr;
    // Written on the worker thread, read on the UI thread.
    mutable std::mutex resultLock;
    std::vector<std::wstring> resultArgs;
    int resultCode = -1;
};
