#pragma once
// Texts: a Label is one line by default, vertically centred; a Text wraps
// its lines from the top. Both take "align" (left, center, right),
// "valign" (top, center, bottom), "wordbreak", "endellipsis" and
// "textpadding"; a Label with showtitle="true" shows its window's title.
#include "toolkit/CControlUI.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    const wchar_t* GetClass() const override { return L"Label"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoInit() override;

protected:
    void PaintForeground(HDC dc) override;
    UINT TextFormat() const;

    UINT align_ = DT_LEFT;
    UINT valign_ = DT_VCENTER;
    bool wordBreak_ = false;
    bool endEllipsis_ = false;
    bool showTitle_ = false;
};

class CTextUI : public CLabelUI {
public:
    CTextUI();
    const wchar_t* GetClass() const override { return L"Text"; }
};

} // namespace DuiLib
