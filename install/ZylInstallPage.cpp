/*
 * Gives the installer's pages a common window style, title, icon and skin archive, and runs them
 * modally on request. CreatePage returns no result: a window that cannot be built is logged and
 * leads to the controller's Exit with ExitConfigFailed. RunModal creates the window before it
 * centres and shows it, as both need one.
 */
#include "install/ZylInstallPage.h"

#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "engine/IInstallModel.h"
#include "engine/InstallExitCode.h"
#include "install/InstallResources.h"
#include "install/InstallSkin.h"
#include "install/ZylInstallUIController.h"

namespace {

constexpr DWORD kPageStyle = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
constexpr DWORD kPageExStyle = WS_EX_APPWINDOW | WS_EX_STATICEDGE;

} // namespace

void ZylInstallPage::CreatePage(HWND owner)
{
    const std::wstring title = GetInstallModel()->GetInstallConfig().ProjectName;
    if (Create(owner, title.c_str(), kPageStyle, kPageExStyle)) {
        SetIcon(IDI_INSTALL);
        return;
    }
    GetInstallLog()->Error(L"the page %ls cannot be built from the skin %ls", GetWindowClassName(),
                           GetZIPFileName().c_str());
    // The plain system box needs nothing from the skin, which may be what failed.
    if (!ZylInstallCmdParse::Instance()->IsSilent()) {
        if (GetSystemLanguageAbbrev() == L"CHS")
            MessageBoxW(owner, L"初始化失败", L"错误", MB_OK);
        else
            MessageBoxW(owner, L"init Failure", L"error", MB_OK);
    }
    ZylInstallUIController::Instance()->Exit(ExitConfigFailed);
}

UINT ZylInstallPage::RunModal(HWND owner)
{
    CreatePage(owner);
    CenterWindow();
    return ShowModal();
}

std::wstring ZylInstallPage::GetZIPFileName() const
{
    return GetInstallSkinArchive();
}

void ZylInstallPage::ClearMaximizeBox()
{
    HWND hwnd = GetHWND();
    // Clears one bit and writes the others back as read. The window must exist by now, which is
    // why pages call this from InitWindow.
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZEBOX);
}

void ZylInstallPage::Minimize()
{
    // Sent as a system command, so it passes through the page's OnSysCommand before the default
    // handling minimizes the window.
    SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}
