#pragma once
// The uninstaller's UI controller: the uninstall engine's message boxes,
// owned by the page that registered itself, the pump of the toolkit, and
// the process exit, which lets the model remove the uninstaller after a
// whole removal.
#include "toolkit/SkinUIController.h"

class ZylUninstallUIController : public SkinUIController {
public:
    // The process's controller, created on the first call.
    static ZylUninstallUIController* Instance();

    int ShowInfo(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowWarning(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args) override;
    int ShowCritical(UIMessageId id, const std::vector<std::wstring>& args) override;
    // The uninstaller asks nothing of this kind: no box, the answer 0.
    int ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args) override;

    // Frees the skin, runs the model's end of the process (which removes
    // the uninstaller after a whole removal and then ends the process
    // itself), and ends the process.
    [[noreturn]] void Exit(int code) override;

private:
    ZylUninstallUIController() = default;
};
