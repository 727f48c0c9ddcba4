#include "toolkit/CLabelUI.h"

#include "toolkit/CPaintManagerUI.h"

#include <vector>

namespace DuiLib {

CLabelUI::CLabelUI() = default;

CTextUI::CTextUI()
{
    wordBreak_ = true;
    valign_ = DT_TOP;
}

void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"align") {
        // An unknown value falls back to left, and for valign below to centre.
        align_ = value == L"center" ? DT_CENTER : value == L"right" ? DT_RIGHT : DT_LEFT;
    } else if (name == L"valign") {
        valign_ = value == L"top" ? DT_TOP : value == L"bottom" ? DT_BOTTOM : DT_VCENTER;
    } else if (name == L"wordbreak") {
        wordBreak_ = ParseBool(value);
    } else if (name == L"endellipsis") {
        endEllipsis_ = ParseBool(value);
    } else if (name == L"showtitle") {
        showTitle_ = ParseBool(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
    Invalidate();
}

void CLabelUI::DoInit()
{
    if (!showTitle_ || !manager_)
        return;
    HWND page = manager_->GetPaintWindow();
    const int length = GetWindowTextLengthW(page);
    std::vector<wchar_t> title(static_cast<std::size_t>(length) + 1);
    GetWindowTextW(page, title.data(), length + 1);
    text_ = title.data();
}

UINT CLabelUI::TextFormat() const
{
    UINT format = align_ | valign_;
    // DrawText centres vertically only with DT_SINGLELINE; for wrapped text DrawControlText does
    // the placing itself.
    if (wordBreak_)
        format |= DT_WORDBREAK | DT_EDITCONTROL;
    else
        format |= DT_SINGLELINE;
    if (endEllipsis_)
        format |= DT_END_ELLIPSIS;
    return format;
}

void CLabelUI::PaintForeground(HDC dc)
{
    DrawControlText(dc, pos_, text_, enabled_ ? textColor_ : disabledTextColor_, TextFormat());
}

} // namespace DuiLib
