#include "toolkit/CButtonUI.h"

#include "toolkit/CPaintManagerUI.h"

#include <algorithm>

namespace DuiLib {

CButtonUI::CButtonUI()
{
    align_ = DT_CENTER;
}

void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"normalimage")
        SetNormalImage(value);
    else if (name == L"hotimage")
        SetHotImage(value);
    else if (name == L"pushedimage")
        SetPushedImage(value);
    else if (name == L"disabledimage")
        SetDisabledImage(value);
    else if (name == L"hottextcolor")
        SetHotTextColor(ParseColor(value));
    else if (name == L"pushedtextcolor")
        SetPushedTextColor(ParseColor(value));
    else if (name == L"hotbkcolor")
        hotBkColor_ = ParseColor(value);
    else if (name == L"pushedbkcolor")
        pushedBkColor_ = ParseColor(value);
    else
        CLabelUI::SetAttribute(name, value);
    // Needed for hotbkcolor and pushedbkcolor, which are merely stored above.
    Invalidate();
}

void CButtonUI::OnCommand(WORD code)
{
    // The second press of a quick pair arrives as BN_DOUBLECLICKED, so without it fast clicking
    // would lose presses.
    if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && manager_)
        manager_->SendNotify(this, L"click");
}

void CButtonUI::SetNormalImage(const std::wstring& image)
{
    normalImage_ = image;
    Invalidate();
}

void CButtonUI::SetHotImage(const std::wstring& image)
{
    hotImage_ = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(const std::wstring& image)
{
    pushedImage_ = image;
    Invalidate();
}

void CButtonUI::SetDisabledImage(const std::wstring& image)
{
    disabledImage_ = image;
    Invalidate();
}

void CButtonUI::SetHotTextColor(UIColor color)
{
    hotTextColor_ = color;
    Invalidate();
}

void CButtonUI::SetPushedTextColor(UIColor color)
{
    pushedTextColor_ = color;
    Invalidate();
}

// A state without a picture falls through to the next test: pushed and hot with only hotImage_ set
// gives hotImage_, while disabled without disabledImage_ goes straight to normalImage_.
const std::wstring& CButtonUI::StateImage() const
{
    if (!enabled_ && !disabledImage_.empty())
        return disabledImage_;
    if (enabled_ && pushed_ && !pushedImage_.empty())
        return pushedImage_;
    if (enabled_ && hot_ && !hotImage_.empty())
        return hotImage_;
    return normalImage_;
}

UIColor CButtonUI::StateTextColor() const
{
    if (!enabled_)
        return disabledTextColor_;
    if (pushed_ && HasColor(pushedTextColor_))
        return pushedTextColor_;
    // Testing pushed_ as well lets a pressed button without its own pushed colour take the hot
    // one.
    if ((hot_ || pushed_) && HasColor(hotTextColor_))
        return hotTextColor_;
    return textColor_;
}

void CButtonUI::PaintForeground(HDC dc)
{
    const UIColor bk = enabled_ && pushed_ && HasColor(pushedBkColor_) ? pushedBkColor_
                       : enabled_ && hot_ && HasColor(hotBkColor_)  ? hotBkColor_
                                                                     : 0;
    if (HasColor(bk)) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(bk));
        FillRect(dc, &pos_, brush);
        DeleteObject(brush);
    }
    DrawImage(dc, pos_, StateImage());
    DrawControlText(dc, pos_, text_, StateTextColor(), TextFormat());
    PaintFocusRing(dc, FocusRingRect(dc));
}

RECT CButtonUI::FocusRingRect(HDC dc) const
{
    if (align_ != DT_LEFT || text_.empty() || !manager_)
        return pos_;
    HGDIOBJ old = SelectObject(dc, manager_->GetFont(font_));
    RECT measured = {0, 0, 0, 0};
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    constexpr int kMargin = 4;
    RECT ring = pos_;
    ring.left = std::max(pos_.left, pos_.left + textPadding_.left - kMargin);
    ring.right = std::min(pos_.right, pos_.left + textPadding_.left + measured.right + kMargin);
    return ring;
}

} // namespace DuiLib
