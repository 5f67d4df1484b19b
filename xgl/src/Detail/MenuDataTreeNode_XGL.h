// One node of a menu's entry tree: the node holds one entry (none for the
// root) and its children are the rows of the sub-menu the entry opens.
// A node owns its entry and its children.
#pragma once

#include "gp/src/STLExt/TreeNode_GP.h"
#include "xgl/src/Detail/MenuIndexPath_XGL.h"

namespace QZ::XGL::DETAIL {

class MenuEntry;

class MenuDataTreeNode : public GP::TreeNodeImpl<MenuDataTreeNode, GP::TreeNodeAllocator<MenuDataTreeNode>> {
public:
    MenuDataTreeNode() = default;
    // Deletes the entry, then the whole subtree with its entries.
    ~MenuDataTreeNode() override;

    MenuEntry* getEntry() const { return m_pEntry; }
    // Takes ownership; a previous entry is deleted.
    void setEntry(MenuEntry* entry);

    // The node the path leads to from this one; an index outside the
    // children of its node throws std::out_of_range.
    MenuDataTreeNode& getNodeAtPath(const tMenuIndexPath& path);
    const MenuDataTreeNode& getNodeAtPath(const tMenuIndexPath& path) const;

private:
    MenuEntry* m_pEntry = nullptr;
};

} // namespace QZ::XGL::DETAIL
