#include "install/ZylInstallLoading.h"

#include "common/WindowMessages.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylXmlUnzipProgress.h"
#include "engine/IInstallModel.h"
#include "install/ZylInstallUIController.h"
#include "install/ZylInstallWelcomeWnd.h"

void ZylInstallLoading::InitWindow()
{
    ClearMaximizeBox();
    progress = m_PaintManager.FindControl<DuiLib::CProgressUI>(L"Progress");
    if (progress) {
        progress->SetMinValue(0);
        progress->SetMaxValue(100);
    }
    // A silent run is never painted: its preparation starts here.
    if (ZylInstallCmdParse::Instance()->IsSilent())
        StartPreparation();
}

void ZylInstallLoading::Notify(DuiLib::TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"windowinit") == 0)
        StartPreparation();
}

void ZylInstallLoading::StartPreparation()
{
    ZylInstallUIController* controller = ZylInstallUIController::Instance();
    controller->SetOwnerWindow(GetHWND());
    GetInstallModel()->SetUIController(controller);
    GetXmlUnzipProgress()->SetHwnd(GetHWND());
    // The whole page is on the screen before the work begins (a hidden
    // page paints nothing).
    PaintNow();
    GetInstallModel()->Prepare();
}

LRESULT ZylInstallLoading::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DuiLib's own handling sees the progress message too.
    if (message == WM_PROGRESS_NOTIFY)
        OnProgressMessage(lParam != ProgressChanged);
    return ZylInstallPage::HandleMessage(message, wParam, lParam);
}

void ZylInstallLoading::OnProgressMessage(bool finished)
{
    if (!finished) {
        // The percentage needs no scaling, as InitWindow gave the bar the range 0 to 100.
        if (progress)
            progress->SetValue(static_cast<int>(GetXmlUnzipProgress()->GetPercent()));
        return;
    }
    if (progress)
        progress->SetValue(100);
    ShowWindow(false);
    ZylInstallWelcomeWnd welcome;
    // Returns only after the welcome page has closed, so the Close below cannot take this window
    // away while that page is up.
    welcome.RunModal(nullptr);
    Close(1);
}

LRESULT ZylInstallLoading::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    ZylInstallUIController::Instance()->Exit(0);
    return 0;
}

LRESULT ZylInstallLoading::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Text", L"Label"});
}

LRESULT ZylInstallLoading::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // SC_CLOSE calls Exit first; should that return, the command still goes on to the default
    // handling like the others.
    if ((wParam & 0xFFF0) == SC_CLOSE)
        ZylInstallUIController::Instance()->Exit(0);
    handled = FALSE;
    return 0;
}
