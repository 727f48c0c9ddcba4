#include "toolkit/CControlUI.h"

#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CommonControls.h"
#include "toolkit/LayoutNameProperty.h"
#include "toolkit/SkinImage.h"

#include <commctrl.h>

#include <cwchar>
#include <vector>

namespace DuiLib {

namespace {

constexpr wchar_t kControlProperty[] = L"ZylControl";

LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* control = reinterpret_cast<CControlUI*>(data);
    if (message == WM_NCDESTROY) {
        RemoveLayoutName(hwnd);
        RemovePropW(hwnd, kControlProperty);
        comctl::RemoveSubclass(hwnd, ControlSubclass, 0);
        return comctl::DefSubclass(hwnd, message, wParam, lParam);
    }
    bool handled = false;
    const LRESULT result = control->OnNativeMessage(hwnd, message, wParam, lParam, handled);
    return handled ? result : comctl::DefSubclass(hwnd, message, wParam, lParam);
}

} // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() = default;

void CControlUI::SetText(const std::wstring& text)
{
    text_ = text;
    if (hwnd_)
        SetWindowTextW(hwnd_, text.c_str());
    Invalidate();
}

void CControlUI::SetToolTip(const std::wstring& text)
{
    toolTip_ = text;
    if (manager_ && hwnd_)
        manager_->UpdateToolTip(this);
}

void CControlUI::SetFont(int id)
{
    font_ = id;
    if (hwnd_)
        ApplyFont(hwnd_);
    Invalidate();
}

void CControlUI::SetTextColor(UIColor color)
{
    textColor_ = color;
    Invalidate();
}

void CControlUI::SetBkColor(UIColor color)
{
    bkColor_ = color;
    Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& image)
{
    bkImage_ = image;
    Invalidate();
}

void CControlUI::SetVisible(bool visible)
{
    // Kept even without a window, because CreateNative turns it into WS_VISIBLE. SW_SHOWNA shows
    // the window without activating it.
    visible_ = visible;
    if (hwnd_)
        ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void CControlUI::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (hwnd_)
        EnableWindow(hwnd_, enabled);
    Invalidate();
}

void CControlUI::SetPos(const RECT& pos)
{
    pos_ = pos;
    // MoveWindow takes a size, not a right and bottom edge: pos 10,20,110,50 becomes a window at
    // 10,20 of 100 by 30.
    if (hwnd_)
        MoveWindow(hwnd_, pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, TRUE);
}

void CControlUI::SetFocus()
{
    if (!hwnd_ && manager_)
        manager_->CreateNativeWindows();
    if (hwnd_)
        ::SetFocus(hwnd_);
}

void CControlUI::Invalidate()
{
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, FALSE);
}

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"name") {
        name_ = value;
    } else if (name == L"pos") {
        RECT pos;
        if (ParseRect(value, pos))
            SetPos(pos);
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        SetToolTip(value);
    } else if (name == L"font") {
        SetFont(static_cast<int>(std::wcstol(value.c_str(), nullptr, 10)));
    } else if (name == L"textcolor") {
        SetTextColor(ParseColor(value));
    } else if (name == L"disabledtextcolor") {
        disabledTextColor_ = ParseColor(value);
    } else if (name == L"bkcolor") {
        SetBkColor(ParseColor(value));
    } else if (name == L"bordercolor") {
        borderColor_ = ParseColor(value);
    } else if (name == L"focusbordercolor") {
        focusBorderColor_ = ParseColor(value);
    } else if (name == L"bkimage") {
        SetBkImage(value);
    } else if (name == L"visible") {
        SetVisible(ParseBool(value));
    } else if (name == L"enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == L"textpadding") {
        ParseRect(value, textPadding_);
    }
}

void CControlUI::CreateNative(HWND parent)
{
    comctl::Load();
    HWND hwnd = CreateWindowExW(0, NativeClass(), text_.c_str(),
                                WS_CHILD | WS_CLIPSIBLINGS | (visible_ ? WS_VISIBLE : 0) | NativeStyle(), pos_.left,
                                pos_.top, pos_.right - pos_.left, pos_.bottom - pos_.top, parent, nullptr,
                                CPaintManagerUI::GetInstance(), nullptr);
    Hook(hwnd, true);
    if (hwnd_ && !enabled_)
        EnableWindow(hwnd_, FALSE);
}

void CControlUI::Hook(HWND hwnd, bool named)
{
    if (!hwnd)
        return;
    if (named) {
        hwnd_ = hwnd;
        SetLayoutName(hwnd, name_);
    }
    SetPropW(hwnd, kControlProperty, reinterpret_cast<HANDLE>(this));
    comctl::SetSubclass(hwnd, ControlSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
    ApplyFont(hwnd);
}

void CControlUI::DetachNative()
{
    // Only forgets the handle; the window is not destroyed here. From now on NativeText answers
    // from text_.
    hwnd_ = nullptr;
}

std::wstring CControlUI::NativeText() const
{
    if (!hwnd_)
        return text_;
    const int length = GetWindowTextLengthW(hwnd_);
    // The length excludes the terminator, so "abc" reports 3 and needs 4 places. It may also be
    // larger than the real text, which is why the string is built up to the first null.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    GetWindowTextW(hwnd_, buffer.data(), length + 1);
    return std::wstring(buffer.data());
}

void CControlUI::ApplyFont(HWND hwnd) const
{
    // FALSE asks for no redraw; SetFont does that itself through Invalidate.
    if (manager_)
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(manager_->GetFont(font_)), FALSE);
}

LRESULT CControlUI::OnNotifyMessage(NMHDR*, bool& handled)
{
    handled = false;
    return 0;
}

void CControlUI::TrackFocus(HWND hwnd, UINT message)
{
    if (hwnd != hwnd_ || (message != WM_SETFOCUS && message != WM_KILLFOCUS))
        return;
    focused_ = message == WM_SETFOCUS;
    if (focused_ && manager_)
        manager_->ControlFocused(this);
    Invalidate();
}

UIColor CControlUI::FocusColor() const
{
    if (!focused_)
        return 0;
    if (HasColor(focusBorderColor_))
        return focusBorderColor_;
    return manager_ && manager_->KeyboardCuesShown() ? manager_->GetFocusColor() : 0;
}

void CControlUI::PaintFocusRing(HDC dc, const RECT& rc) const
{
    const UIColor color = FocusColor();
    if (!HasColor(color))
        return;
    // Two pixels of the skin's focus colour at the edge, a light line
    // within: seen on light backgrounds and on the skin's blue buttons.
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN ring = CreatePen(PS_INSIDEFRAME, 2, ToColorRef(color));
    SelectObject(dc, ring);
    RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 8, 8);
    HPEN inner = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
    SelectObject(dc, inner);
    RoundRect(dc, rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2, 6, 6);
    RestoreDC(dc, saved);
    DeleteObject(ring);
    DeleteObject(inner);
}

LRESULT CControlUI::OnNativeMessage(HWND hwnd, UINT message, WPARAM, LPARAM, bool& handled)
{
    handled = false;
    TrackFocus(hwnd, message);
    switch (message) {
    case WM_MOUSEMOVE:
        if (!hot_) {
            hot_ = true;
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        break;
    case WM_ERASEBKGND:
        if (IsDrawnByToolkit()) {
            handled = true;
            return 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

// Draws from back to front: colour, picture, border, then the foreground of the derived class. The
// order matters because each step can cover the one before.
void CControlUI::Paint(HDC dc)
{
    if (HasColor(bkColor_)) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(bkColor_));
        FillRect(dc, &pos_, brush);
        DeleteObject(brush);
    }
    if (!bkImage_.empty())
        DrawImage(dc, pos_, bkImage_);
    if (HasColor(borderColor_)) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(borderColor_));
        FrameRect(dc, &pos_, brush);
        DeleteObject(brush);
    }
    PaintForeground(dc);
}

// The rectangle is a copy, so padding does not alter the caller's: 0 to 100 across with padding 8
// on both sides leaves 8 to 92.
void CControlUI::DrawControlText(HDC dc, RECT rc, const std::wstring& text, UIColor color, UINT format) const
{
    if (text.empty())
        return;
    rc.left += textPadding_.left;
    rc.top += textPadding_.top;
    rc.right -= textPadding_.right;
    rc.bottom -= textPadding_.bottom;
    HGDIOBJ oldFont = SelectObject(dc, manager_ ? manager_->GetFont(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ToColorRef(color));
    if ((format & DT_WORDBREAK) && (format & (DT_VCENTER | DT_BOTTOM))) {
        // DrawText places only single lines vertically: measure, then move.
        RECT measured = rc;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, (format | DT_CALCRECT) & ~DT_END_ELLIPSIS);
        // In a space 60 high, text measured at 20 leaves 40 free: DT_BOTTOM moves it down 40,
        // DT_VCENTER 20. Text taller than the space is not moved, so its beginning stays visible.
        const int free = (rc.bottom - rc.top) - (measured.bottom - measured.top);
        if (free > 0)
            rc.top += (format & DT_BOTTOM) ? free : free / 2;
        format &= ~(DT_VCENTER | DT_BOTTOM);
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

// Without a manager, a picture name or a loaded bitmap nothing is drawn and the result is false.
bool CControlUI::DrawImage(HDC dc, const RECT& rc, const std::wstring& image) const
{
    if (!manager_ || image.empty())
        return false;
    const ImageDescription description = ImageDescription::Parse(image);
    const SkinBitmap* bitmap = manager_->GetImage(description.file);
    if (!bitmap)
        return false;
    DrawSkinImage(dc, rc, *bitmap, description);
    return true;
}

} // namespace DuiLib
