// The tree-structured popup menu that holds its content: the control is the
// root node of its entry tree, each open level is a StandardMenuControl with
// the menu's fonts. Component panels use it as their context menu; the
// modulation and real-time control menus derive from it with level classes
// of their own.
#pragma once

#include "xgl/src/Controls/PopupMenuControlBase_XGL.h"
#include "xgl/src/Detail/MenuDataTreeNode_XGL.h"

#include <cstdint>

namespace QZ::XGL {

namespace DETAIL {
class StandardMenuControl;
} // namespace DETAIL

class PopupMenuControl : public PopupMenuControlBase, public DETAIL::MenuDataTreeNode {
public:
    static constexpr uint32_t kUnsetFontID = 0xFFFFFFFF;

    PopupMenuControl() = default;
    ~PopupMenuControl() override;

    // --- Content ------------------------------------------------------------
    // Both take ownership of the entry at once, also when they fail: a path
    // index outside its node throws std::out_of_range and an insert position
    // outside 0..child count is refused (false); the entry is deleted then
    // and the tree stays as it was.
    void appendEntry(const tMenuIndexPath& path, DETAIL::MenuEntry* entry);
    bool addEntry(const tMenuIndexPath& path, int position, DETAIL::MenuEntry* entry);
    // Deletes every node and entry below the root.
    void clear();

    int getNumEntries(const tMenuIndexPath& path) const override;
    int32_t getMenuEntryType(const tMenuIndexPath& path) const override;
    DETAIL::MenuEntry* getMenuEntry(const tMenuIndexPath& path) const override;
    tMenuLevel* createMenuControl(const tMenuIndexPath& path, int firstEntryOffset) override;

    // --- Fonts of the levels created afterwards ------------------------------
    // Applies the menu's fonts to a level the application made.
    void setupStandardMenuControl(DETAIL::StandardMenuControl* level) const;
    void setStandardFontID(uint32_t id) { m_uStandardFontID = id; }
    void setDisabledFontID(uint32_t id) { m_uDisabledFontID = id; }
    void setSelectedFontID(uint32_t id) { m_uSelectedFontID = id; }
    uint32_t getStandardFontID() const { return m_uStandardFontID; }
    uint32_t getDisabledFontID() const { return m_uDisabledFontID; }
    uint32_t getSelectedFontID() const { return m_uSelectedFontID; }

private:
    uint32_t m_uStandardFontID = kUnsetFontID;
    uint32_t m_uDisabledFontID = kUnsetFontID;
    uint32_t m_uSelectedFontID = kUnsetFontID;
};

} // namespace QZ::XGL
