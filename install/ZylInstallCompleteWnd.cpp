#include "install/ZylInstallCompleteWnd.h"

#include "common/PathHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "engine/IInstallModel.h"
#include "toolkit/CPaintManagerUI.h"

#include <shellapi.h>

namespace {

constexpr int kNothingInstalledTitle = 224;
constexpr int kNothingInstalledText = 225;

void SetSkinText(DuiLib::CControlUI* control, int id)
{
    const auto text = DuiLib::CPaintManagerUI::GetMultiLanguageString(id);
    if (control && text)
        control->SetText(*text);
}

} // namespace

void ZylInstallCompleteWnd::InitWindow()
{
    ClearMaximizeBox();
    buttonFinishInstall = m_PaintManager.FindControl<DuiLib::CButtonUI>(L"ButtonFinishInstall");
    if (ZylInstallCmdParse::Instance()->IsSilent()) {
        ShowWindow(false);
        FinishInstall();
        return;
    }
    // Every component declined at its version question: the page does not
    // say that the product has been installed.
    if (!GetInstallModel()->InstalledAnything()) {
        SetSkinText(m_PaintManager.FindControl(L"LabelDone"), kNothingInstalledTitle);
        SetSkinText(m_PaintManager.FindControl(L"TextDone"), kNothingInstalledText);
        if (auto* mark = m_PaintManager.FindControl(L"SuccessMark"))
            mark->SetVisible(false);
    }
    if (buttonFinishInstall && !GetInstallModel()->GetMainAppPath().empty()) {
        buttonFinishInstall->SetNormalImage(L"execute_normal.png");
        buttonFinishInstall->SetHotImage(L"execute_hover.png");
        buttonFinishInstall->SetPushedImage(L"execute_click.png");
    }
}

void ZylInstallCompleteWnd::FinishInstall()
{
    // Finish has the same test, but without this one a second Enter during the finishing steps
    // would start the program again.
    if (finishing)
        return;
    const std::wstring program = GetInstallModel()->GetMainAppPath();
    // The product's own program; whether it starts does not change the end
    // of the installation.
    if (!program.empty())
        ShellExecuteW(nullptr, nullptr, program.c_str(), nullptr, GetDirectoryPart(program).c_str(), SW_SHOW);
    Finish();
}

void ZylInstallCompleteWnd::Finish()
{
    if (finishing)
        return;
    // Set before the model is called, because input handled while that call is still running can
    // lead back here.
    finishing = true;
    GetInstallModel()->Finish();
    Close(1);
}

void ZylInstallCompleteWnd::Notify(DuiLib::TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"click") == 0 && msg.pSender) {
        const wchar_t* name = msg.pSender->GetName().c_str();
        if (_wcsicmp(name, L"ButtonClose") == 0)
            Finish();
        else if (_wcsicmp(name, L"ButtonMin") == 0)
            Minimize();
        else if (_wcsicmp(name, L"ButtonFinishInstall") == 0)
            FinishInstall();
    }
    ZylInstallPage::Notify(msg);
}

LRESULT ZylInstallCompleteWnd::ResponseDefaultKeyEvent(WPARAM key)
{
    if (key == VK_ESCAPE) {
        Finish();
        return TRUE;
    }
    if (key == VK_RETURN) {
        FinishInstall();
        return TRUE;
    }
    return FALSE;
}

LRESULT ZylInstallCompleteWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Edit", L"Label"});
}

LRESULT ZylInstallCompleteWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
    // still compares equal to SC_CLOSE, 0xF060.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        Finish();
        return 0;
    }
    handled = FALSE;
    return 0;
}
