/*
 * Keeps a range and a value, mirrors them into the system's progress control and draws the bar
 * itself. Setting the minimum, maximum or value goes through SetValue, which clamps, calls
 * SyncNative and repaints. Values set before the window exists are only stored, and CreateNative
 * sends them once it does.
 */
#include "toolkit/CProgressUI.h"

#include "toolkit/CPaintManagerUI.h"

#include <commctrl.h>

#include <cwchar>

namespace DuiLib {

CProgressUI::CProgressUI() = default;

const wchar_t* CProgressUI::NativeClass() const
{
    return PROGRESS_CLASSW;
}

DWORD CProgressUI::NativeStyle() const
{
    return PBS_SMOOTH;
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    // Converted for any attribute; the colour and picture branches ignore the number.
    const int number = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
    if (name == L"min")
        SetMinValue(number);
    else if (name == L"max")
        SetMaxValue(number);
    else if (name == L"value")
        SetValue(number);
    else if (name == L"forecolor")
        foreColor_ = ParseColor(value);
    else if (name == L"foreimage")
        foreImage_ = value;
    else
        CControlUI::SetAttribute(name, value);
    Invalidate();
}

void CProgressUI::CreateNative(HWND parent)
{
    CControlUI::CreateNative(parent);
    SyncNative();
}

void CProgressUI::SetMinValue(int value)
{
    min_ = value;
    // Clamps the stored value again: raising the minimum to 20 lifts a value of 5 to 20.
    SetValue(value_);
}

void CProgressUI::SetMaxValue(int value)
{
    max_ = value;
    SetValue(value_);
}

void CProgressUI::SetValue(int value)
{
    value_ = value < min_ ? min_ : value > max_ ? max_ : value;
    SyncNative();
    Invalidate();
}

void CProgressUI::SyncNative()
{
    if (!hwnd_)
        return;
    SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(value_), 0);
}

LRESULT CProgressUI::OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (message == WM_PAINT && manager_) {
        manager_->PaintNativeWindow(hwnd, this);
        handled = true;
        return 0;
    }
    return CControlUI::OnNativeMessage(hwnd, message, wParam, lParam, handled);
}

void CProgressUI::PaintForeground(HDC dc)
{
    // An empty range has no filled part and would make the division below divide by zero.
    if (max_ <= min_)
        return;
    RECT done = pos_;
    // 64 bits keep the product from overflowing. A width of 300 at value 45 of 0 to 100 fills 135
    // pixels.
    const long long width = pos_.right - pos_.left;
    done.right = pos_.left + static_cast<LONG>(width * (value_ - min_) / (max_ - min_));
    if (done.right <= done.left)
        return;
    // A picture that cannot be drawn falls through to the plain colour.
    if (!foreImage_.empty() && DrawImage(dc, done, foreImage_))
        return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(foreColor_));
    FillRect(dc, &done, brush);
    DeleteObject(brush);
}

} // namespace DuiLib
