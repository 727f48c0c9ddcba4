// Builds the window of TestPage.xml in test.zip of the folder given as the
// argument in a run whose windows are never shown, does with its controls
// what the pages of a silent run do (texts, boxes, the bar, tree items with
// their boxes, the focus, a modal run), and tells in its exit code what the
// process made besides the window: 0 nothing; 0x1 no window at all, 0x2 a
// child window, 0x4 the common controls library loaded, 0x8 the modal run
// did not end with the window's result.
#include "common/Handles.h"
#include "toolkit/CProgressUI.h"
#include "toolkit/CTreeViewUI.h"
#include "toolkit/TriStateTree.h"
#include "toolkit/WindowImplBase.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

using namespace DuiLib;

namespace {

constexpr UINT kCloseResult = 7;

class ProbeWindow : public WindowImplBase {
protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylNeverShownProbe"; }
    std::wstring GetSkinFile() override { return L"TestPage.xml"; }
    std::wstring GetZIPFileName() const override { return L"test.zip"; }
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM, BOOL& handled) override
    {
        if (message == WM_TIMER) {
            KillTimer(GetHWND(), wParam);
            Close(kCloseResult);
        }
        handled = FALSE;
        return 0;
    }
};

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

} // namespace

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (argc < 2)
        return 0xFF;
    CPaintManagerUI::SetResourcePath(argv.Get()[1]);
    CWindowWnd::SetNeverShow(true);
    int code = 0;
    {
        ProbeWindow window;
        HWND hwnd = window.Create(nullptr, L"Probe", WS_POPUP | WS_VISIBLE, 0);
        if (!hwnd)
            return 0x1;
        window.ShowWindow(true);
        CPaintManagerUI& manager = window.m_PaintManager;
        if (CControlUI* title = manager.FindControl(L"Title")) {
            title->SetText(L"Installing");
            title->SetToolTip(L"Installing");
        }
        if (auto* box = manager.FindControl<CCheckBoxUI>(L"Box"))
            box->SetCheck(true);
        if (CControlUI* path = manager.FindControl(L"Path")) {
            path->SetText(L"C:\\Tools");
            path->SetFocus();
        }
        if (auto* bar = manager.FindControl<CProgressUI>(L"Bar"))
            bar->SetValue(40);
        if (auto* tree = manager.FindControl<CTreeViewUI>(L"Tree")) {
            auto* top = new CTreeNodeUI();
            top->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeHalfChecked));
            auto* child = new CTreeNodeUI();
            child->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeChecked));
            top->Add(child);
            tree->Add(top);
        }
        // As the pages paint before their work.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        int children = 0;
        EnumChildWindows(hwnd, CountChild, reinterpret_cast<LPARAM>(&children));
        if (children)
            code |= 0x2;
        SetTimer(hwnd, 1, 50, nullptr);
        if (window.ShowModal() != kCloseResult)
            code |= 0x8;
    }
    if (GetModuleHandleW(L"comctl32.dll"))
        code |= 0x4;
    CPaintManagerUI::Term();
    return code;
}
