/*
 * Checks the tree of check boxes with which a user picks components, using the item states alone
 * and no window. Items are numbered in the order they are added, and a change to one spreads down
 * to its children and, with the ancestor pass, up to its parents. Picture turns the whole tree
 * into a short string, so a case is a list of clicks and one expected text. The install and
 * uninstall rules differ in what a half-checked parent means: it counts as checked for install and
 * as not checked for uninstall.
 */
#include "toolkit/TriStateTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tree written as one character per item, in creation order: the state
// (c checked, u unchecked, h half) and, upper-case, the checked flag the
// component gets in the model.
std::string Picture(const TriStateTree& tree)
{
    std::string out;
    for (std::size_t i = 0; i < tree.Count(); ++i) {
        // The state is used as an index, so this string depends on the enum's order: checked 0,
        // unchecked 1, half 2.
        const char state = "cuh"[tree.State(static_cast<int>(i))];
        out += tree.Checked(static_cast<int>(i)) ? static_cast<char>(state - 'a' + 'A') : state;
    }
    return out;
}

// root(0) with children a(1), b(2); b has children b1(3), b2(4).
struct Sample {
    // AddItem takes the parent (-1 for the top), whether the item is needed, and its first check.
    // The numbers 0 to 4 follow from the order of the calls, and the click lists rely on them.
    explicit Sample(TriStateRule rule, bool neededB1 = false) : tree(rule)
    {
        root = tree.AddItem(-1, false, true);
        a = tree.AddItem(root, false, true);
        b = tree.AddItem(root, false, true);
        b1 = tree.AddItem(b, neededB1, true);
        b2 = tree.AddItem(b, false, true);
    }
    TriStateTree tree;
    int root, a, b, b1, b2;
};

} // namespace

TEST(TriStateTree, InstallRule)
{
    struct Case {
        const char* what;
        bool neededB1;
        // The third argument of SetNodeCheckState is always true here, so each click also updates
        // the parents.
        std::vector<std::pair<int, bool>> clicks; // item, check as SetNodeCheckState with the ancestor pass
        std::string picture;                      // root a b b1 b2
    };
    // A parent is checked or unchecked when all its children agree and half otherwise. Clearing
    // the root with b1 needed goes: a and b2 are cleared, b1 stays, so b has one of each and
    // becomes half, and the root above it does too, which gives "HuHCu".
    const Case cases[] = {
        {"built all checked", false, {}, "CCCCC"},
        {"clearing a child half-checks its ancestors", false, {{4, false}}, "HCHCu"},
        {"clearing both children clears their parent", false, {{3, false}, {4, false}}, "HCuuu"},
        {"a half-checked child makes the root half", false, {{4, false}, {1, false}}, "HuHCu"},
        {"clearing the root clears everything", false, {{0, false}}, "uuuuu"},
        {"checking the root again checks everything", false, {{0, false}, {0, true}}, "CCCCC"},
        {"checking a parent checks its subtree", false, {{2, false}, {2, true}}, "CCCCC"},
        {"all children checked again check the parent", false, {{4, false}, {4, true}}, "CCCCC"},
        {"a needed child cannot be cleared", true, {{3, false}}, "CCCCC"},
        {"clearing a parent keeps its needed child", true, {{2, false}}, "HCHCu"},
        {"clearing the root keeps the needed child and its ancestors half",
         true,
         {{0, false}},
         "HuHCu"},
        {"only needed children left: the parent stays checked", true, {{4, false}, {2, false}}, "HCHCu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, as the clicks change it and their results build on one
        // another.
        Sample sample(TriStateRule::Install, c.neededB1);
        for (const auto& click : c.clicks)
            sample.tree.SetNodeCheckState(click.first, click.second, true);
        EXPECT_EQ(c.picture, Picture(sample.tree));
    }
}

TEST(TriStateTree, UninstallRuleLeavesHalfCheckedComponentsInstalled)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> clicks;
        std::string picture;
    };
    // The boxes behave as under the install rule, but half-checked parents are written in lower
    // case. Clearing b2 gives "hChCu" here and "HCHCu" there, so a parent that keeps part of its
    // content is not itself marked.
    const Case cases[] = {
        {"built all checked", {}, "CCCCC"},
        {"clearing a child: ancestors half and kept", {{4, false}}, "hChCu"},
        {"clearing a parent clears its subtree", {{2, false}}, "hCuuu"},
        {"checking the child again checks them all", {{4, false}, {4, true}}, "CCCCC"},
        {"clearing the root clears everything", {{0, false}}, "uuuuu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample sample(TriStateRule::Uninstall);
        for (const auto& click : c.clicks)
            sample.tree.SetNodeCheckState(click.first, click.second, true);
        EXPECT_EQ(c.picture, Picture(sample.tree));
    }
}

TEST(TriStateTree, BuildingAppliesEachNodesFlagWithTheAncestorPass)
{
    // The model's flags: root checked, a unchecked, b checked with b1
    // unchecked and b2 checked (as a second installation might give them).
    TriStateTree tree(TriStateRule::Install);
    const int root = tree.AddItem(-1, false, true);
    tree.AddItem(root, false, false);
    const int b = tree.AddItem(root, false, true);
    tree.AddItem(b, false, false);
    tree.AddItem(b, false, true);
    // b has one unchecked and one checked child and is half. The root has an unchecked and a half
    // child and is half too, although both were added as checked.
    EXPECT_EQ("HuHuC", Picture(tree));
    EXPECT_FALSE(tree.AllChecked());
}

TEST(TriStateTree, HiddenNodesGiveNoItemSoTheirChildrenStandAtTheTop)
{
    // A hidden parent has no item: its visible child is added at the top
    // and a change to it reaches no other item.
    TriStateTree tree(TriStateRule::Install);
    const int shown = tree.AddItem(-1, false, true);
    // Added with -1 like its neighbour, so the two share no parent and clearing one leaves the
    // other at "C".
    const int orphan = tree.AddItem(-1, false, true);
    tree.SetNodeCheckState(orphan, false, true);
    EXPECT_EQ("Cu", Picture(tree));
    EXPECT_EQ(-1, tree.Parent(orphan));
    EXPECT_TRUE(tree.Children(shown).empty());
}

TEST(TriStateTree, ClickTogglesCheckedAndHalfCheckedItemsOff)
{
    Sample sample(TriStateRule::Install);
    // Goes through ClickItem, which works out the new state from the present one, whereas the
    // tests above pass the state in.
    sample.tree.ClickItem(sample.b2);
    EXPECT_EQ("HCHCu", Picture(sample.tree));
    // A half-checked parent becomes unchecked, then checked again.
    sample.tree.ClickItem(sample.b);
    // Clearing b also clears b1, the last checked child. The root stays half because a is still
    // checked.
    EXPECT_EQ("HCuuu", Picture(sample.tree));
    sample.tree.ClickItem(sample.b);
    EXPECT_EQ("CCCCC", Picture(sample.tree));
}

TEST(TriStateTree, SelectAllSetsEveryItemAndTheBoxFollows)
{
    struct Case {
        TriStateRule rule;
        bool neededB1;
        bool check;
        std::string picture;
        bool allChecked;
    };
    // The first flag makes b1 needed and the second is the state asked for. With b1 needed,
    // clearing everything still leaves "HuHCu", the same picture as clearing the root.
    const Case cases[] = {
        {TriStateRule::Install, false, false, "uuuuu", false},
        {TriStateRule::Install, false, true, "CCCCC", true},
        // A needed item keeps its check, so the box never shows "all clear".
        {TriStateRule::Install, true, false, "HuHCu", false},
        {TriStateRule::Uninstall, false, false, "uuuuu", false},
        {TriStateRule::Uninstall, false, true, "CCCCC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.rule) << c.neededB1 << c.check);
        Sample sample(c.rule, c.neededB1);
        // Makes the tree uneven first, so that SelectAll(true) has an item to check and can't pass
        // by doing nothing.
        sample.tree.SetNodeCheckState(sample.a, false, true);
        sample.tree.SelectAll(c.check);
        EXPECT_EQ(c.picture, Picture(sample.tree));
        EXPECT_EQ(c.allChecked, sample.tree.AllChecked());
    }
}

TEST(TriStateTree, ReportsEveryStateItSets)
{
    Sample sample(TriStateRule::Install);
    std::vector<int> changed;
    // Attached after the tree is built, so the list holds only the changes of the one call below.
    sample.tree.onChange = [&changed](int item) { changed.push_back(item); };
    sample.tree.SetNodeCheckState(sample.b2, false, true);
    // The item itself comes first, then its parents from the nearest to the root. The siblings 1
    // and 3 keep their state and are not reported.
    EXPECT_EQ((std::vector<int>{4, 2, 0}), changed);
}

TEST(TriStateTree, AttributeTextsNameThePictures)
{
    // Compared in full, with the closing space. Both images name the same picture, so the box
    // looks the same whether or not the control counts as selected.
    EXPECT_EQ(std::wstring(L"padding=\"2,1,5,0\" width=\"15\" height=\"15\" normalimage=\"file='blue_checked.png'\" "
                           L"selectedimage=\"file='blue_checked.png'\" "),
              CheckBoxAttributeText(NodeChecked));
    EXPECT_NE(std::wstring(CheckBoxAttributeText(NodeUnchecked)).find(L"blue_unchecked.png"), std::wstring::npos);
    EXPECT_NE(std::wstring(CheckBoxAttributeText(NodeHalfChecked)).find(L"blue_halfChecked.png"), std::wstring::npos);
    // The folder text has to end with a space, as the box texts do.
    EXPECT_EQ(L' ', std::wstring(FolderAttributeText).back());
}
