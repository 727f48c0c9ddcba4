#pragma once
// The base of every control of a skinned window. Each control is a native
// child window of its page (found from outside by its layout name, which it
// carries as the window property LayoutNameProperty), placed by the
// layout's "pos" in the page's client coordinates. The native window is made
// when the page is about to be shown (see CPaintManagerUI::
// CreateNativeWindows); until then the control keeps what is set on it and
// the native window starts with it. The kinds without a
// native look of their own (pictures, labels, buttons, options) are drawn
// by the toolkit over whatever lies beneath them. The control with the
// keyboard focus is drawn in the colour of its "focusbordercolor" (always)
// or of the window's (once the keyboard is used in the window).
#include "toolkit/SkinLayout.h"
#include "toolkit/UIDelegate.h"

#include <windows.h>

#include <string>

namespace DuiLib {

class CPaintManagerUI;

// Colours are 0xAARRGGBB; an alpha of 0 means "none".
using UIColor = DWORD;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The class name the pages' hit-test rule compares ("Control", "Label",
    // "Text", "Button", "Option", "CheckBox", "Edit", "RichEdit",
    // "Progress", "TreeView").
    virtual const wchar_t* GetClass() const { return L"Control"; }

    const std::wstring& GetName() const { return name_; }
    virtual std::wstring GetText() const { return text_; }
    virtual void SetText(const std::wstring& text);
    const std::wstring& GetToolTip() const { return toolTip_; }
    void SetToolTip(const std::wstring& text);
    int GetFont() const { return font_; }
    virtual void SetFont(int id);
    UIColor GetTextColor() const { return textColor_; }
    void SetTextColor(UIColor color);
    UIColor GetBkColor() const { return bkColor_; }
    void SetBkColor(UIColor color);
    const std::wstring& GetBkImage() const { return bkImage_; }
    // A bare file name or an image description of the skin; empty: none.
    void SetBkImage(const std::wstring& image);
    bool IsVisible() const { return visible_; }
    virtual void SetVisible(bool visible = true);
    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    const RECT& GetPos() const { return pos_; }
    virtual void SetPos(const RECT& pos);
    // Makes the page's native windows first when they are not there yet.
    void SetFocus();
    bool HasFocus() const { return focused_; }
    // Whether Tab stops at the control (when it is visible and enabled).
    virtual bool IsTabStop() const { return false; }
    void Invalidate();

    // A layout attribute by name, as the layout gives it or as a page sets
    // it later ("bkimage", "visible", "text", ...); unknown names are
    // ignored.
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);

    // Handlers of this control's notifications; they run before the window's
    // Notify, which is skipped when one of them returns false.
    CEventSource OnNotify;

    // The control this one is part of (a tree item's check box: its item);
    // null for the controls of the layout.
    CControlUI* GetParent() const { return parent_; }
    void SetParent(CControlUI* parent) { parent_ = parent; }

    // The native window that carries the layout name; null until it is made.
    HWND GetHWND() const { return hwnd_; }
    CPaintManagerUI* GetManager() const { return manager_; }

    // Used by the window's paint manager.
    void Attach(CPaintManagerUI* manager) { manager_ = manager; }
    // Once the layout's attributes are set.
    virtual void DoInit() {}
    // The native button is held down, as its draw request tells.
    void SetPushed(bool pushed) { pushed_ = pushed; }
    // Creates the native windows as children of the page.
    virtual void CreateNative(HWND parent);
    // Paints the control into a DC whose coordinates are the page's.
    virtual void Paint(HDC dc);
    // Whether the control is drawn by the toolkit, and so also beneath the
    // controls above it.
    virtual bool IsDrawnByToolkit() const { return true; }
    // Whether the mouse passes through the control to the page (so the
    // page's hit test decides about dragging).
    virtual bool IsHitTransparent() const { return true; }
    // A WM_COMMAND notification code from the native window.
    virtual void OnCommand(WORD code) {}
    // A WM_NOTIFY from the native window; handled tells whether it answered.
    virtual LRESULT OnNotifyMessage(NMHDR* header, bool& handled);
    // WM_CTLCOLOR* for the native window; null for the default colours.
    virtual HBRUSH OnCtlColor(HDC dc) { return nullptr; }
    // Messages of the control's own native window, before its class sees
    // them.
    virtual LRESULT OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // Called before the native windows go.
    virtual void DetachNative();

protected:
    // The native class and style of the control's window.
    virtual const wchar_t* NativeClass() const { return L"STATIC"; }
    virtual DWORD NativeStyle() const { return SS_OWNERDRAW; }
    // Wires a native window of this control: subclass, the control's
    // pointer and, when named, its layout name.
    void Hook(HWND hwnd, bool named);
    // The foreground of the control: text, state pictures.
    virtual void PaintForeground(HDC dc) {}
    // Follows the focus of the control's native window and repaints.
    void TrackFocus(HWND hwnd, UINT message);
    // The colour the focus is drawn in now; none while the control has no
    // focus, or while the window shows no keyboard cues and the control has
    // no focusbordercolor of its own.
    UIColor FocusColor() const;
    // The skin's focus ring within the rectangle.
    void PaintFocusRing(HDC dc, const RECT& rc) const;
    // Draws text in the control's font within the rectangle.
    void DrawControlText(HDC dc, RECT rc, const std::wstring& text, UIColor color, UINT format) const;
    // Draws a picture of the skin into the rectangle; false when there is none.
    bool DrawImage(HDC dc, const RECT& rc, const std::wstring& image) const;
    void ApplyFont(HWND hwnd) const;
    // The native window's current text (what the user typed), else the
    // text kept for it.
    std::wstring NativeText() const;

    static UIColor ParseColor(const std::wstring& text) { return ParseUIColor(text); }
    static COLORREF ToColorRef(UIColor color) { return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }
    static bool HasColor(UIColor color) { return (color >> 24) != 0; }
    static bool ParseBool(const std::wstring& text) { return text == L"true"; }

    CPaintManagerUI* manager_ = nullptr;
    CControlUI* parent_ = nullptr;
    HWND hwnd_ = nullptr;
    std::wstring name_;
    std::wstring text_;
    std::wstring toolTip_;
    std::wstring bkImage_;
    int font_ = 0;
    UIColor textColor_ = 0xFF333333;
    UIColor disabledTextColor_ = 0xFFA0A0A0;
    UIColor bkColor_ = 0;
    UIColor borderColor_ = 0;
    UIColor focusBorderColor_ = 0;
    RECT pos_ = {};
    RECT textPadding_ = {};
    bool visible_ = true;
    bool enabled_ = true;
    // Mouse over the control.
    bool hot_ = false;
    // The native button is held down (from its draw request).
    bool pushed_ = false;
    bool focused_ = false;
};

} // namespace DuiLib
