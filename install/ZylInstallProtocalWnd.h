#pragma once
// The licence page: the product's RTF licence, read-only, over the welcome
// page. It only shows the text; accepting it is the welcome page's box.
#include "common/Handles.h"
#include "install/ZylInstallPage.h"
#include "toolkit/CRichEditUI.h"

class ZylInstallProtocalWnd : public ZylInstallPage {
public:
    // Creates the page as a captioned popup owned by the welcome page; the
    // licence is read as the page is built.
    void CreateLicencePage(HWND owner);

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylInstallProtocal"; }
    // A popup over the welcome page: the system draws its shadow.
    UINT GetClassStyle() const override { return CS_DBLCLKS | CS_DROPSHADOW; }
    std::wstring GetSkinFile() override { return L"ZylInstallProtocal.xml"; }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void LoadLicenceText();

    DuiLib::CRichEditUI* richEditContent = nullptr;
    // Open while the page is shown.
    UniqueHandle licenceFile;
};

// The licence file: the configured "License" in the resource folder (the
// extracted payload, else the program's folder).
std::wstring GetLicenceFilePath();
