#pragma once
// The uninstaller's main page ("ZylUninstallMain.xml"): the installed
// components as a tree with check boxes, the select-all box, and the
// uninstall button that starts the removal. Quiet runs start it at once,
// without showing the page.
#include "toolkit/CTreeViewUI.h"
#include "toolkit/TriStateTree.h"
#include "toolkit/WindowImplBase.h"

#include <memory>
#include <vector>

class IUninstallNode;

// An item of the tree and the component it shows.
class ZylUninstallNodeUI : public DuiLib::CTreeNodeUI {
public:
    ~ZylUninstallNodeUI() override = default;

    NodeCheckState checkState = NodeChecked;
    IUninstallNode* node = nullptr;
};

class ZylUninstallMainFrm : public DuiLib::WindowImplBase {
public:
    ZylUninstallMainFrm() = default;
    ~ZylUninstallMainFrm() override = default;

    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Everything in the tree is chosen, as far as the items show.
    bool AllItemsChecked() const { return tree.AllChecked(); }

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylUninstallMain"; }
    std::wstring GetSkinFile() override { return L"ZylUninstallMain.xml"; }
    std::wstring GetZIPFileName() const override;
    void InitWindow() override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void OnClick(DuiLib::TNotifyUI& msg);
    // The model's visible nodes as items, each under the item of its parent.
    void BuildComponentTree();
    bool OnNodeCheckClick(void* param);
    void OnSelectAllClick();
    // Shows an item's state and hands its checked flag to its component.
    void ShowItemState(int index);
    void StartUninstall();

    // Cleared while an item's click is handled, so that a select-all click
    // arriving meanwhile is swallowed.
    bool selectAllArmed = true;
    // In creation order; the tree view owns them, or unshownItems when the
    // layout has no tree. An item's index is its index in the tri-state
    // tree too.
    std::vector<ZylUninstallNodeUI*> items;
    std::vector<std::unique_ptr<ZylUninstallNodeUI>> unshownItems;
    TriStateTree tree{TriStateRule::Uninstall};
    DuiLib::CCheckBoxUI* optionSelAll = nullptr;
    DuiLib::CTreeViewUI* treeView = nullptr;
};
