/*
 * Pins down how one node of an installation tree behaves, reading its state partly through the
 * IInstallNode getters and partly through public fields: defaults after construction, bounded
 * child access, and a path that stays put on renaming.
 */
#include "config/ZylInstallNode.h"

#include <gtest/gtest.h>

TEST(ZylInstallNode, NewNodeIsVisibleCheckedAndAlone)
{
    ZylInstallNode node(L"Tools");
    const IInstallNode& view = node;
    EXPECT_EQ(view.GetCaption(), L"Tools");
    EXPECT_TRUE(view.IsVisible());
    EXPECT_TRUE(view.IsChecked());
    EXPECT_FALSE(view.IsNeeded());
    EXPECT_FALSE(node.SharedComponent);
    EXPECT_FALSE(node.CheckedIsOne);
    EXPECT_EQ(node.UninstallNodeIndex, -1);
    EXPECT_EQ(node.TotalSize, 0u);
    EXPECT_TRUE(node.VerCompParams.empty());
    EXPECT_EQ(view.GetParent(), nullptr);
    EXPECT_EQ(view.GetChildCount(), 0);
    EXPECT_EQ(view.GetChild(0), nullptr);
}

TEST(ZylInstallNode, ChildAccessStaysWithinTheChildren)
{
    ZylInstallNode root(L"Suite");
    ZylInstallNode child(L"Tools");
    // Parent and Children are separate links, so the test sets each direction by hand.
    child.Parent = &root;
    root.Children.push_back(&child);

    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetChild(0), &child);
    // With one child, 0 is the only valid index; 1 and -1 give null instead of reading outside
    // Children.
    EXPECT_EQ(root.GetChild(1), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    EXPECT_EQ(child.GetParent(), &root);
}

TEST(ZylInstallNode, RenamingKeepsTheTreePath)
{
    ZylInstallNode node(L"Tools");
    node.TreePath = L"Suite>Tools>";
    node.SetCaption(L"Extras");
    EXPECT_EQ(node.GetCaption(), L"Extras");
    EXPECT_EQ(node.GetPath(), L"Suite>Tools>");

    node.SetChecked(false);
    node.SetVisible(false);
    EXPECT_FALSE(node.IsChecked());
    EXPECT_FALSE(node.IsVisible());
}
