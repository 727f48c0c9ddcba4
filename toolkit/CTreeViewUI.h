#pragma once
// The tree of components: the system's tree view inside a frame, without
// check boxes of its own. Each item shows the picture that its
// "checkboxattr" names (normalimage, width, height) as its box, so the page
// alone decides what a box shows: a press on the box, or the space key on
// the selected item, sends "click" from the item's check box
// (GetCheckBox; its parent is the item) and changes nothing by itself.
//
// Items are made by the page (new CTreeNodeUI or a class derived from it),
// placed under an item with CTreeNodeUI::Add or at the top with
// CTreeViewUI::Add, in any order; the tree owns every item added to it and
// all items below them, and shows each item expanded.
#include "toolkit/COptionUI.h"
#include "toolkit/ControlFrame.h"

#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

namespace DuiLib {

class CTreeViewUI;

class CTreeNodeUI : public CControlUI {
public:
    CTreeNodeUI();
    ~CTreeNodeUI() override;
    const wchar_t* GetClass() const override { return L"TreeNode"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    // Takes ownership of the child and places it after the others.
    void Add(CTreeNodeUI* child);
    CTreeNodeUI* GetParentNode() const { return parentNode_; }
    int GetCountChild() const { return static_cast<int>(children_.size()); }
    CTreeNodeUI* GetChildNode(int index) const;
    // The tree the item is shown in; null until it or its top item is added.
    CTreeViewUI* GetTreeView() const { return treeView_; }
    CCheckBoxUI* GetCheckBox() { return &checkBox_; }

    std::wstring GetItemText() const { return text_; }
    void SetItemText(const std::wstring& text);
    // The item's text colours (normal, and under the mouse); none: the
    // tree's.
    void SetItemTextColor(UIColor color);
    void SetItemHotTextColor(UIColor color);
    UIColor GetItemTextColor() const { return textColor_; }
    UIColor GetItemHotTextColor() const { return hotTextColor_; }
    void SetFont(int id) override;

    // Used by the tree.
    HTREEITEM GetNativeItem() const { return item_; }
    void Show(CTreeViewUI* tree, HTREEITEM parent);
    // The tree's window is gone, and with it the native items.
    void ForgetNativeItems();

private:
    void ApplyStateImage();

    CTreeViewUI* treeView_ = nullptr;
    CTreeNodeUI* parentNode_ = nullptr;
    std::vector<std::unique_ptr<CTreeNodeUI>> children_;
    CCheckBoxUI checkBox_;
    HTREEITEM item_ = nullptr;
    // The index of the item's box picture among the tree's state pictures.
    int stateImage_ = 0;
    UIColor hotTextColor_ = 0;
};

class CTreeViewUI : public CFramedControlUI {
public:
    CTreeViewUI();
    ~CTreeViewUI() override;
    const wchar_t* GetClass() const override { return L"TreeView"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    LRESULT OnNotifyMessage(NMHDR* header, bool& handled) override;
    LRESULT OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // The items added so far go into the new tree window, with their boxes.
    void CreateNative(HWND parent) override;
    void DetachNative() override;

    // Takes ownership of the item and shows it, with its children, at the
    // top after the others.
    void Add(CTreeNodeUI* node);
    // Every item in list order: each item followed by its children.
    int GetCount() const;
    CTreeNodeUI* GetItemAt(int index) const;
    UIColor GetItemTextColor() const { return itemTextColor_; }
    UIColor GetHotItemTextColor() const { return itemHotTextColor_; }

    // Used by the items: the state picture of a box description, given its
    // place on first use; the picture itself is drawn into the tree's list
    // only once the tree has a window.
    int StateImageIndex(const std::wstring& image, int width, int height);

protected:
    HWND CreateInner(HWND frame, const RECT& rc) override;

private:
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW& draw);
    // In place of the tree's own expand button of an item with children.
    void DrawFolderArrow(HDC dc, HTREEITEM item, bool hot, bool selected);
    void ClickBox(HTREEITEM item);
    void AppendInOrder(CTreeNodeUI* node, std::vector<CTreeNodeUI*>& out) const;

    struct StatePicture {
        std::wstring image;
        int width;
        int height;
    };
    // Draws the picture into the tree's list (made with the first), at the
    // next place.
    void AddStatePicture(const StatePicture& picture);

    std::vector<std::unique_ptr<CTreeNodeUI>> nodes_;
    HIMAGELIST stateImages_ = nullptr;
    // In the order of their places, from 1 (0 means "none").
    std::vector<StatePicture> statePictures_;
    std::map<std::wstring, int> stateIndexes_;
    UIColor itemTextColor_ = 0xFF333333;
    UIColor itemHotTextColor_ = 0xFF2F6FEB;
    UIColor selectedBkColor_ = 0xFFEAF1FE;
    int itemHeight_ = 26;
};

} // namespace DuiLib
