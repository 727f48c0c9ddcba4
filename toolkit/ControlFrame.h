#pragma once
// Controls whose native window has a look of its own (an edit, a rich
// edit, a tree) sit inside a frame: a window of the toolkit at the
// control's position that paints the control's background and border
// around the native window and hands its notifications on to the page.
// The native window carries the layout name.
#include "toolkit/CControlUI.h"

namespace DuiLib {

class CFramedControlUI : public CControlUI {
public:
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetPos(const RECT& pos) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void CreateNative(HWND parent) override;
    bool IsDrawnByToolkit() const override { return false; }
    bool IsTabStop() const override { return true; }
    LRESULT OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void DetachNative() override;
    HWND GetFrame() const { return frame_; }

protected:
    // Creates the native window inside the frame, at InnerRect.
    virtual HWND CreateInner(HWND frame, const RECT& rc) = 0;
    // Where the native window lies in the frame's client area.
    virtual RECT InnerRect() const;
    void Paint(HDC dc) override;

    HWND frame_ = nullptr;
    UIColor disabledBkColor_ = 0;
};

} // namespace DuiLib
