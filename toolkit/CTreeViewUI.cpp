/*
 * Shows a tree of nodes in the system's tree view, with check boxes, folder arrows and colours
 * from the skin. The nodes hold the lasting state, and native items exist only while the tree's
 * window does: Show joins a node to the tree and inserts its item if there is a window, and
 * CreateNative shows every node again once the window is made. Each item carries its node's
 * pointer, by which custom drawing and clicks find the node. Check boxes are pictures in a state
 * image list whose indexes are given out before the list exists, so the pictures must be added in
 * that same order. A click on a box, or the space bar, is reported as a click of the node's check
 * box control.
 */
#include "toolkit/CTreeViewUI.h"

#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CommonControls.h"
#include "toolkit/SkinImage.h"

#include <cwchar>

namespace DuiLib {

CTreeNodeUI::CTreeNodeUI()
{
    // A negative font id makes OnCustomDraw use the tree's font.
    font_ = -1;
    textColor_ = 0;
    checkBox_.SetParent(this);
}

CTreeNodeUI::~CTreeNodeUI() = default;

void CTreeNodeUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"checkboxattr") {
        const LayoutAttributes box = ParseAttributeList(value);
        checkBox_.SetAttribute(L"normalimage", FindAttribute(box, L"normalimage"));
        // The box is never placed on the page; its position only carries the picture's size. A
        // width of 16 and a height of 14 become "0,0,16,14", from which ApplyStateImage takes 16
        // by 14.
        checkBox_.SetAttribute(L"pos", L"0,0," + FindAttribute(box, L"width") + L"," + FindAttribute(box, L"height"));
        ApplyStateImage();
    } else if (name == L"folderattr") {
        // Items with children show the tree's folder arrows (treeview_a.png
        // open, treeview_b.png closed) and start expanded.
    } else if (name == L"itemtextcolor") {
        SetItemTextColor(ParseColor(value));
    } else if (name == L"itemhottextcolor") {
        SetItemHotTextColor(ParseColor(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// Takes ownership of the child, so the caller must neither delete it nor add it to a second
// parent. A node that is not yet in a tree just stores it, and the child is shown when Show
// reaches this node.
void CTreeNodeUI::Add(CTreeNodeUI* child)
{
    if (!child || child == this)
        return;
    child->parentNode_ = this;
    children_.emplace_back(child);
    // Without the tree's window the child joins the tree now and its native
    // item comes with the window.
    if (treeView_ && (item_ || !treeView_->GetHWND())) {
        child->Show(treeView_, item_);
        // An item without children cannot be expanded, so this waits until the child has been
        // inserted.
        if (item_)
            TreeView_Expand(treeView_->GetHWND(), item_, TVE_EXPAND);
    }
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const
{
    return index >= 0 && index < GetCountChild() ? children_[index].get() : nullptr;
}

// The text is stored even without a native item, since Show inserts the item with it later.
void CTreeNodeUI::SetItemText(const std::wstring& text)
{
    text_ = text;
    if (treeView_ && item_ && treeView_->GetHWND()) {
        TVITEMW item = {};
        item.mask = TVIF_TEXT;
        item.hItem = item_;
        item.pszText = const_cast<wchar_t*>(text_.c_str());
        TreeView_SetItem(treeView_->GetHWND(), &item);
    }
}

void CTreeNodeUI::SetItemTextColor(UIColor color)
{
    textColor_ = color;
    if (treeView_ && treeView_->GetHWND())
        InvalidateRect(treeView_->GetHWND(), nullptr, FALSE);
}

void CTreeNodeUI::SetItemHotTextColor(UIColor color)
{
    hotTextColor_ = color;
}

void CTreeNodeUI::SetFont(int id)
{
    font_ = id;
    if (treeView_ && treeView_->GetHWND())
        InvalidateRect(treeView_->GetHWND(), nullptr, FALSE);
}

// May run twice for a node: first when it joins a tree without a window, which sets the tree and
// the manager but makes no item, then from CreateNative, which inserts the item. The children
// follow their parent because they need its handle.
void CTreeNodeUI::Show(CTreeViewUI* tree, HTREEITEM parent)
{
    treeView_ = tree;
    manager_ = tree->GetManager();
    checkBox_.Attach(manager_);
    // Needs treeView_, set above, and must come before the insertion, which uses the index it
    // stores in stateImage_.
    ApplyStateImage();
    if (HWND hwnd = tree->GetHWND()) {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = const_cast<wchar_t*>(text_.c_str());
        // The item holds a plain pointer, so the node has to outlive its native item.
        insert.item.lParam = reinterpret_cast<LPARAM>(this);
        insert.item.state = INDEXTOSTATEIMAGEMASK(stateImage_);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        item_ = TreeView_InsertItem(hwnd, &insert);
    }
    for (const auto& child : children_) {
        child->Show(tree, item_);
    }
    if (item_ && !children_.empty())
        TreeView_Expand(tree->GetHWND(), item_, TVE_EXPAND);
}

// Clears the handles of the whole branch when the window goes, as they mean nothing to a window
// made later. With item_ null the setters touch only the node's fields.
void CTreeNodeUI::ForgetNativeItems()
{
    item_ = nullptr;
    for (const auto& child : children_)
        child->ForgetNativeItems();
}

// Turns the check box's picture and size into an index of the tree's state pictures. Does nothing
// before the node has a tree or the box a picture, so both SetAttribute and Show call it, and
// whichever comes last takes effect.
void CTreeNodeUI::ApplyStateImage()
{
    const std::wstring& image = checkBox_.GetNormalImage();
    if (!treeView_ || image.empty())
        return;
    const RECT& size = checkBox_.GetPos();
    stateImage_ = treeView_->StateImageIndex(image, size.right - size.left, size.bottom - size.top);
    // The state image index is kept in bits 12 to 15 of the item's state: index 2 becomes 0x2000.
    // The mask leaves the other bits, such as expanded and selected, alone.
    if (item_ && treeView_->GetHWND())
        TreeView_SetItemState(treeView_->GetHWND(), item_, INDEXTOSTATEIMAGEMASK(stateImage_), TVIS_STATEIMAGEMASK);
}

CTreeViewUI::CTreeViewUI()
{
    bkColor_ = 0xFFFFFFFF;
}

CTreeViewUI::~CTreeViewUI()
{
    nodes_.clear();
    // A tree view does not destroy the state image list it was given, so its owner does.
    if (stateImages_)
        comctl::ImageListDestroy(stateImages_);
}

void CTreeViewUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"itemtextcolor")
        itemTextColor_ = ParseColor(value);
    else if (name == L"itemhottextcolor")
        itemHotTextColor_ = ParseColor(value);
    else if (name == L"itemheight")
        itemHeight_ = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
    else
        CFramedControlUI::SetAttribute(name, value);
}

HWND CTreeViewUI::CreateInner(HWND frame, const RECT& rc)
{
    // TVS_TRACKSELECT makes the tree report the hot item, which OnCustomDraw needs for the hot
    // colours. The button styles reserve the indent that DrawFolderArrow paints over.
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT |
                                    TVS_FULLROWSELECT | TVS_TRACKSELECT | TVS_SHOWSELALWAYS | TVS_NOHSCROLL,
                                rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, frame, nullptr,
                                CPaintManagerUI::GetInstance(), nullptr);
    if (!tree)
        return nullptr;
    TreeView_SetBkColor(tree, ToColorRef(bkColor_));
    TreeView_SetTextColor(tree, ToColorRef(itemTextColor_));
    // Zero or less leaves the height the system chose.
    if (itemHeight_ > 0)
        TreeView_SetItemHeight(tree, itemHeight_);
    return tree;
}

void CTreeViewUI::CreateNative(HWND parent)
{
    CFramedControlUI::CreateNative(parent);
    if (!hwnd_)
        return;
    // Adds the pictures requested before there was a window, in the order they were requested, so
    // that each lands at the index its nodes already hold. The items come after them.
    for (const StatePicture& picture : statePictures_)
        AddStatePicture(picture);
    for (const auto& top : nodes_)
        top->Show(this, TVI_ROOT);
}

void CTreeViewUI::DetachNative()
{
    for (const auto& top : nodes_)
        top->ForgetNativeItems();
    CFramedControlUI::DetachNative();
}

// Takes ownership of the node. Without a window, Show only joins it to the tree.
void CTreeViewUI::Add(CTreeNodeUI* node)
{
    if (!node)
        return;
    nodes_.emplace_back(node);
    node->Show(this, TVI_ROOT);
}

// Lists a node before its children, and a branch before the next sibling, whether expanded or not.
// With A holding A1 and A2, followed by B, the order is A, A1, A2, B: GetCount gives 4 and
// GetItemAt(3) gives B.
void CTreeViewUI::AppendInOrder(CTreeNodeUI* node, std::vector<CTreeNodeUI*>& out) const
{
    out.push_back(node);
    for (int i = 0; i < node->GetCountChild(); ++i)
        AppendInOrder(node->GetChildNode(i), out);
}

int CTreeViewUI::GetCount() const
{
    std::vector<CTreeNodeUI*> all;
    for (const auto& top : nodes_)
        AppendInOrder(top.get(), all);
    return static_cast<int>(all.size());
}

CTreeNodeUI* CTreeViewUI::GetItemAt(int index) const
{
    std::vector<CTreeNodeUI*> all;
    for (const auto& top : nodes_)
        AppendInOrder(top.get(), all);
    return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : nullptr;
}

// Gives each combination of picture and size one index, so nodes with the same box share an entry.
// The index is valid at once, even if the picture is added to the native list only later.
int CTreeViewUI::StateImageIndex(const std::wstring& image, int width, int height)
{
    const std::wstring key = image + L"|" + std::to_wstring(width) + L"x" + std::to_wstring(height);
    const auto known = stateIndexes_.find(key);
    if (known != stateIndexes_.end())
        return known->second;
    // Zero means no state picture. Nothing is recorded, so a later call with a manager and a real
    // size can still get an index.
    if (!manager_ || width <= 0 || height <= 0)
        return 0;
    statePictures_.push_back({image, width, height});
    // Taken after the push, so the first picture gets 1 and the second 2; place 0 belongs to the
    // blank one.
    const int index = static_cast<int>(statePictures_.size());
    stateIndexes_[key] = index;
    if (hwnd_)
        AddStatePicture(statePictures_.back());
    return index;
}

// Appends one picture to the native list, making the list on first use with that picture's size.
// Exactly one entry must be added per picture, since the indexes were counted beforehand.
void CTreeViewUI::AddStatePicture(const StatePicture& picture)
{
    if (!stateImages_) {
        stateImages_ = comctl::ImageListCreate(picture.width, picture.height, ILC_COLOR32, 4, 4);
        if (!stateImages_)
            return;
        // State picture 0 means "none": keep that place empty.
        HBITMAP blank = CreateTransparentBitmap(picture.width, picture.height);
        comctl::ImageListAdd(stateImages_, blank, nullptr);
        // The image list keeps its own copy, so the bitmap can be freed at once.
        DeleteObject(blank);
        TreeView_SetImageList(hwnd_, stateImages_, TVSIL_STATE);
    }
    const ImageDescription description = ImageDescription::Parse(picture.image);
    const SkinBitmap* bitmap = manager_->GetImage(description.file);
    HBITMAP rendered = bitmap ? RenderSkinImage(*bitmap, description, picture.width, picture.height) : nullptr;
    // A picture that cannot be read keeps its place, empty.
    if (!rendered)
        rendered = CreateTransparentBitmap(picture.width, picture.height);
    comctl::ImageListAdd(stateImages_, rendered, nullptr);
    DeleteObject(rendered);
}

LRESULT CTreeViewUI::OnNotifyMessage(NMHDR* header, bool& handled)
{
    handled = false;
    if (header->hwndFrom != hwnd_)
        return 0;
    switch (header->code) {
    case NM_CUSTOMDRAW:
        handled = true;
        return OnCustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(header));
    case NM_CLICK: {
        const DWORD at = GetMessagePos();
        TVHITTESTINFO hit = {};
        // The position is two signed 16-bit numbers. On a monitor left of the main one x is
        // negative: 0xFFF6 has to become -10, not 65526.
        hit.pt = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        ScreenToClient(hwnd_, &hit.pt);
        if (TreeView_HitTest(hwnd_, &hit) && (hit.flags & TVHT_ONITEMSTATEICON)) {
            ClickBox(hit.hItem);
            handled = true;
            // A nonzero result keeps the tree from handling the click itself.
            return TRUE;
        }
        return 0;
    }
    case TVN_KEYDOWN:
        if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_SPACE) {
            // The selection may be null in an empty tree; ClickBox ignores that.
            ClickBox(TreeView_GetSelection(hwnd_));
            handled = true;
            // Keeps the tree from searching for an item starting with a blank.
            return TRUE;
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT CTreeViewUI::OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    // Reached from the keyboard, the tree shows where its arrows start.
    if (hwnd == hwnd_ && message == WM_SETFOCUS && !TreeView_GetSelection(hwnd_))
        TreeView_SelectItem(hwnd_, TreeView_GetRoot(hwnd_));
    return CFramedControlUI::OnNativeMessage(hwnd, message, wParam, lParam, handled);
}

// Reports the click with the node's check box as the sender. The box's picture is not changed
// here.
void CTreeViewUI::ClickBox(HTREEITEM item)
{
    if (!item || !manager_)
        return;
    TVITEMW data = {};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    if (!TreeView_GetItem(hwnd_, &data) || !data.lParam)
        return;
    auto* node = reinterpret_cast<CTreeNodeUI*>(data.lParam);
    manager_->SendNotify(node->GetCheckBox(), L"click");
}

// Covers the tree's own expand button with the row's background and draws the skin's arrow over
// it. The state image list is needed for the width of the box between the button and the text.
void CTreeViewUI::DrawFolderArrow(HDC dc, HTREEITEM item, bool hot, bool selected)
{
    if (!manager_ || !stateImages_)
        return;
    RECT text;
    if (!TreeView_GetItemRect(hwnd_, item, &text, TRUE))
        return;
    int stateWidth = 0;
    int stateHeight = 0;
    comctl::ImageListGetIconSize(stateImages_, &stateWidth, &stateHeight);
    const int indent = TreeView_GetIndent(hwnd_);
    // The tree's own button sits in the indent before the item's box.
    RECT cell = {text.left - stateWidth - indent, text.top, text.left - stateWidth, text.bottom};
    HBRUSH brush = CreateSolidBrush(ToColorRef(selected ? selectedBkColor_ : bkColor_));
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
    const bool expanded = (TreeView_GetItemState(hwnd_, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    const SkinBitmap* arrow = manager_->GetImage(expanded ? L"treeview_a.png" : L"treeview_b.png");
    if (!arrow)
        return;
    ImageDescription half;
    half.hasSource = true;
    // The arrow picture holds two 16 by 16 states side by side: normal on the left, hot on the
    // right.
    half.source = hot ? RECT{16, 0, 32, 16} : RECT{0, 0, 16, 16};
    const int x = (cell.left + cell.right - 16) / 2;
    const int y = (cell.top + cell.bottom - 16) / 2;
    DrawSkinImage(dc, RECT{x, y, x + 16, y + 16}, *arrow, half);
}

// Works in three stages, each asked for by the result of the one before: the tree's prepaint
// requests a call per item, the item's prepaint sets colours and font and requests a postpaint,
// and the postpaint draws the arrow over what the tree has drawn.
LRESULT CTreeViewUI::OnCustomDraw(NMTVCUSTOMDRAW& draw)
{
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        const auto* node = reinterpret_cast<const CTreeNodeUI*>(draw.nmcd.lItemlParam);
        const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
        RECT text;
        // The tree's dotted box around the focused item is drawn inverted:
        // drawn once more it is gone; the frame shows the focus.
        if ((draw.nmcd.uItemState & CDIS_FOCUS) && GetFocus() == hwnd_ && TreeView_GetItemRect(hwnd_, item, &text, TRUE))
            DrawFocusRect(draw.nmcd.hdc, &text);
        if (node && node->GetCountChild() > 0)
            DrawFolderArrow(draw.nmcd.hdc, item,
                            (draw.nmcd.uItemState & CDIS_HOT) != 0, (draw.nmcd.uItemState & CDIS_SELECTED) != 0);
        return CDRF_DODEFAULT;
    }
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT || !draw.nmcd.lItemlParam)
        return CDRF_DODEFAULT;
    const auto* node = reinterpret_cast<const CTreeNodeUI*>(draw.nmcd.lItemlParam);
    const bool hot = (draw.nmcd.uItemState & CDIS_HOT) != 0;
    const bool selected = (draw.nmcd.uItemState & CDIS_SELECTED) != 0;
    // The node's own colour goes before the tree's. The hot colour replaces either, also on a
    // selected item, as selection changes only the background.
    UIColor color = HasColor(node->GetItemTextColor()) ? node->GetItemTextColor() : itemTextColor_;
    if (hot)
        color = HasColor(node->GetItemHotTextColor()) ? node->GetItemHotTextColor() : itemHotTextColor_;
    draw.clrText = ToColorRef(color);
    draw.clrTextBk = ToColorRef(selected ? selectedBkColor_ : bkColor_);
    if (manager_)
        SelectObject(draw.nmcd.hdc, manager_->GetFont(node->GetFont() >= 0 ? node->GetFont() : font_));
    // CDRF_NEWFONT tells the tree that another font was selected into the DC; CDRF_NOTIFYPOSTPAINT
    // brings the call that draws the arrow.
    return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
}

} // namespace DuiLib
