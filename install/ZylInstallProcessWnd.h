#pragma once
// The progress page: it runs the installation, shows its progress (a bar,
// a status line and a percent line) over background pictures that change
// while the user waits, lets the user cancel (the close button and the
// close command both ask), and publishes the percentage in the registry.
// When the run has finished it opens the finish page, or ends the process
// with 2 when the run was cancelled and rolled back.
#include "install/ZylInstallPage.h"
#include "toolkit/CProgressUI.h"

#include <cstdint>
#include <string>

class ZylInstallProcessWnd : public ZylInstallPage {
public:
    void StartInstall();
    void OnProgressMessage(bool finished);

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylInstallProcess"; }
    std::wstring GetSkinFile() override { return L"ZylInstallProcess.xml"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void ConfirmCancel();
    // While the run works: a close (WM_CLOSE, the close command) asks the
    // user; one that cannot be asked (a silent run) and the question of the
    // session's end are refused; the session's end
    // waits for the running step and ends with ExitInterrupted. True when
    // the message was such a close; result is then the answer.
    bool HandleCloseWhileRunning(UINT message, WPARAM wParam, LRESULT& result);
    void OnTimer();
    void ShowNextPicture();
    void WriteProgressValue(DWORD percent);

    DuiLib::CControlUI* back = nullptr;
    DuiLib::CControlUI* labelInstallText = nullptr;
    DuiLib::CProgressUI* progress = nullptr;
    DuiLib::CControlUI* labelInstallPercent = nullptr;
    int pictureIndex = 0;
    bool progressWritePending = false;
    int pictureInterval = 3;
    int tickCount = 0;
    // From the start of the run until its end was reported.
    bool running = false;
};

// The percentage the bar shows for a position within a range: 0 for an
// empty range, at most 99 (100 comes with the end of the run).
int ProgressPercent(int position, int range);

// The registry key, below HKEY_CURRENT_USER, of the published percentages
// (a DWORD value per product GUID).
inline constexpr wchar_t kInstallProgressKey[] = L"Software\\VelmSoft\\VelmInstaller\\1.0\\Install\\Progress\\";
