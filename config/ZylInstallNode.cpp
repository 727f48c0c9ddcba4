/*
 * Looks up a node's child by index, with bounds checked.
 */
#include "config/ZylInstallNode.h"

IInstallNode* ZylInstallNode::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return Children[static_cast<size_t>(index)];
}
