/*
 * Runs a modal message box on a skin layout and turns each way of leaving it into a result number.
 * CreateBox has to come first: it builds the hidden window and dresses its buttons, then
 * ShowMessage fills, centres and shows it. Clicks, Escape, Enter and the close command all end in
 * Close with their result. OnClose sets closeRequested, and OnDestroy reads it to tell a requested
 * end from an unasked one. Without a window, ShowSystemBox answers with the same numbers.
 */
#include "toolkit/SkinMessageBoxWnd.h"

#include "common/StringHelpers.h"
#include "common/ZylInstallLog.h"
#include "toolkit/SkinText.h"

#include <cwchar>

using namespace DuiLib;

namespace {

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

const wchar_t* IconOf(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Info:
        return L"msg_info.png";
    case MessageBoxKind::Warning:
        return L"msg_warning.png";
    case MessageBoxKind::Critical:
        return L"msg_critical.png";
    // Both questions share the icon returned below the switch.
    case MessageBoxKind::Confirm:
    case MessageBoxKind::CheckRunConfirm:
        break;
    }
    return L"msg_question.png";
}

bool IsQuestion(MessageBoxKind kind)
{
    return kind == MessageBoxKind::Confirm || kind == MessageBoxKind::CheckRunConfirm;
}

} // namespace

std::wstring SkinMessageBoxWnd::FormMessageText(int id, const std::vector<std::wstring>& args)
{
    // Null when the table has no such number; the fallback text takes the same way through
    // FillPlaceholders.
    const auto text = CPaintManagerUI::GetMultiLanguageString(id);
    return FillPlaceholders(text ? *text : L"Error, code:" + IntToWString(id), args);
}

void SkinMessageBoxWnd::CreateBox(HWND owner)
{
    // Kept for ShowSystemBox, which needs the owner and its title when the window below cannot be
    // created.
    owner_ = owner;
    closeRequested = false;
    // Created hidden: ShowMessage shows it once it is dressed, filled and
    // centred, so it never flashes half made.
    Create(owner, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
           WS_EX_APPWINDOW | WS_EX_STATICEDGE);
    // A missing handle is not reported here; ShowMessage finds it and falls back to the system
    // box.
    if (GetHWND())
        Dress();
}

// Works on the pointers InitWindow fills. Each is tested because a layout may lack the control.
void SkinMessageBoxWnd::Dress()
{
    if (labelIcon)
        labelIcon->SetBkImage(IconOf(kind_));
    if (kind_ == MessageBoxKind::Confirm) {
        if (buttonOk)
            buttonOk->SetVisible(true);
    } else if (kind_ == MessageBoxKind::CheckRunConfirm) {
        if (buttonOk) {
            // Each source is a cell of 88 by 30 in button.png: 186 - 98 wide and 270 - 240 high.
            // The hot and pushed cells lie 40 and 80 lower, and the Cancel button uses the column
            // that starts at 0.
            buttonOk->SetNormalImage(L"file='button.png' source='98,240,186,270'");
            buttonOk->SetHotImage(L"file='button.png' source='98,280,186,310'");
            buttonOk->SetPushedImage(L"file='button.png' source='98,320,186,350'");
        }
        if (buttonCancel) {
            buttonCancel->SetNormalImage(L"file='button.png' source='0,240,88,270'");
            buttonCancel->SetHotImage(L"file='button.png' source='0,280,88,310'");
            buttonCancel->SetPushedImage(L"file='button.png' source='0,320,88,350'");
        }
    } else {
        // One button: Cancel, dressed as the OK button (its pictures carry
        // no text, so it takes the OK button's text and colours too).
        if (buttonCancel) {
            buttonCancel->SetNormalImage(L"Ok_normal.png");
            buttonCancel->SetHotImage(L"Ok_hover.png");
            buttonCancel->SetPushedImage(L"Ok_click.png");
            if (buttonOk) {
                buttonCancel->SetText(buttonOk->GetText());
                buttonCancel->SetTextColor(buttonOk->GetTextColor());
                buttonCancel->SetHotTextColor(buttonOk->GetHotTextColor());
                buttonCancel->SetPushedTextColor(buttonOk->GetPushedTextColor());
            }
        }
        if (buttonOk)
            buttonOk->SetVisible(false);
    }
}

int SkinMessageBoxWnd::ShowMessage(int id, const std::vector<std::wstring>& args)
{
    // Stands before the test for a window, so that a silent run without a skin does not stop at a
    // system box. A question counts as declined then.
    if (CWindowWnd::IsNeverShow()) {
        GetInstallLog()->Warning(L"message box not shown in a silent run: %ls", FormMessageText(id, args).c_str());
        return kResultCancel;
    }
    if (!GetHWND())
        return ShowSystemBox(FormMessageText(id, args));
    // The text goes in before the box is shown; ShowModal then returns the number that was given
    // to Close.
    SetMessage(id, args);
    CenterWindow();
    return static_cast<int>(ShowModal());
}

void SkinMessageBoxWnd::SetMessage(int id, const std::vector<std::wstring>& args)
{
    const std::wstring text = FormMessageText(id, args);
    if (labelContent) {
        labelContent->SetText(text);
        labelContent->SetToolTip(text);
    }
}

int SkinMessageBoxWnd::ShowSystemBox(const std::wstring& text) const
{
    UINT style = MB_OK;
    switch (kind_) {
    case MessageBoxKind::Info:
        style |= MB_ICONINFORMATION;
        break;
    case MessageBoxKind::Warning:
        style |= MB_ICONWARNING;
        break;
    case MessageBoxKind::Critical:
        style |= MB_ICONERROR;
        break;
    case MessageBoxKind::Confirm:
    case MessageBoxKind::CheckRunConfirm:
        // Only the questions offer a choice, so only they get a second button.
        style = MB_OKCANCEL | MB_ICONQUESTION;
        break;
    }
    wchar_t title[256] = {};
    // Without an owner the title stays empty; one longer than 255 characters is cut.
    if (owner_)
        GetWindowTextW(owner_, title, 256);
    // Only OK to a question gives 1. Cancel, Escape and a failed call, which returns 0, all give
    // 2.
    const int answer = MessageBoxW(owner_, text.c_str(), title, style);
    // The single button of the skinned box answers as Cancel does.
    return IsQuestion(kind_) && answer == IDOK ? kResultOk : kResultCancel;
}

void SkinMessageBoxWnd::InitWindow()
{
    HWND hwnd = GetHWND();
    // Without this style a double click on the caption does not maximize the box.
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZEBOX);
    // The controls belong to the window's layout, and nothing here frees them. A control the
    // layout lacks leaves a null pointer, which the users of these fields test for.
    buttonOk = m_PaintManager.FindControl<CButtonUI>(L"ButtonOk");
    buttonCancel = m_PaintManager.FindControl<CButtonUI>(L"ButtonCancel");
    buttonClose = m_PaintManager.FindControl<CButtonUI>(L"ButtonClose");
    labelContent = m_PaintManager.FindControl(L"LabelContent");
    labelIcon = m_PaintManager.FindControl(L"LabelIcon");
}

void SkinMessageBoxWnd::Notify(TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"click") == 0)
        OnClick(msg);
    // The base class gets every notification, including the clicks already handled above.
    WindowImplBase::Notify(msg);
}

void SkinMessageBoxWnd::OnClick(TNotifyUI& msg)
{
    if (!msg.pSender)
        return;
    const wchar_t* name = msg.pSender->GetName().c_str();
    if (_wcsicmp(name, L"ButtonClose") == 0 || _wcsicmp(name, L"ButtonCancel") == 0)
        Close(kResultCancel);
    else if (_wcsicmp(name, L"ButtonOk") == 0)
        Close(kResultOk);
}

LRESULT SkinMessageBoxWnd::ResponseDefaultKeyEvent(WPARAM key)
{
    if (key == VK_ESCAPE) {
        Close(kResultCancel);
        return TRUE;
    }
    // Enter has its own result from the derived class, so it need not answer as ButtonOk does.
    if (key == VK_RETURN) {
        Close(static_cast<UINT>(EnterResult()));
        return TRUE;
    }
    return FALSE;
}

// Only leaves the mark for OnDestroy; handled set to FALSE lets the usual closing go on.
LRESULT SkinMessageBoxWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& handled)
{
    closeRequested = true;
    handled = FALSE;
    return 0;
}

LRESULT SkinMessageBoxWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // Destruction with the mark set was asked for. The mark is cleared so that it cannot pass for
    // a request in a later window of the same object.
    if (closeRequested)
        closeRequested = false;
    else
        OnDestroyedUnasked();
    return 0;
}

LRESULT SkinMessageBoxWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    return CaptionHitTest(lParam, {L"Button", L"Label"});
}

LRESULT SkinMessageBoxWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
    // counts as SC_CLOSE, which is 0xF060. Close is called here so that the box ends with the
    // Cancel result.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        Close(kResultCancel);
        return 0;
    }
    // Other commands, such as moving the window, keep their usual handling.
    handled = FALSE;
    return 0;
}
