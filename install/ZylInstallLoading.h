#pragma once
// The installer's first window: it runs the preparation (the packages'
// descriptions and the component tree) with a progress bar, then opens the
// welcome page. Its destruction ends the process.
#include "install/ZylInstallPage.h"
#include "toolkit/CProgressUI.h"

class ZylInstallLoading : public ZylInstallPage {
public:
    void StartPreparation();
    void OnProgressMessage(bool finished);

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylInstallLoading"; }
    std::wstring GetSkinFile() override { return L"ZylInstallLoading.xml"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    DuiLib::CProgressUI* progress = nullptr;
};
