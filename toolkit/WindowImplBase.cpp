#include "toolkit/WindowImplBase.h"

#include "common/ZylInstallLog.h"

#include <windowsx.h>

namespace DuiLib {

WindowImplBase::~WindowImplBase()
{
    // The derived parts are already destroyed here, so a virtual call made from this destructor
    // reaches no override of a page class.
    if (GetHWND()) {
        m_PaintManager.RemoveWindowProperties();
        DestroyDetached();
    }
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    // handled stays TRUE as HandleMessage set it, so this answer is final and the later stages do
    // not see the message.
    return CaptionHitTest(lParam, {});
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    return 0;
}

int WindowImplBase::BorderWidth() const
{
    // The top byte of the colour switches the border: 0xFF102030 gives a width of 1, 0x00102030
    // gives 0.
    return (m_PaintManager.GetBorderColor() >> 24) != 0 ? 1 : 0;
}

LRESULT WindowImplBase::OnCreate()
{
    HWND hwnd = GetHWND();
    // The window draws its caption itself.
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    SetWindowLongW(hwnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_PaintManager.Init(hwnd);
    m_PaintManager.AddNotifier(this);
    m_PaintManager.SetDefaultKeyHandler([this](WPARAM key) { return ResponseDefaultKeyEvent(key) != 0; });
    if (!m_PaintManager.LoadLayout(GetZIPFileName(), GetSkinFile())) {
        GetInstallLog()->Error(L"window %ls cannot be built from %ls", GetWindowClassName(), GetSkinFile().c_str());
        // Returning -1 from WM_CREATE makes the system destroy the window and the creation call
        // fail. created_ is still false then, so OnDestroy is skipped.
        return -1;
    }
    const SIZE size = m_PaintManager.GetInitSize();
    const int border = BorderWidth();
    // SWP_FRAMECHANGED forces a new WM_NCCALCSIZE, without which the changed style would not take
    // effect on the frame.
    UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    if (size.cx <= 0 || size.cy <= 0)
        flags |= SWP_NOSIZE;
    // The layout gives the client size: 400 by 300 with a border becomes a window of 402 by 302,
    // and WM_NCCALCSIZE takes the pixel off each side again.
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx + 2 * border, size.cy + 2 * border, flags);
    // Set before InitWindow, so a window destroyed from within InitWindow still gets its
    // OnDestroy.
    created_ = true;
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = GetHWND();
    BOOL handled = TRUE;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_SHOWWINDOW:
        // The controls' windows are there for the first paint.
        if (wParam)
            m_PaintManager.CreateNativeWindows();
        handled = FALSE;
        break;
    case WM_CLOSE:
        result = OnClose(message, wParam, lParam, handled);
        break;
    case WM_DESTROY:
        // A window whose layout could not be built never started its work.
        if (created_)
            result = OnDestroy(message, wParam, lParam, handled);
        else
            handled = FALSE;
        break;
    case WM_ACTIVATE:
        // As a dialog does: the control that had the focus takes it again.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && m_PaintManager.RestoreFocus())
            return 0;
        handled = FALSE;
        break;
    case WM_NCACTIVATE:
        // No caption to draw as active or inactive.
        return IsIconic(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam) : TRUE;
    case WM_NCCALCSIZE: {
        const int border = BorderWidth();
        RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                              : reinterpret_cast<RECT*>(lParam);
        InflateRect(client, -border, -border);
        return 0;
    }
    case WM_NCPAINT: {
        if (BorderWidth()) {
            HDC dc = GetWindowDC(hwnd);
            RECT frame;
            GetWindowRect(hwnd, &frame);
            OffsetRect(&frame, -frame.left, -frame.top);
            const UIColor color = m_PaintManager.GetBorderColor();
            HBRUSH brush = CreateSolidBrush(RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
            FrameRect(dc, &frame, brush);
            DeleteObject(brush);
            ReleaseDC(hwnd, dc);
        }
        return 0;
    }
    case WM_NCHITTEST:
        result = OnNcHitTest(message, wParam, lParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = OnSysCommand(message, wParam, lParam, handled);
        break;
    case WM_NCDESTROY:
        m_PaintManager.RemoveWindowProperties();
        m_PaintManager.ReleaseControls();
        created_ = false;
        handled = FALSE;
        break;
    default:
        handled = FALSE;
        break;
    }
    if (handled)
        return result;
    handled = FALSE;
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    if (m_PaintManager.MessageHandler(message, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::CaptionHitTest(LPARAM lParam, std::initializer_list<const wchar_t*> clickableClasses) const
{
    HWND hwnd = GetHWND();
    // These macros keep the sign; coordinates are negative on a monitor left of or above the
    // primary one.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &point);
    RECT client;
    GetClientRect(hwnd, &client);
    if (!IsZoomed(hwnd)) {
        const RECT box = m_PaintManager.GetSizeBox();
        // Corners are tested before plain edges, and the size box before the caption, so the top
        // edge resizes even where the caption covers it. With a box of 4 on each side, (2,2)
        // answers HTTOPLEFT, (50,2) HTTOP and (2,50) HTLEFT.
        if (point.y < client.top + box.top) {
            if (point.x < client.left + box.left)
                return HTTOPLEFT;
            if (point.x > client.right - box.right)
                return HTTOPRIGHT;
            return HTTOP;
        }
        if (point.y > client.bottom - box.bottom) {
            if (point.x < client.left + box.left)
                return HTBOTTOMLEFT;
            if (point.x > client.right - box.right)
                return HTBOTTOMRIGHT;
            return HTBOTTOM;
        }
        if (point.x < client.left + box.left)
            return HTLEFT;
        if (point.x > client.right - box.right)
            return HTRIGHT;
    }
    const RECT caption = m_PaintManager.GetCaptionRect();
    // The caption's left and right are distances from the client's edges, its top and bottom plain
    // y positions. Left 0, top 0, right 30, bottom 40 in a client 400 wide covers x 0 to 369 and y
    // 0 to 39.
    if (point.x < client.left + caption.left || point.x >= client.right - caption.right || point.y < caption.top ||
        point.y >= caption.bottom)
        return HTCLIENT;
    CControlUI* control = m_PaintManager.FindControl(point);
    if (!control)
        return HTCLIENT;
    for (const wchar_t* name : clickableClasses) {
        if (wcscmp(control->GetClass(), name) == 0)
            return HTCLIENT;
    }
    return HTCAPTION;
}

void WindowImplBase::PaintNow()
{
    RedrawWindow(GetHWND(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

} // namespace DuiLib
