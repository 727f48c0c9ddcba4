#pragma once
// The tri-state rule of the component trees: an item is checked, unchecked
// or half-checked (some but not all of its children checked, or a needed
// child kept), and a change to one item carries to its children and its
// ancestors. The installer's tree knows needed components, which cannot be
// unchecked; the uninstaller's does not, and there a half-checked component
// is not removed while its checked children are.
//
// Pure: the tree holds only indexes, states and flags. A page keeps one
// beside its tree control and, through onChange, shows each changed state
// and writes the flag to the model's node.
#include <cstddef>
#include <functional>
#include <vector>

enum NodeCheckState : int {
    NodeChecked = 0,
    NodeUnchecked = 1,
    NodeHalfChecked = 2,
};

// The "checkboxattr" text of an item in the state: the same picture for
// the normal and the selected image, so only the page's state is seen.
const wchar_t* CheckBoxAttributeText(NodeCheckState state);
// The "folderattr" text of an item that has children.
extern const wchar_t FolderAttributeText[];

enum class TriStateRule {
    // Needed items keep their check; a half-checked item's component is
    // installed.
    Install,
    // No needed items; a half-checked item's component stays installed.
    Uninstall,
};

class TriStateTree {
public:
    explicit TriStateTree(TriStateRule rule) : rule_(rule) {}

    // Adds an item under the parent (-1: top level) and applies the node's
    // checked flag with the ancestor pass, as the page does while it builds
    // its tree. New items start checked, as the control's items do. Returns
    // the item's index.
    int AddItem(int parent, bool needed, bool checked);

    // The rule itself: the item takes the check (an installer item that is
    // needed refuses to be unchecked), its subtree follows, and with the
    // ancestor pass every ancestor takes the state its children give it.
    void SetNodeCheckState(int item, bool check, bool ancestorPass);
    // A click on the item's box: an unchecked item becomes checked, any
    // other unchecked, with the ancestor pass.
    void ClickItem(int item);
    // The select-all box: every item in order takes the check, without the
    // ancestor pass.
    void SelectAll(bool check);
    // Whether every item is fully checked (what the select-all box shows).
    bool AllChecked() const;

    std::size_t Count() const { return items_.size(); }
    NodeCheckState State(int item) const { return items_[item].state; }
    // The checked flag the item gives its component in the model.
    bool Checked(int item) const { return items_[item].checked; }
    int Parent(int item) const { return items_[item].parent; }
    const std::vector<int>& Children(int item) const { return items_[item].children; }

    // Called with an item's index each time its state is set.
    std::function<void(int item)> onChange;

private:
    struct Item {
        int parent = -1;
        std::vector<int> children;
        bool needed = false;
        NodeCheckState state = NodeChecked;
        bool checked = false;
    };

    void Set(int item, NodeCheckState state, bool checked);
    void SetInstallState(int item, bool check, bool ancestorPass);
    void SetUninstallState(int item, bool check, bool ancestorPass);
    void UpdateAncestors(int item);

    TriStateRule rule_;
    std::vector<Item> items_;
};
