/*
 * Builds a tree node and hands out its children by index; the creator must add it to its parent's
 * children.
 */
#include "uninstall/ZylUninstallNode.h"

ZylUninstallNode::ZylUninstallNode(const std::wstring& name, const std::wstring& id, ZylUninstallNode* parent)
    : name(name), id(id), parent(parent)
{
}

IUninstallNode* ZylUninstallNode::GetChild(int index)
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return children[static_cast<std::size_t>(index)];
}
