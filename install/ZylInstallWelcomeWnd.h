#pragma once
// The welcome page: the components in a tree with three-state check boxes,
// the install folder (typed or browsed) with the space needed and free, the
// licence box and page, the shortcut box, and the start of the
// installation. Silent runs start the installation as the page is built.
#include "install/ZylInstallNodeUI.h"
#include "install/ZylInstallPage.h"
#include "toolkit/CButtonUI.h"
#include "toolkit/CEditUI.h"
#include "toolkit/COptionUI.h"
#include "toolkit/TriStateTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZylInstallWelcomeWnd : public ZylInstallPage {
public:
    ZylInstallWelcomeWnd() : states(TriStateRule::Install) {}

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylInstallWelcome"; }
    std::wstring GetSkinFile() override { return L"ZylInstallWelcome.xml"; }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void OnClick(DuiLib::TNotifyUI& msg);
    void ConfirmClose();
    void OnApplyAllClick();
    void OnShortcutClick();
    void OnChoosePath();
    bool OnPathNotify(void* param);
    void ShowLicence();
    void StartInstall();
    void BuildComponentTree();
    // Shows the item's state and gives its node the checked flag.
    void ShowNodeState(int treeIndex);
    bool OnNodeCheckClick(void* param);
    void OnSelectAllClick();
    void UpdateSelectAll();
    void UpdateSpaceLabels();
    // Says that the licence must be accepted, beside its box.
    void ShowLicenceRefusal();

    DuiLib::CButtonUI* buttonInstall = nullptr;
    DuiLib::CButtonUI* buttonChoosePath = nullptr;
    DuiLib::COptionUI* chkSelAll = nullptr;
    DuiLib::COptionUI* chkApplyAll = nullptr;
    DuiLib::COptionUI* chkShortCut = nullptr;
    DuiLib::CControlUI* labelNeedSpace = nullptr;
    DuiLib::CControlUI* labelFreeSpace = nullptr;
    DuiLib::CControlUI* labelLicenceHint = nullptr;
    DuiLib::CEditUI* editSavePath = nullptr;
    DuiLib::CTreeViewUI* treeComponent = nullptr;
    // The items in creation order, by their index in states; the tree
    // view owns them, or unshownItems when the layout has no tree.
    std::vector<ZylInstallNodeUI*> items;
    std::vector<std::unique_ptr<ZylInstallNodeUI>> unshownItems;
    TriStateTree states;
};

// An amount of bytes in the skin's format for megabytes, or from 1 GB on in
// its format for gigabytes (both take one number; a missing gigabyte
// format keeps megabytes).
std::wstring FormatSpace(const std::wstring& megabytes, const std::wstring& gigabytes, std::uint64_t bytes);
