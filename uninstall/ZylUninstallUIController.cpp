/*
 * Answers the engine's notices and questions with modal results: four of the Show methods differ
 * only in the box class they give ShowBox, whose int goes back to the caller unchanged. The single
 * instance also carries out the process exit.
 */
#include "uninstall/ZylUninstallUIController.h"

#include "uninstall/ZylUninstallMessageBoxWnd.h"
#include "uninstall/ZylUninstallModel.h"

ZylUninstallUIController* ZylUninstallUIController::Instance()
{
    // Never freed: the engine may reach it until the process ends.
    static ZylUninstallUIController* controller = new ZylUninstallUIController();
    return controller;
}

int ZylUninstallUIController::ShowInfo(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylUninstallInfoMsgBox>(id, args);
}

int ZylUninstallUIController::ShowWarning(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylUninstallWarningMsgBox>(id, args);
}

int ZylUninstallUIController::ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylUninstallConfirmMsgBox>(id, args);
}

int ZylUninstallUIController::ShowCritical(UIMessageId id, const std::vector<std::wstring>& args)
{
    return ShowBox<ZylUninstallCriticalMsgBox>(id, args);
}

int ZylUninstallUIController::ShowCheckRunConfirm(UIMessageId, const std::vector<std::wstring>&)
{
    return 0;
}

void ZylUninstallUIController::Exit(int code)
{
    // The skin must go first: after a whole removal OnExit ends the process itself, so nothing
    // placed below it would run.
    ReleaseSkin();
    ZylUninstallModel::Instance()->OnExit();
    EndProcess(code);
}
