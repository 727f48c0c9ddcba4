#pragma once
// The uninstaller's progress page ("ZylUninstallProcess.xml"): it runs the
// removal once it is first drawn (quiet runs: as it is created), shows the
// component being removed and the share done, changes its background
// picture every three seconds, and opens the finish page when the removal
// has finished. Its destruction ends the process; the close command is
// ignored while the removal runs.
#include "toolkit/CProgressUI.h"
#include "toolkit/WindowImplBase.h"

class ZylUninstallProcess : public DuiLib::WindowImplBase {
public:
    ZylUninstallProcess() = default;
    ~ZylUninstallProcess() override = default;

    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylUninstallProcess"; }
    std::wstring GetSkinFile() override { return L"ZylUninstallProcess.xml"; }
    std::wstring GetZIPFileName() const override;
    void InitWindow() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    // Runs the whole removal, once: the page's first paint and a quiet
    // run's creation both ask for it, and the forced paint inside it would
    // ask again.
    void StartUninstall();
    void OnProgressMessage(LPARAM finished);
    void OnTimer();
    void ShowPicture(const std::wstring& picture);

    DuiLib::CControlUI* back = nullptr;
    DuiLib::CProgressUI* progress = nullptr;
    DuiLib::CControlUI* labelText = nullptr;
    DuiLib::CControlUI* labelPercent = nullptr;
    std::size_t pictureIndex = 0;
    bool started = false;
};
