#include "toolkit/COptionUI.h"

#include "toolkit/CPaintManagerUI.h"

namespace DuiLib {

COptionUI::COptionUI()
{
    align_ = DT_LEFT;
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"selected")
        Selected(ParseBool(value));
    else if (name == L"selectedimage")
        SetSelectedImage(value);
    else if (name == L"selectedhotimage")
        selectedHotImage_ = value;
    else
        CButtonUI::SetAttribute(name, value);
    Invalidate();
}

void COptionUI::OnCommand(WORD code)
{
    // Windows can report the second of two quick presses as BN_DOUBLECLICKED, so both codes count
    // and two quick presses flip the state twice.
    if ((code != BN_CLICKED && code != BN_DOUBLECLICKED) || !manager_)
        return;
    manager_->SendNotify(this, L"click");
    Selected(!selected_);
    manager_->SendNotify(this, L"selectchanged");
}

LRESULT COptionUI::OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (message == BM_GETCHECK) {
        handled = true;
        return selected_ ? BST_CHECKED : BST_UNCHECKED;
    }
    if (message == BM_SETCHECK) {
        handled = true;
        Selected(wParam == BST_CHECKED);
        return 0;
    }
    return CButtonUI::OnNativeMessage(hwnd, message, wParam, lParam, handled);
}

void COptionUI::Selected(bool selected)
{
    selected_ = selected;
    Invalidate();
}

void COptionUI::SetSelectedImage(const std::wstring& image)
{
    selectedImage_ = image;
    Invalidate();
}

void COptionUI::PaintForeground(HDC dc)
{
    const std::wstring* image = &StateImage();
    if (selected_) {
        if (hot_ && enabled_ && !selectedHotImage_.empty())
            image = &selectedHotImage_;
        else if (!selectedImage_.empty())
            image = &selectedImage_;
    }
    DrawImage(dc, pos_, *image);
    DrawControlText(dc, pos_, text_, StateTextColor(), TextFormat());
    PaintFocusRing(dc, FocusRingRect(dc));
}

} // namespace DuiLib
