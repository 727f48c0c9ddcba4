#pragma once
// The uninstaller's finish page ("ZylUninstallComplete.xml"): closing it
// returns to the progress page, which ends the process. Quiet runs close
// it at once, unseen.
#include "toolkit/WindowImplBase.h"

class ZylUninstallComplete : public DuiLib::WindowImplBase {
public:
    ZylUninstallComplete() = default;
    ~ZylUninstallComplete() override = default;

    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylUninstallComplete"; }
    std::wstring GetSkinFile() override { return L"ZylUninstallComplete.xml"; }
    std::wstring GetZIPFileName() const override;
    void InitWindow() override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
};
