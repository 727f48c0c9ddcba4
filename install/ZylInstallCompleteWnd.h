#pragma once
// The finish page: it offers to start the installed product's main program
// and, whichever way the user leaves it, runs the finishing steps once (the
// uninstaller, its registry entry and shortcut, the program after
// installing, the reboot question). Silent runs finish as it is built.
#include "install/ZylInstallPage.h"
#include "toolkit/CButtonUI.h"

class ZylInstallCompleteWnd : public ZylInstallPage {
protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylInstallComplete"; }
    std::wstring GetSkinFile() override { return L"ZylInstallComplete.xml"; }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    // Starts the main program, then finishes.
    void FinishInstall();
    // The finishing steps and the close of the page; every way out after
    // the first (Enter while the reboot question is up) does nothing.
    void Finish();

    DuiLib::CButtonUI* buttonFinishInstall = nullptr;
    bool finishing = false;
};
