#pragma once
// One item of the welcome page's component tree: the model's node it
// shows, its place in the page's tri-state tree and the state it shows.
#include "toolkit/CTreeViewUI.h"
#include "toolkit/TriStateTree.h"

class IInstallNode;

class ZylInstallNodeUI : public DuiLib::CTreeNodeUI {
public:
    ZylInstallNodeUI(IInstallNode* node, int treeIndex) : node(node), treeIndex(treeIndex) {}

    // Not owned: the model's nodes outlive the page.
    IInstallNode* node;
    int treeIndex;
    NodeCheckState checkState = NodeChecked;
};
