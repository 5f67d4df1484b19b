/*
 * Manages the ownership of menu entries in the tree and follows index paths down to a node.
 */
#include "xgl/src/Detail/MenuDataTreeNode_XGL.h"

#include "xgl/src/Detail/MenuEntry_XGL.h"

namespace QZ::XGL::DETAIL {

MenuDataTreeNode::~MenuDataTreeNode()
{
    delete m_pEntry;
    removeAllChilds();
}

void MenuDataTreeNode::setEntry(MenuEntry* entry)
{
    // Without this return, setting the same entry again would delete it and keep the dangling
    // pointer.
    if (entry == m_pEntry)
        return;
    delete m_pEntry;
    m_pEntry = entry;
}

MenuDataTreeNode& MenuDataTreeNode::getNodeAtPath(const tMenuIndexPath& path)
{
    MenuDataTreeNode* node = this;
    // An empty path yields this node; a negative index becomes a huge size_t, so at() rejects it
    // too.
    for (int index : path)
        node = node->getChildren().at(static_cast<size_t>(index));
    return *node;
}

const MenuDataTreeNode& MenuDataTreeNode::getNodeAtPath(const tMenuIndexPath& path) const
{
    return const_cast<MenuDataTreeNode*>(this)->getNodeAtPath(path);
}

} // namespace QZ::XGL::DETAIL
