/*
 * Keeps a popup menu's entries in a tree whose root node is the control itself, and answers the
 * base class's questions about a path by looking up its node. New levels get a reference to this
 * menu, the path they show and the menu's fonts.
 */
#include "xgl/src/Controls/PopupMenuControl_XGL.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "xgl/src/Detail/MenuEntry_XGL.h"
#include "xgl/src/Detail/StandardMenuControl_XGL.h"

#include <memory>

namespace QZ::XGL {

// The entry tree is the second base class and is destroyed before PopupMenuControlBase, so waiting
// for that destructor's close() would leave levels open over a tree that is already gone.
PopupMenuControl::~PopupMenuControl() { close(); }

// --- Content ------------------------------------------------------------------------------

void PopupMenuControl::appendEntry(const tMenuIndexPath& path, DETAIL::MenuEntry* entry)
{
    std::unique_ptr<DETAIL::MenuEntry> owned(entry);
    MenuDataTreeNode& node = getNodeAtPath(path);
    MenuDataTreeNode* child = node.createChild();
    // Ownership passes only here, after the lookup and createChild() have succeeded; an exception
    // before this point still deletes the entry.
    child->setEntry(owned.release());
    node.getChildren().push_back(child);
}

bool PopupMenuControl::addEntry(const tMenuIndexPath& path, int position, DETAIL::MenuEntry* entry)
{
    std::unique_ptr<DETAIL::MenuEntry> owned(entry);
    MenuDataTreeNode& node = getNodeAtPath(path);
    auto& children = node.getChildren();
    // A position equal to the child count appends. The sign is tested first because the conversion
    // to size_t would turn -1 into a huge value.
    if (position < 0 || size_t(position) > children.size()) {
        GP::DebugTrace::outputString("Popup menu: entry position %d refused (%zu entries)\n", position,
                                     children.size());
        return false;
    }
    MenuDataTreeNode* child = node.createChild();
    child->setEntry(owned.release());
    children.insert(children.begin() + position, child);
    return true;
}

void PopupMenuControl::clear() { removeAllChilds(); }

int PopupMenuControl::getNumEntries(const tMenuIndexPath& path) const
{
    return int(getNodeAtPath(path).getNumChildren());
}

DETAIL::MenuEntry* PopupMenuControl::getMenuEntry(const tMenuIndexPath& path) const
{
    return getNodeAtPath(path).getEntry();
}

int32_t PopupMenuControl::getMenuEntryType(const tMenuIndexPath& path) const
{
    const DETAIL::MenuEntry* entry = getMenuEntry(path);
    return entry ? entry->getMenuEntryType() : 0;
}

// --- Levels -------------------------------------------------------------------------------

PopupMenuControl::tMenuLevel* PopupMenuControl::createMenuControl(const tMenuIndexPath& path, int firstEntryOffset)
{
    auto* level = new DETAIL::StandardMenuControl(*this, path, firstEntryOffset);
    setupStandardMenuControl(level);
    return level;
}

void PopupMenuControl::setupStandardMenuControl(DETAIL::StandardMenuControl* level) const
{
    // An unset standard font leaves the level's own; unset disabled and
    // selected fonts fall back to the standard one.
    if (!level || m_uStandardFontID == kUnsetFontID)
        return;
    // With standard font 5, no disabled font and selected font 7, the level gets 5, 5 and 7.
    const auto orStandard = [this](uint32_t id) { return id == kUnsetFontID ? m_uStandardFontID : id; };
    level->setListFontID(m_uStandardFontID);
    level->setListDisabledFontID(orStandard(m_uDisabledFontID));
    level->setListSelectedFontID(orStandard(m_uSelectedFontID));
    level->setHeaderFontID(m_uStandardFontID);
}

} // namespace QZ::XGL
