#pragma once
// A progress bar: the system's progress control, so its range and position
// can be read from outside (PBM_GETRANGE, PBM_GETPOS), drawn by the toolkit
// as a track (bkcolor or bkimage; none by default) and a filled part
// (foreimage, else forecolor).
#include "toolkit/CControlUI.h"

namespace DuiLib {

class CProgressUI : public CControlUI {
public:
    CProgressUI();
    const wchar_t* GetClass() const override { return L"Progress"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void CreateNative(HWND parent) override;
    bool IsHitTransparent() const override { return false; }
    LRESULT OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    int GetMinValue() const { return min_; }
    void SetMinValue(int value);
    int GetMaxValue() const { return max_; }
    void SetMaxValue(int value);
    int GetValue() const { return value_; }
    // Kept within the range.
    void SetValue(int value);

protected:
    const wchar_t* NativeClass() const override;
    DWORD NativeStyle() const override;
    void PaintForeground(HDC dc) override;
    void SyncNative();

    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    UIColor foreColor_ = 0xFF2F6FEB;
    std::wstring foreImage_;
};

} // namespace DuiLib
