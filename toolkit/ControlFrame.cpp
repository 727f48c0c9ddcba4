#include "toolkit/ControlFrame.h"

#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CommonControls.h"

namespace DuiLib {

namespace {

constexpr wchar_t kFrameClass[] = L"ZylControlFrame";

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A control notifies its direct parent, which is the frame. The answer must be returned
    // unchanged, since it carries things such as the brush for a colour message or the custom draw
    // flags.
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
        // The page's paint manager knows the control behind the native window.
        return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    // Claims the background as erased; Paint fills it, which avoids a flash of another colour.
    case WM_ERASEBKGND:
        return 1;
    // Lets the mouse through to the window below wherever the frame itself is hit, on its border
    // or padding.
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool RegisterFrameClass()
{
    // Runs once, on the first call; a failure is remembered as well.
    static const ATOM registered = [] {
        WNDCLASSEXW wc = {sizeof wc};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = CPaintManagerUI::GetInstance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kFrameClass;
        return RegisterClassExW(&wc);
    }();
    return registered != 0;
}

} // namespace

void CFramedControlUI::CreateNative(HWND parent)
{
    comctl::Load();
    if (!RegisterFrameClass())
        return;
    frame_ = CreateWindowExW(0, kFrameClass, L"",
                             WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible_ ? WS_VISIBLE : 0), pos_.left,
                             pos_.top, pos_.right - pos_.left, pos_.bottom - pos_.top, parent, nullptr,
                             CPaintManagerUI::GetInstance(), nullptr);
    if (!frame_)
        return;
    Hook(frame_, false);
    Hook(CreateInner(frame_, InnerRect()), true);
    if (hwnd_ && !enabled_)
        EnableWindow(hwnd_, FALSE);
}

void CFramedControlUI::DetachNative()
{
    frame_ = nullptr;
    CControlUI::DetachNative();
}

RECT CFramedControlUI::InnerRect() const
{
    // Leaves one pixel on each side for the border: a control of 200 by 30 gives {1, 1, 199, 29}.
    return RECT{1, 1, pos_.right - pos_.left - 1, pos_.bottom - pos_.top - 1};
}

void CFramedControlUI::SetVisible(bool visible)
{
    visible_ = visible;
    if (frame_)
        ShowWindow(frame_, visible ? SW_SHOWNA : SW_HIDE);
}

void CFramedControlUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    if (frame_)
        InvalidateRect(frame_, nullptr, FALSE);
}

void CFramedControlUI::SetPos(const RECT& pos)
{
    // Stored first because InnerRect computes from pos_. Without a frame that is all, and
    // CreateNative uses the position later.
    pos_ = pos;
    if (!frame_)
        return;
    MoveWindow(frame_, pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, TRUE);
    const RECT inner = InnerRect();
    if (hwnd_)
        MoveWindow(hwnd_, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, TRUE);
}

void CFramedControlUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"disabledbkcolor")
        disabledBkColor_ = ParseColor(value);
    else
        CControlUI::SetAttribute(name, value);
}

LRESULT CFramedControlUI::OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    if (hwnd == frame_ && message == WM_PAINT && manager_) {
        manager_->PaintNativeWindow(hwnd, this);
        handled = true;
        return 0;
    }
    if (hwnd == hwnd_) {
        TrackFocus(hwnd, message);
        if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && frame_)
            InvalidateRect(frame_, nullptr, FALSE);
    }
    return 0;
}

void CFramedControlUI::Paint(HDC dc)
{
    const UIColor bk = !enabled_ && HasColor(disabledBkColor_) ? disabledBkColor_ : bkColor_;
    if (HasColor(bk)) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(bk));
        FillRect(dc, &pos_, brush);
        DeleteObject(brush);
    }
    const UIColor focus = FocusColor();
    const UIColor border = HasColor(focus) ? focus : borderColor_;
    if (HasColor(border)) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(border));
        FrameRect(dc, &pos_, brush);
        DeleteObject(brush);
    }
}

} // namespace DuiLib
