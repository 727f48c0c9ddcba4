#pragma once
// A top-level window owned by an object: creation, showing, centring,
// modal runs and closing. The object must outlive its window, or destroy
// it: the destructor of WindowImplBase destroys a window still open.
#include <windows.h>

namespace DuiLib {

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return hwnd_; }
    operator HWND() const { return hwnd_; }

    // Creates the window of the class GetWindowClassName (registered on
    // first use); null when creation fails. With windows never shown (see
    // SetNeverShow), WS_VISIBLE is dropped.
    HWND Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window and runs its own message loop until the window is
    // destroyed; the owner is disabled meanwhile. Returns the value given
    // to Close (0 when the window was closed otherwise); a quit message ends
    // the loop early and is posted again for the loop outside. -1 without a
    // window.
    UINT ShowModal();
    // Asks the window to close (WM_CLOSE), with the result for ShowModal.
    void Close(UINT result = IDOK);
    // Over the owner when it is shown, else in the middle of the screen.
    void CenterWindow();
    // The program's icon resource of that number, big and small.
    void SetIcon(UINT resourceId);

    // Silent runs: windows are created and run, but never shown.
    static void SetNeverShow(bool neverShow) { neverShow_ = neverShow; }
    static bool IsNeverShow() { return neverShow_; }

protected:
    virtual const wchar_t* GetWindowClassName() const = 0;
    // The class style the window class is registered with.
    virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Destroys the window without letting it call this object again.
    void DestroyDetached();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool RegisterWindowClass() const;

    HWND hwnd_ = nullptr;
    HWND modalOwner_ = nullptr;
    UINT modalResult_ = 0;
    static bool neverShow_;
};

} // namespace DuiLib
