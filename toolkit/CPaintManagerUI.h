#pragma once
// The controls of one skinned window, built from its layout, and the
// process-wide state of the toolkit: the module, the folder of the skin
// archive, the archives and pictures read so far, the string table, and
// the message loop.
#include "toolkit/CControlUI.h"
#include "toolkit/SkinLayout.h"
#include "toolkit/UINotify.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SkinArchive;
class SkinBitmap;

namespace DuiLib {

class CPaintManagerUI {
public:
    CPaintManagerUI() = default;
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The window's side.
    void Init(HWND hwnd);
    // Builds the controls of the layout file of the skin archive named
    // (found in the resource folder), without their native windows. False,
    // with the reason in the log, when the archive or the layout cannot be
    // read.
    bool LoadLayout(const std::wstring& zipFileName, const std::wstring& layoutFile);
    // Makes the controls' native windows, once, with what was set on the
    // controls so far: before the window is first shown, or when a control
    // needs its own (the focus, a document to load). Never in a run whose
    // windows are never shown: nobody would see them, and making them costs
    // more than the rest of a page.
    void CreateNativeWindows();
    HWND GetPaintWindow() const { return hwnd_; }
    // The control of that exact name; null when the layout has none.
    CControlUI* FindControl(const std::wstring& name) const;
    // The same, null also when the control is of another kind.
    template <class T>
    T* FindControl(const std::wstring& name) const
    {
        return dynamic_cast<T*>(FindControl(name));
    }
    // The uppermost visible control at the point (client coordinates).
    CControlUI* FindControl(POINT point) const;
    // The layout's "sizebox" and "caption" (left and right of the caption
    // are margins from the client's edges; top and bottom are coordinates).
    RECT GetSizeBox() const { return sizeBox_; }
    RECT GetCaptionRect() const { return caption_; }
    SIZE GetInitSize() const { return size_; }

    void AddNotifier(INotifyUI* notifier) { notifier_ = notifier; }
    // The control's own handlers first, then the window's Notify.
    void SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0);
    // Enter and Escape, wherever the focus is in the window.
    void SetDefaultKeyHandler(std::function<bool(WPARAM)> handler) { keyHandler_ = std::move(handler); }

    // Used by the controls.
    HFONT GetFont(int id) const;
    const SkinBitmap* GetImage(const std::wstring& file) const;
    // Paints what lies beneath the rectangle: the window's background and
    // every control drawn by the toolkit below the given one.
    void PaintBackground(HDC dc, const RECT& rc, const CControlUI* upTo) const;
    // Answers WM_PAINT of a native window of the control: what lies
    // beneath, then the control, drawn off screen first.
    void PaintNativeWindow(HWND hwnd, CControlUI* control);
    UIColor GetBorderColor() const { return borderColor_; }
    // The layout's "focusbordercolor" (else the system's highlight): the
    // focus ring of controls without a focus colour of their own.
    UIColor GetFocusColor() const { return focusColor_; }
    // Whether the window draws where the focus is: from the first key typed
    // in it (or in its owner), so that a mouse user sees no rings.
    bool KeyboardCuesShown() const { return keyboardCues_; }
    // The control whose native window took the focus.
    void ControlFocused(CControlUI* control) { focused_ = control; }
    // Gives the focus back to the control that had it last, as a dialog
    // does when it is activated again; false when there is none to take it.
    bool RestoreFocus();
    void UpdateToolTip(CControlUI* control);
    // The window's messages that the controls need (painting, commands,
    // notifications, colours); true when one was handled.
    bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Takes the toolkit's properties off the window; it must still exist.
    void RemoveWindowProperties();
    // Frees the controls, fonts and tooltips once the window is gone.
    void ReleaseControls();

    // Process-wide.
    static void SetInstance(HINSTANCE instance) { instance_ = instance; }
    static HINSTANCE GetInstance();
    // The folder of the skin archives, with its trailing backslash.
    static void SetResourcePath(const std::wstring& folder);
    static const std::wstring& GetResourcePath() { return resourcePath_; }
    // Loads the string table of the language code (the system's language
    // abbreviation when the code is empty) from the archive, or the
    // fallback language's when the archive has none for the code. False
    // when neither can be read; the table is then empty.
    static bool LoadMultiLanguageString(const std::wstring& zipFileName, const std::wstring& languageCode);
    // The text of the number; none when the table has no such number.
    static std::optional<std::wstring> GetMultiLanguageString(int id);
    static void AddMultiLanguageString(int id, const std::wstring& text);
    static void RemoveAllMultiLanguageString();
    // Offers a message to the skinned windows before it is dispatched: Tab
    // and Shift+Tab move the focus through the window's enabled, visible
    // controls in layout order (leaving out the caption's buttons), Enter
    // and Escape go to the default-key handler of the window they were
    // typed in. True when the message was taken.
    static bool TranslateMessage(const MSG* msg);
    // Dispatches the thread's messages until the quit message.
    static void MessageLoop();
    // Frees every archive and picture read; windows created afterwards
    // read the skin again.
    static void Term();
    // The archive of that name in the resource folder, read on first use;
    // null when it cannot be read.
    static std::shared_ptr<SkinArchive> GetArchive(const std::wstring& zipFileName);

private:
    void ApplyWindowAttributes(const SkinLayout& layout);
    void CreateFonts(const SkinLayout& layout);
    std::unique_ptr<CControlUI> CreateControl(const LayoutControl& description);
    void PaintWindow();
    void DrawItem(const DRAWITEMSTRUCT& item);
    // Paints the control into the DC, whose origin is the native window's
    // top-left corner at origin in the page.
    void ComposeControl(HDC dc, const RECT& area, POINT origin, CControlUI* control) const;
    CControlUI* ControlOf(HWND hwnd) const;
    bool IsTabStop(const CControlUI& control) const;
    // Tab typed in the native window from (a control's or the window's):
    // the next tab stop after the control, or the first (last) one.
    bool MoveFocus(HWND from, bool forward);
    void ShowKeyboardCues();

    HWND hwnd_ = nullptr;
    std::shared_ptr<SkinArchive> archive_;
    std::vector<std::unique_ptr<CControlUI>> controls_;
    std::map<int, HFONT> fonts_;
    HWND toolTip_ = nullptr;
    INotifyUI* notifier_ = nullptr;
    std::function<bool(WPARAM)> keyHandler_;
    SIZE size_ = {};
    RECT caption_ = {};
    RECT sizeBox_ = {};
    UIColor bkColor_ = 0xFFFFFFFF;
    UIColor borderColor_ = 0;
    UIColor focusColor_ = 0;
    std::wstring bkImage_;
    bool windowInitSent_ = false;
    bool nativesMade_ = false;
    CControlUI* focused_ = nullptr;
    bool keyboardCues_ = false;

    static HINSTANCE instance_;
    static std::wstring resourcePath_;
};

} // namespace DuiLib
