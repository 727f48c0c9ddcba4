#include "toolkit/CWindowWnd.h"

#include "toolkit/CPaintManagerUI.h"

namespace DuiLib {

bool CWindowWnd::neverShow_ = false;

bool CWindowWnd::RegisterWindowClass() const
{
    WNDCLASSEXW existing = {sizeof existing};
    if (GetClassInfoExW(CPaintManagerUI::GetInstance(), GetWindowClassName(), &existing))
        return true;
    WNDCLASSEXW wc = {sizeof wc};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    return RegisterClassExW(&wc) != 0;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int cx, int cy)
{
    // One object has one window at a time: a second call gets null and leaves the first window
    // alone.
    if (hwnd_ || !RegisterWindowClass())
        return nullptr;
    if (neverShow_)
        style &= ~WS_VISIBLE;
    // The result is not needed: WindowProc has set hwnd_ during the call, and a window destroyed
    // while being created has cleared it again.
    CreateWindowExW(exStyle, GetWindowClassName(), title ? title : L"", style, x, y, cx, cy, parent, nullptr,
                    CPaintManagerUI::GetInstance(), this);
    return hwnd_;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus)
{
    if (!hwnd_ || (show && neverShow_))
        return;
    ::ShowWindow(hwnd_, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    if (!hwnd_)
        return static_cast<UINT>(-1);
    // A copy is needed because hwnd_ becomes null when the window goes, and the loop has to test
    // the old handle.
    HWND self = hwnd_;
    HWND owner = GetWindow(self, GW_OWNER);
    modalResult_ = 0;
    modalOwner_ = owner;
    ShowWindow(true, true);
    if (owner)
        EnableWindow(owner, FALSE);
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (IsWindow(self)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got < 0)
            break;
        // A message the paint manager takes for itself must not be dispatched as well.
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Covers the ends that bypass WM_CLOSE, such as a quit message; enabling twice does no harm.
    if (owner)
        EnableWindow(owner, TRUE);
    modalOwner_ = nullptr;
    // GetMessageW has removed the quit message, so without this the outer loop would run on.
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return modalResult_;
}

void CWindowWnd::Close(UINT result)
{
    // Posted, not sent: the caller returns before the window closes. The result travels in wParam,
    // where WindowProc picks it up.
    if (hwnd_)
        PostMessageW(hwnd_, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

void CWindowWnd::CenterWindow()
{
    if (!hwnd_)
        return;
    RECT window;
    GetWindowRect(hwnd_, &window);
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT area = monitor.rcWork;
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &area);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int x = (area.left + area.right - width) / 2;
    int y = (area.top + area.bottom - height) / 2;
    // Keep the window on the screen.
    const RECT& work = monitor.rcWork;
    // With a work area 1920 wide and an owner from 1500 to 1900, a window of 600 starts at 1400,
    // would end at 2000, and moves back to 1320. Left and top are checked last, so a window larger
    // than the area keeps its upper left corner visible.
    x = x + width > work.right ? work.right - width : x;
    y = y + height > work.bottom ? work.bottom - height : y;
    x = x < work.left ? work.left : x;
    y = y < work.top ? work.top : y;
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId)
{
    if (!hwnd_)
        return;
    HINSTANCE instance = CPaintManagerUI::GetInstance();
    // LR_SHARED leaves the icons to the system, so they must not be destroyed here.
    auto* big = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    auto* small = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (big)
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small)
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void CWindowWnd::DestroyDetached()
{
    HWND hwnd = hwnd_;
    if (!hwnd)
        return;
    // Cleared before DestroyWindow, whose messages then go to DefWindowProcW. In a destructor the
    // derived part of the object may already be gone.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    if (modalOwner_)
        EnableWindow(modalOwner_, TRUE);
    DestroyWindow(hwnd);
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE and have no object yet.
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_CLOSE) {
        self->modalResult_ = static_cast<UINT>(wParam);
        // The owner must be enabled before its modal window goes, or the
        // activation passes to another program.
        if (self->modalOwner_)
            EnableWindow(self->modalOwner_, TRUE);
    }
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    // The handler may refuse to close, and then the owner is disabled again. It may also have
    // destroyed the window or detached the object, so the handle and the stored pointer are tested
    // before self is touched.
    if (message == WM_CLOSE && IsWindow(hwnd) &&
        reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) == self && self->modalOwner_)
        EnableWindow(self->modalOwner_, FALSE);
    if (message == WM_NCDESTROY && reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) == self) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

} // namespace DuiLib
