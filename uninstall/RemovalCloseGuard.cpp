#include "uninstall/RemovalCloseGuard.h"

#include "common/ZylInstallLog.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallModel.h"
#include "uninstall/ZylUninstallUIController.h"

namespace {

constexpr int StateRemoving = 1;

} // namespace

bool HandleCloseDuringRemoval(UINT message, WPARAM wParam, LRESULT& result)
{
    if (ZylUninstallModel::Instance()->GetState() != StateRemoving)
        return false;
    switch (message) {
    case WM_CLOSE:
        GetInstallLog()->Info(L"close refused: the removal is running");
        result = 0;
        return true;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_CLOSE)
            return false;
        result = 0;
        return true;
    case WM_QUERYENDSESSION:
        GetInstallLog()->Info(L"end of the session refused: the removal is running");
        result = FALSE;
        return true;
    case WM_ENDSESSION: {
        if (!wParam)
            return false;
        GetInstallLog()->Warning(L"the session ends during the removal: stopping after the running step");
        ZylUninstallUIController* controller = ZylUninstallUIController::Instance();
        controller->WaitForRunningWork();
        controller->Exit(UninstallExitInterrupted);
        return true;
    }
    default:
        return false;
    }
}
