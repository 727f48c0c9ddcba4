#include "install/ZylInstallUIController.h"

#include "engine/IInstallModel.h"
#include "install/ZylInstallMessageBoxWnd.h"

ZylInstallUIController* ZylInstallUIController::Instance()
{
    // Never freed: the engine may reach it until the process ends.
    static ZylInstallUIController* controller = new ZylInstallUIController();
    return controller;
}

int ZylInstallUIController::ShowInfo(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallInfoMsgBox>(id, args);
}

int ZylInstallUIController::ShowWarning(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallWarningMsgBox>(id, args);
}

int ZylInstallUIController::ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallConfirmMsgBox>(id, args);
}

int ZylInstallUIController::ShowCritical(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallCriticalMsgBox>(id, args);
}

int ZylInstallUIController::ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylInstallCheckRunConfirmMsgBox>(id, args);
}

void ZylInstallUIController::Exit(int code)
{
    ReleaseSkin();
    GetInstallModel()->Cleanup(code);
    EndProcess(code);
}
