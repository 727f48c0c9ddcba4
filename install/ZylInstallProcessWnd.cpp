#include "install/ZylInstallProcessWnd.h"

#include "common/WindowMessages.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"
#include "common/ZylRegKey.h"
#include "engine/IInstallModel.h"
#include "engine/InstallExitCode.h"
#include "install/ZylInstallCompleteWnd.h"
#include "install/ZylInstallUIController.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/SkinText.h"

namespace {

constexpr int kCancelQuestion = 1;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriod = 1000;
// Holds 100 back for the finish notice, so that a bar or registry value of 100 means the run is
// over and not just its last step.
constexpr int kMaxRunningPercent = 99;

bool IsSilent()
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

// Set while a progress message is handled: nested loops that the handler
// runs (a box, the finish page) must not handle another one.
bool handlingProgress = false;

// The line's text number formatted with its argument; the label keeps its
// text when the skin has no such number.
void ShowProgressLine(DuiLib::CControlUI* label, int textId, const std::wstring& argument)
{
    const auto text = DuiLib::CPaintManagerUI::GetMultiLanguageString(textId);
    if (label && text)
        label->SetText(FormatSkinText(*text, argument));
}

// Takes the change notices queued right behind the one being handled: the
// page reads the progress as it is now, so one handling serves them all.
// Workers post one per file, faster than the page can take them one by one.
void DropQueuedChangeNotices(HWND window)
{
    MSG next;
    // Looks before it removes: a finish notice at the head of the queue ends the loop and stays
    // there. With changed, changed, finished waiting, two are taken and the third is handled
    // later.
    while (PeekMessageW(&next, window, WM_PROGRESS_NOTIFY, WM_PROGRESS_NOTIFY, PM_NOREMOVE) &&
           next.lParam == ProgressChanged) {
        PeekMessageW(&next, window, WM_PROGRESS_NOTIFY, WM_PROGRESS_NOTIFY, PM_REMOVE);
    }
}

} // namespace

int ProgressPercent(int position, int range)
{
    if (range <= 0 || position <= 0)
        return 0;
    // Multiplied in 64 bits: position 30,000,000 times 100 is 3,000,000,000, more than an int
    // holds. The division rounds down, so 1 of 3 gives 33, while 3 of 3 gives 100 and is cut to
    // 99.
    const std::uint64_t percent = static_cast<std::uint64_t>(position) * 100 / static_cast<std::uint64_t>(range);
    return percent > kMaxRunningPercent ? kMaxRunningPercent : static_cast<int>(percent);
}

void ZylInstallProcessWnd::InitWindow()
{
    ClearMaximizeBox();
    back = m_PaintManager.FindControl(L"ZylInstallProcessBack");
    const InstallConfig config = GetInstallModel()->GetInstallConfig();
    if (back && !config.Pictures.empty()) {
        back->SetAttribute(L"bkimage", config.Pictures.front());
        // The first picture is on show already, so the next change starts with the second. With a
        // single picture, index 1 is past the end and wraps back to 0.
        pictureIndex = 1;
    }
    labelInstallText = m_PaintManager.FindControl(L"LabelInstallText");
    labelInstallPercent = m_PaintManager.FindControl(L"LabelInstallPercent");
    progress = m_PaintManager.FindControl<DuiLib::CProgressUI>(L"Progress");
    if (progress) {
        progress->SetMinValue(0);
        progress->SetMaxValue(100);
    }
    // A silent run is never painted: the installation runs here.
    if (IsSilent())
        StartInstall();
}

void ZylInstallProcessWnd::Notify(DuiLib::TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"windowinit") == 0) {
        StartInstall();
    } else if (_wcsicmp(msg.sType.c_str(), L"click") == 0 && msg.pSender) {
        const wchar_t* name = msg.pSender->GetName().c_str();
        if (_wcsicmp(name, L"ButtonMin") == 0)
            Minimize();
        else if (_wcsicmp(name, L"ButtonClose") == 0)
            ConfirmCancel();
    }
    ZylInstallPage::Notify(msg);
}

void ZylInstallProcessWnd::StartInstall()
{
    pictureInterval = GetInstallModel()->GetInstallConfig().ADPicTimeInterval;
    SetTimer(GetHWND(), kTimerId, kTimerPeriod, nullptr);
    running = true;
    ZylInstallUIController::Instance()->SetOwnerWindow(GetHWND());
    GetInstallProgress()->SetHwnd(GetHWND());
    // The whole page is on the screen before the work begins.
    if (!IsSilent())
        PaintNow();
    GetInstallModel()->Install();
}

void ZylInstallProcessWnd::ConfirmCancel()
{
    IInstallModel* model = GetInstallModel();
    const std::wstring product = model->GetInstallConfig().ProjectName;
    // Only the answer 1 cancels. The page does not close here; OnProgressMessage sees the
    // cancelled state when the finish notice comes.
    if (ZylInstallUIController::Instance()->ShowConfirm(kCancelQuestion, {product}) == 1)
        model->Cancel();
}

LRESULT ZylInstallProcessWnd::ResponseDefaultKeyEvent(WPARAM key)
{
    if (key != VK_ESCAPE)
        return FALSE;
    // The keyboard's way to the page's cancel button.
    ConfirmCancel();
    return TRUE;
}

LRESULT ZylInstallProcessWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    // Destroyed some other way before the run ended: never success.
    ZylInstallUIController::Instance()->Exit(running ? ExitInterrupted : ExitNormal);
    return 0;
}

bool ZylInstallProcessWnd::HandleCloseWhileRunning(UINT message, WPARAM wParam, LRESULT& result)
{
    if (!running)
        return false;
    result = 0;
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_CLOSE)
            return false;
        [[fallthrough]];
    case WM_CLOSE:
        // Closing is cancelling, which only the user can confirm.
        if (IsSilent())
            GetInstallLog()->Info(L"close refused: the installation is running");
        else
            ConfirmCancel();
        return true;
    case WM_QUERYENDSESSION:
        GetInstallLog()->Info(L"end of the session refused: the installation is running");
        result = FALSE;
        return true;
    case WM_ENDSESSION: {
        if (!wParam)
            return false;
        GetInstallLog()->Warning(L"the session ends during the installation: stopping after the running step");
        ZylInstallUIController* controller = ZylInstallUIController::Instance();
        controller->WaitForRunningWork();
        controller->Exit(ExitInterrupted);
        return true;
    }
    default:
        return false;
    }
}

LRESULT ZylInstallProcessWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Edit", L"Label"});
}

// The low four bits of wParam belong to the system and are masked off: 0xF061 still counts as
// SC_CLOSE, 0xF060. Other commands are left unhandled for the default processing.
LRESULT ZylInstallProcessWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Closing the page is cancelling the installation: it asks, and a
    // confirmed cancel rolls back; it never leaves a run half done.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        ConfirmCancel();
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT ZylInstallProcessWnd::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled)
{
    if (message == WM_TIMER)
        OnTimer();
    handled = FALSE;
    return 0;
}

LRESULT ZylInstallProcessWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PROGRESS_NOTIFY) {
        if (handlingProgress)
            return 0;
        if (lParam == ProgressChanged)
            DropQueuedChangeNotices(GetHWND());
        OnProgressMessage(lParam != ProgressChanged);
    }
    LRESULT refused = 0;
    if (HandleCloseWhileRunning(message, wParam, refused))
        return refused;
    return ZylInstallPage::HandleMessage(message, wParam, lParam);
}

void ZylInstallProcessWnd::OnTimer()
{
    // Limits registry writes to one per tick however many notices arrive: the next change notice
    // writes the value and clears the flag.
    progressWritePending = true;
    if (IsSilent())
        return;
    // With an interval of 3 the picture changes on every third tick, about every three seconds.
    // The count is 1 at the first comparison, so an interval of 0 leaves the first picture in
    // place.
    if (++tickCount == pictureInterval) {
        tickCount = 0;
        ShowNextPicture();
    }
}

void ZylInstallProcessWnd::ShowNextPicture()
{
    const std::vector<std::wstring> pictures = GetInstallModel()->GetInstallConfig().Pictures;
    if (pictures.empty() || !back)
        return;
    if (pictureIndex >= static_cast<int>(pictures.size()))
        pictureIndex = 0;
    back->SetAttribute(L"bkimage", pictures[pictureIndex]);
    ++pictureIndex;
}

void ZylInstallProcessWnd::WriteProgressValue(DWORD percent)
{
    ZylRegKey key(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    if (key.Open(kInstallProgressKey, true))
        key.SetDword(GetInstallModel()->GetInstallConfig().ProjectGUID, percent);
}

void ZylInstallProcessWnd::OnProgressMessage(bool finished)
{
    handlingProgress = true;
    IInstallModel* model = GetInstallModel();
    if (finished) {
        running = false;
        if (progress)
            progress->SetValue(100);
        KillTimer(GetHWND(), kTimerId);
        ShowWindow(false);
        if (model->IsCancelled())
            ZylInstallUIController::Instance()->Exit(ExitCancelled);
        ZylInstallCompleteWnd complete;
        complete.RunModal(GetHWND());
        WriteProgressValue(100);
        handlingProgress = false;
        Close(1);
        return;
    }
    if (!model->IsCancelled()) {
        std::shared_ptr<IInstallProgress> state = GetInstallProgress();
        const int percent = ProgressPercent(state->GetPos(), state->GetRange());
        if (progress)
            progress->SetValue(percent);
        if (progressWritePending) {
            progressWritePending = false;
            WriteProgressValue(static_cast<DWORD>(percent));
        }
        ShowProgressLine(labelInstallText, state->GetTextId(), state->GetText());
        // The percent line shows the bar's figure: one progress per page.
        ShowProgressLine(labelInstallPercent, state->GetPercentTextId(), std::to_wstring(percent) + L"%");
        // The notices keep coming faster than paint requests get their turn.
        PaintNow();
    }
    handlingProgress = false;
}
