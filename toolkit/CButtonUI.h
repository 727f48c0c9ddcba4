#pragma once
// A push button drawn from pictures for its states (normalimage, hotimage,
// pushedimage, disabledimage) or colours (bkcolor, hotbkcolor,
// pushedbkcolor), with its text centred. A press sends "click".
#include "toolkit/CLabelUI.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const wchar_t* GetClass() const override { return L"Button"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool IsHitTransparent() const override { return false; }
    bool IsTabStop() const override { return true; }
    void OnCommand(WORD code) override;

    const std::wstring& GetNormalImage() const { return normalImage_; }
    void SetNormalImage(const std::wstring& image);
    void SetHotImage(const std::wstring& image);
    void SetPushedImage(const std::wstring& image);
    void SetDisabledImage(const std::wstring& image);
    UIColor GetHotTextColor() const { return hotTextColor_; }
    void SetHotTextColor(UIColor color);
    UIColor GetPushedTextColor() const { return pushedTextColor_; }
    void SetPushedTextColor(UIColor color);

protected:
    const wchar_t* NativeClass() const override { return L"BUTTON"; }
    DWORD NativeStyle() const override { return BS_OWNERDRAW | WS_TABSTOP; }
    void PaintForeground(HDC dc) override;
    // The picture for the current state, falling back to the normal one.
    const std::wstring& StateImage() const;
    UIColor StateTextColor() const;
    // Where the focus ring goes: around the text of a left-aligned text
    // (a box's caption, a link), as a dialog's check box has it; else
    // around the whole button.
    RECT FocusRingRect(HDC dc) const;

    std::wstring normalImage_;
    std::wstring hotImage_;
    std::wstring pushedImage_;
    std::wstring disabledImage_;
    UIColor hotTextColor_ = 0;
    UIColor pushedTextColor_ = 0;
    UIColor hotBkColor_ = 0;
    UIColor pushedBkColor_ = 0;
};

} // namespace DuiLib
