#pragma once
// A one-line edit inside a frame (bordercolor, focusbordercolor, bkcolor,
// disabledbkcolor, textpadding). Every change of its text, typed or set,
// sends "textchanged" at once.
#include "toolkit/ControlFrame.h"

namespace DuiLib {

class CEditUI : public CFramedControlUI {
public:
    CEditUI();
    ~CEditUI() override;
    const wchar_t* GetClass() const override { return L"Edit"; }
    std::wstring GetText() const override;
    void SetText(const std::wstring& text) override;
    void SetFont(int id) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void OnCommand(WORD code) override;
    HBRUSH OnCtlColor(HDC dc) override;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }

protected:
    HWND CreateInner(HWND frame, const RECT& rc) override;
    RECT InnerRect() const override;

    bool readOnly_ = false;
    bool password_ = false;
    int maxChar_ = 0;
    HBRUSH brush_ = nullptr;
    UIColor brushColor_ = 0;
};

} // namespace DuiLib
