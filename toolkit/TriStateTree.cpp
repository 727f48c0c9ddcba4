/*
 * Keeps the check states of a tree in a flat vector whose items refer to each other by index. A
 * change goes down the subtree by recursion with the ancestor pass off, then, if asked, climbs
 * once from the changed item to the top level. Set writes state and flag together and reports to
 * onChange. Indexes are not checked, so callers must pass existing ones.
 */
#include "toolkit/TriStateTree.h"

const wchar_t FolderAttributeText[] =
    L"padding=\"2,1,2,0\" width=\"16\" height=\"16\" normalimage=\" file='treeview_b.png' source='0,0,16,16'\" "
    L"hotimage=\" file='treeview_b.png' source='16,0,32,16' \" selectedimage=\" file='treeview_a.png' "
    L"source='0,0,16,16' \" selectedhotimage=\" file='treeview_a.png' source='16,0,32,16' \" ";

const wchar_t* CheckBoxAttributeText(NodeCheckState state)
{
    switch (state) {
    case NodeChecked:
        return L"padding=\"2,1,5,0\" width=\"15\" height=\"15\" normalimage=\"file='blue_checked.png'\" "
               L"selectedimage=\"file='blue_checked.png'\" ";
    case NodeUnchecked:
        return L"padding=\"2,1,5,0\" width=\"15\" height=\"15\" normalimage=\"file='blue_unchecked.png'\" "
               L"selectedimage=\"file='blue_unchecked.png'\" ";
    case NodeHalfChecked:
        break;
    }
    // Half-checked and any value outside the enumeration end up here.
    return L"padding=\"2,1,5,0\" width=\"15\" height=\"15\" normalimage=\"file='blue_halfChecked.png'\" "
           L"selectedimage=\"file='blue_halfChecked.png'\" ";
}

int TriStateTree::AddItem(int parent, bool needed, bool checked)
{
    const int index = static_cast<int>(items_.size());
    Item item;
    item.parent = parent;
    item.needed = needed;
    items_.push_back(item);
    if (parent >= 0)
        items_[parent].children.push_back(index);
    // The item is linked to its parent before this call so that the ancestor pass counts it: an
    // unchecked optional item added beside a checked one turns the parent half-checked.
    SetNodeCheckState(index, checked, true);
    return index;
}

void TriStateTree::SetNodeCheckState(int item, bool check, bool ancestorPass)
{
    if (rule_ == TriStateRule::Install)
        SetInstallState(item, check, ancestorPass);
    else
        SetUninstallState(item, check, ancestorPass);
}

void TriStateTree::ClickItem(int item)
{
    SetNodeCheckState(item, items_[item].state == NodeUnchecked, true);
}

void TriStateTree::SelectAll(bool check)
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Under the install rule the recursion does not enter needed children, so visiting every
        // index is what brings the check to the items below them.
        SetNodeCheckState(static_cast<int>(i), check, false);
    }
}

bool TriStateTree::AllChecked() const
{
    // An empty tree counts as fully checked.
    for (const Item& item : items_) {
        if (item.state != NodeChecked)
            return false;
    }
    return true;
}

void TriStateTree::Set(int item, NodeCheckState state, bool checked)
{
    // Both values are stored before the callback, so a listener that reads the item sees the new
    // ones.
    items_[item].state = state;
    items_[item].checked = checked;
    if (onChange)
        onChange(item);
}

void TriStateTree::SetInstallState(int item, bool check, bool ancestorPass)
{
    // A refused change returns before the ancestor pass: no state is written and onChange is not
    // called.
    if (items_[item].needed && !check)
        return;
    int neededChildren = 0;
    for (int child : items_[item].children) {
        if (items_[child].needed)
            ++neededChildren;
        else
            SetInstallState(child, check, false);
    }
    // Counted after the recursion, so the optional children show their new states. One that stays
    // half-checked because of a needed item below it counts as on.
    int onChildren = 0;
    for (int child : items_[item].children) {
        if (items_[child].state != NodeUnchecked)
            ++onChildren;
    }
    const int children = static_cast<int>(items_[item].children.size());
    // Unchecking an item with three children, one of them needed and checked, switches the two
    // optional ones off and leaves the item half-checked with its flag still true. If all three
    // are needed, it stays checked.
    if (check)
        Set(item, NodeChecked, true);
    else if (children == 0 || (neededChildren == 0 && onChildren == 0))
        Set(item, NodeUnchecked, false);
    else if (neededChildren == children)
        Set(item, NodeChecked, true);
    else
        Set(item, NodeHalfChecked, true);
    if (ancestorPass)
        UpdateAncestors(item);
}

void TriStateTree::SetUninstallState(int item, bool check, bool ancestorPass)
{
    // The item is written before its children, so onChange hears of the parent first; the install
    // rule reports the children first.
    Set(item, check ? NodeChecked : NodeUnchecked, check);
    for (int child : items_[item].children) {
        SetUninstallState(child, check, false);
    }
    if (ancestorPass)
        UpdateAncestors(item);
}

void TriStateTree::UpdateAncestors(int item)
{
    // A half-checked child makes its parent half-checked at once; only the
    // installer's half-checked components are installed.
    const bool halfIsChecked = rule_ == TriStateRule::Install;
    // Works from the bottom up, since each ancestor is judged by its direct children, whose states
    // must be settled by then.
    for (int ancestor = items_[item].parent; ancestor >= 0; ancestor = items_[ancestor].parent) {
        const std::vector<int>& children = items_[ancestor].children;
        std::size_t full = 0;
        bool half = false;
        for (int child : children) {
            if (items_[child].state == NodeHalfChecked) {
                half = true;
                break;
            }
            if (items_[child].state == NodeChecked)
                ++full;
        }
        // After an early break full is incomplete, so half is tested first. With two of three
        // children checked, full is 2 and the ancestor becomes half-checked, its flag true for the
        // installer and false for the uninstaller.
        if (!half && full == children.size())
            Set(ancestor, NodeChecked, true);
        else if (!half && full == 0)
            Set(ancestor, NodeUnchecked, false);
        else
            Set(ancestor, NodeHalfChecked, halfIsChecked);
    }
}
