#pragma once
// The installer's UI controller: the engine's message boxes as skinned
// boxes owned by the page that registered itself, the pump that keeps the
// windows alive while a worker runs, and the process exit.
#include "toolkit/SkinUIController.h"

class ZylInstallUIController : public SkinUIController {
public:
    // The process's controller, created on the first call.
    static ZylInstallUIController* Instance();

    int ShowInfo(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowWarning(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowCritical(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args) override;

    // Frees the skin (string table, archives, pictures), lets the model
    // clean up its payload folder, and ends the process: with the runtime's
    // orderly exit outside a pump, with ExitProcess inside one (a worker
    // may still run).
    [[noreturn]] void Exit(int code) override;

private:
    ZylInstallUIController() = default;
};
