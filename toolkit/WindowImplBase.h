#pragma once
// The base of every skinned window: creating the window loads its layout
// from the skin archive (GetZIPFileName in the resource folder, file
// GetSkinFile) and then runs InitWindow, so the controls exist from there
// on; their native windows come as the window is first shown. The window
// draws its own caption: the layout's "caption" rectangle drags it, as the
// page's OnNcHitTest decides (CaptionHitTest).
//
// Message handlers follow one convention: handled is TRUE when the handler
// is called; a handler that lets the message go on to the default handling
// sets it to FALSE (the base handlers all do). HandleCustomMessage is the
// exception: it starts FALSE, and a handler that consumes sets it TRUE.
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CWindowWnd.h"
#include "toolkit/UINotify.h"

#include <initializer_list>
#include <string>

namespace DuiLib {

class WindowImplBase : public CWindowWnd, public INotifyUI {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override;

    // Every notification of the window's controls; the base does nothing.
    void Notify(TNotifyUI& msg) override {}

    CPaintManagerUI m_PaintManager;

protected:
    virtual std::wstring GetSkinFile() = 0;
    virtual std::wstring GetZIPFileName() const = 0;
    // After the layout is loaded, during creation.
    virtual void InitWindow() {}
    // Enter and Escape typed anywhere in the window; non-zero when consumed.
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM key) { return FALSE; }
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // Only for a window whose creation succeeded.
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The base lets every control under the caption drag the window.
    virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The drag and resize rule: the layout's size box resizes (when not
    // maximised); within the caption rectangle, a control of one of the
    // clickable classes (compared exactly) and a point without control
    // answer HTCLIENT, any other control HTCAPTION; outside it HTCLIENT.
    LRESULT CaptionHitTest(LPARAM lParam, std::initializer_list<const wchar_t*> clickableClasses) const;
    // Paints what is out of date in the window and in every control at
    // once. Paint requests wait until no other message is queued, so a page
    // whose work keeps posting (progress notices) or keeps the thread busy
    // would otherwise stay unpainted, black on the screen.
    void PaintNow();

private:
    LRESULT OnCreate();
    int BorderWidth() const;

    bool created_ = false;
};

} // namespace DuiLib
