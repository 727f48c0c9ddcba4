#include "uninstall/ZylUninstallProcess.h"

#include "common/WindowMessages.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/SkinText.h"
#include "uninstall/RemovalCloseGuard.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallCmdParse.h"
#include "uninstall/ZylUninstallComplete.h"
#include "uninstall/ZylUninstallModel.h"
#include "uninstall/ZylUninstallProgress.h"
#include "uninstall/ZylUninstallUIController.h"

#include <cwchar>

using namespace DuiLib;

namespace {

constexpr UINT IconResource = 107;
constexpr UINT_PTR PictureTimer = 1;
constexpr UINT PictureInterval = 3000;

constexpr int TextPreparing = 48;
constexpr int TextRemoving = 49;
constexpr int TextPercent = 50;

// Progress notices arrive while the page handles one (a box or the finish
// page runs its own loop): they are passed over.
bool handlingProgress = false;

// Controls are looked up by name in the skin and may be null, so a missing label is passed over.
void SetText(CControlUI* label, const std::wstring& text)
{
    if (label)
        label->SetText(text);
}

// The percent line: text 50 with the number, then "%".
void ShowPercent(CControlUI* label, unsigned int percent)
{
    const auto format = CPaintManagerUI::GetMultiLanguageString(TextPercent);
    if (format)
        SetText(label, FormatSkinText(*format, std::to_wstring(percent)) + L"%");
}

} // namespace

std::wstring ZylUninstallProcess::GetZIPFileName() const
{
    return ZylUninstallModel::Instance()->GetResName();
}

void ZylUninstallProcess::InitWindow()
{
    HWND hwnd = GetHWND();
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZEBOX);
    back = m_PaintManager.FindControl(L"ZylUninstallProcessBack");
    progress = m_PaintManager.FindControl<CProgressUI>(L"Progress");
    labelText = m_PaintManager.FindControl(L"LabelUninstallText");
    labelPercent = m_PaintManager.FindControl(L"LabelUninstallPercent");
    if (const auto text = CPaintManagerUI::GetMultiLanguageString(TextPreparing))
        SetText(labelText, *text);
    ShowPercent(labelPercent, 0);
    if (progress) {
        progress->SetMinValue(0);
        progress->SetMaxValue(100);
    }
    const std::vector<std::wstring> pictures = ZylUninstallModel::Instance()->GetPictures();
    if (!pictures.empty()) {
        ShowPicture(pictures[0]);
        // Picture 0 is already on show, so the timer goes on with the next one.
        pictureIndex = 1;
    }
    // Stands last, because the whole removal runs inside this call and needs the controls and
    // texts set up above.
    if (ZylUninstallCmdParse::Instance()->IsQuiet())
        StartUninstall();
}

void ZylUninstallProcess::ShowPicture(const std::wstring& picture)
{
    // An empty name (the entry's "Picture" written empty) keeps the
    // layout's own background.
    if (back && !picture.empty())
        back->SetAttribute(L"bkimage", picture);
}

void ZylUninstallProcess::StartUninstall()
{
    if (started)
        return;
    started = true;
    HWND hwnd = GetHWND();
    // The whole page is on the screen before the removal, which runs on
    // this thread, begins.
    PaintNow();
    SetTimer(hwnd, PictureTimer, PictureInterval, nullptr);
    ZylUninstallUIController::Instance()->SetOwnerWindow(hwnd);
    ZylUninstallProgress::Instance()->SetHwnd(hwnd);
    ZylUninstallModel::Instance()->DoUninstall();
}

void ZylUninstallProcess::Notify(TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"click") == 0) {
        if (msg.pSender && _wcsicmp(msg.pSender->GetName().c_str(), L"ButtonMin") == 0)
            SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (_wcsicmp(msg.sType.c_str(), L"windowinit") == 0) {
        StartUninstall();
    }
    WindowImplBase::Notify(msg);
}

LRESULT ZylUninstallProcess::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PROGRESS_NOTIFY) {
        OnProgressMessage(lParam);
        return 0;
    }
    LRESULT refused = 0;
    if (HandleCloseDuringRemoval(message, wParam, refused))
        return refused;
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

void ZylUninstallProcess::OnProgressMessage(LPARAM finished)
{
    if (handlingProgress)
        return;
    handlingProgress = true;
    if (finished == ProgressFinished) {
        if (progress)
            progress->SetValue(100);
        KillTimer(GetHWND(), PictureTimer);
        ShowWindow(false);
        ZylUninstallComplete page;
        if (page.Create(GetHWND(), ZylUninstallModel::Instance()->GetDisplayName().c_str(),
                        WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_STATICEDGE)) {
            page.SetIcon(IconResource);
            page.CenterWindow();
            page.ShowModal();
        }
        handlingProgress = false;
        Close(1);
        return;
    }
    std::shared_ptr<ZylUninstallProgress> state = ZylUninstallProgress::Instance();
    const unsigned int percent = UninstallPercent(state->GetPosition(), state->GetTotal());
    if (progress)
        progress->SetValue(static_cast<int>(percent));
    const std::wstring caption = state->GetCaption();
    const auto format = CPaintManagerUI::GetMultiLanguageString(TextRemoving);
    if (format && !caption.empty())
        SetText(labelText, FormatSkinText(*format, caption));
    ShowPercent(labelPercent, percent);
    // The removal keeps the thread busy: paint requests would wait for it.
    PaintNow();
    handlingProgress = false;
}

LRESULT ZylUninstallProcess::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled)
{
    if (message == WM_TIMER)
        OnTimer();
    // The message is reported as unhandled, so that the toolkit can still process it.
    handled = FALSE;
    return 0;
}

void ZylUninstallProcess::OnTimer()
{
    const std::vector<std::wstring> pictures = ZylUninstallModel::Instance()->GetPictures();
    if (pictures.empty())
        return;
    // Wraps to the start after the last picture: with three, the order is 0, 1, 2, 0. A list of
    // one shows the same picture again.
    if (pictureIndex >= pictures.size())
        pictureIndex = 0;
    ShowPicture(pictures[pictureIndex]);
    ++pictureIndex;
}

LRESULT ZylUninstallProcess::ResponseDefaultKeyEvent(WPARAM key)
{
    return key == VK_ESCAPE ? TRUE : FALSE;
}

LRESULT ZylUninstallProcess::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // Destroyed some other way before the removal finished: never success.
    const bool removing = ZylUninstallModel::Instance()->GetState() == 1;
    ZylUninstallUIController::Instance()->Exit(removing ? UninstallExitInterrupted : UninstallExitNormal);
    return 0;
}

LRESULT ZylUninstallProcess::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Edit", L"Label"});
}

LRESULT ZylUninstallProcess::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        ZylUninstallModel::Instance()->SetUninstallAll(false);
        ZylUninstallUIController::Instance()->Exit(0);
    }
    handled = FALSE;
    return 0;
}
