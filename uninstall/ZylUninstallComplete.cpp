#include "uninstall/ZylUninstallComplete.h"

#include "uninstall/ZylUninstallCmdParse.h"
#include "uninstall/ZylUninstallModel.h"

using namespace DuiLib;

std::wstring ZylUninstallComplete::GetZIPFileName() const
{
    return ZylUninstallModel::Instance()->GetResName();
}

void ZylUninstallComplete::InitWindow()
{
    HWND hwnd = GetHWND();
    // Without the maximize box the system does not maximize the page on a double click on its
    // caption.
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZEBOX);
    if (ZylUninstallCmdParse::Instance()->IsQuiet()) {
        ShowWindow(false);
        Close(1);
    }
}

void ZylUninstallComplete::Notify(TNotifyUI& msg)
{
    // The names are compared exactly on this page.
    if (msg.sType == L"click" && msg.pSender) {
        if (msg.pSender->GetName() == L"ButtonClose")
            Close(1);
        else if (msg.pSender->GetName() == L"ButtonMin")
            SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    // The base class gets every notification, including the clicks handled above.
    WindowImplBase::Notify(msg);
}

LRESULT ZylUninstallComplete::ResponseDefaultKeyEvent(WPARAM key)
{
    // Enter presses the page's only button, as Escape does.
    if (key == VK_ESCAPE || key == VK_RETURN) {
        Close(1);
        return TRUE;
    }
    return FALSE;
}

LRESULT ZylUninstallComplete::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button"});
}
