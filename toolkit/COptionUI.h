#pragma once
// A button that keeps a selected state: an Option, or a CheckBox (the same
// control under the class name "CheckBox"). Its pictures: normalimage,
// hotimage, selectedimage, selectedhotimage, disabledimage. A press sends
// "click" while the old state still shows, then flips the state and sends
// "selectchanged". From outside, BM_GETCHECK and BM_SETCHECK read and set
// the state.
#include "toolkit/CButtonUI.h"

namespace DuiLib {

class COptionUI : public CButtonUI {
public:
    COptionUI();
    const wchar_t* GetClass() const override { return L"Option"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void OnCommand(WORD code) override;
    LRESULT OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    bool IsSelected() const { return selected_; }
    // Sets the state without a notification.
    void Selected(bool selected);
    void SetSelectedImage(const std::wstring& image);

protected:
    void PaintForeground(HDC dc) override;

    bool selected_ = false;
    std::wstring selectedImage_;
    std::wstring selectedHotImage_;
};

class CCheckBoxUI : public COptionUI {
public:
    const wchar_t* GetClass() const override { return L"CheckBox"; }
    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool check) { Selected(check); }
};

} // namespace DuiLib
