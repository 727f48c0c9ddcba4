/*
 * Builds the uninstaller's boxes on the shared skinned box, with the skin archive named by the
 * model.
 */
#include "uninstall/ZylUninstallMessageBoxWnd.h"

#include "uninstall/ZylUninstallModel.h"
#include "uninstall/ZylUninstallUIController.h"

ZylUninstallMessageBoxWnd::ZylUninstallMessageBoxWnd(HWND owner, MessageBoxKind kind) : SkinMessageBoxWnd(kind)
{
    // The window is created here and not in the base constructor, where virtual calls would not
    // yet reach this class's overrides.
    CreateBox(owner);
}

std::wstring ZylUninstallMessageBoxWnd::GetZIPFileName() const
{
    return ZylUninstallModel::Instance()->GetResName();
}

void ZylUninstallMessageBoxWnd::OnDestroyedUnasked()
{
    ZylUninstallUIController::Instance()->Exit(0);
}
