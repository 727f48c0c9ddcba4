#include "toolkit/CEditUI.h"

#include "toolkit/CPaintManagerUI.h"

#include <cwchar>

namespace DuiLib {

CEditUI::CEditUI()
{
    bkColor_ = 0xFFFFFFFF;
    textPadding_ = {8, 0, 8, 0};
}

CEditUI::~CEditUI()
{
    // The brush handed out by OnCtlColor stays owned by this object.
    if (brush_)
        DeleteObject(brush_);
}

// The password style and the character limit are applied only here, so both must be set before
// creation. A maxChar_ of 0 or less keeps the edit's default limit.
HWND CEditUI::CreateInner(HWND frame, const RECT& rc)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    if (readOnly_)
        style |= ES_READONLY;
    if (password_)
        style |= ES_PASSWORD;
    HWND edit = CreateWindowExW(0, L"EDIT", text_.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                                rc.bottom - rc.top, frame, nullptr, CPaintManagerUI::GetInstance(), nullptr);
    if (edit && maxChar_ > 0)
        SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(maxChar_), 0);
    return edit;
}

RECT CEditUI::InnerRect() const
{
    // A single-line edit draws its text at its top: give it the height of
    // one line, centred in the frame.
    int lineHeight = 16;
    if (manager_) {
        // The screen DC serves only to measure the font; the old font goes back in before the DC
        // is released.
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, manager_->GetFont(font_));
        TEXTMETRICW metrics = {};
        if (GetTextMetricsW(dc, &metrics))
            lineHeight = metrics.tmHeight + 2;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    const int width = pos_.right - pos_.left;
    const int height = pos_.bottom - pos_.top;
    // A frame 200 by 30 with line height 16 and padding 8 gives top 7 and the rectangle
    // 8,7,192,23. A frame 14 high is too low for the line, so the edit takes 1 to 13.
    const int top = height > lineHeight ? (height - lineHeight) / 2 : 1;
    return RECT{textPadding_.left, top, width - textPadding_.right, top + (height > lineHeight ? lineHeight : height - 2)};
}

std::wstring CEditUI::GetText() const
{
    return NativeText();
}

void CEditUI::SetText(const std::wstring& text)
{
    text_ = text;
    // The native edit tells the change itself.
    if (hwnd_)
        SetWindowTextW(hwnd_, text.c_str());
    else if (manager_)
        manager_->SendNotify(this, L"textchanged");
}

void CEditUI::SetFont(int id)
{
    font_ = id;
    if (hwnd_) {
        ApplyFont(hwnd_);
        // The position is unchanged, but InnerRect depends on the font's height and has to be
        // worked out again.
        SetPos(pos_);
    }
}

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    // The layout's text is where the edit starts, not a change.
    if (name == L"text" && !hwnd_)
        text_ = value;
    else if (name == L"readonly")
        SetReadOnly(ParseBool(value));
    else if (name == L"password")
        password_ = ParseBool(value);
    else if (name == L"maxchar")
        maxChar_ = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
    else
        CFramedControlUI::SetAttribute(name, value);
}

void CEditUI::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (hwnd_)
        SendMessageW(hwnd_, EM_SETREADONLY, readOnly, 0);
}

void CEditUI::OnCommand(WORD code)
{
    if (code == EN_CHANGE && manager_) {
        // Refreshed before the notification, so handlers find text_ current and NativeText can
        // fall back on it once the window is detached.
        text_ = GetText();
        manager_->SendNotify(this, L"textchanged");
    }
}

HBRUSH CEditUI::OnCtlColor(HDC dc)
{
    const UIColor bk = !enabled_ && HasColor(disabledBkColor_) ? disabledBkColor_ : bkColor_;
    // The brush is reused until the colour changes. Testing for null as well covers the first
    // call, when brushColor_ is still 0 and could equal the wanted colour.
    if (!brush_ || brushColor_ != bk) {
        if (brush_)
            DeleteObject(brush_);
        brush_ = CreateSolidBrush(ToColorRef(bk));
        brushColor_ = bk;
    }
    ::SetTextColor(dc, ToColorRef(enabled_ ? textColor_ : disabledTextColor_));
    ::SetBkColor(dc, ToColorRef(bk));
    return brush_;
}

} // namespace DuiLib
