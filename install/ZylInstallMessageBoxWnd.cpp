/*
 * Supplies the shared skin box with the installer's archive and its way of ending the process.
 */
#include "install/ZylInstallMessageBoxWnd.h"

#include "install/InstallSkin.h"
#include "install/ZylInstallUIController.h"

ZylInstallMessageBoxWnd::ZylInstallMessageBoxWnd(HWND owner, MessageBoxKind kind) : SkinMessageBoxWnd(kind)
{
    // Called here because virtual calls made in the base constructor would not yet reach this
    // class's skin overrides.
    CreateBox(owner);
}

std::wstring ZylInstallMessageBoxWnd::GetZIPFileName() const
{
    return GetInstallSkinArchive();
}

void ZylInstallMessageBoxWnd::OnDestroyedUnasked()
{
    ZylInstallUIController::Instance()->Exit(0);
}
