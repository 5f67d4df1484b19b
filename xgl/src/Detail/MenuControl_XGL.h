// One open level of a tree-structured popup menu: a one-column list without
// header whose rows are the entries of one node of the menu's entry tree.
// The row under the pointer is highlighted and reported to the owning menu
// (which opens its sub-menu after a delay), a release over an enabled row
// chooses it, and scrolling or dragging inside the level closes the levels
// opened from it. The first pointer moves after the level appears (closer
// than 5 pixels to where the pointer was first seen) are ignored, so a menu
// that opens under the pointer does not highlight a row by itself.
#pragma once

#include "xgl/src/Controls/AlphaNumericalValue_XGL.h"
#include "xgl/src/Controls/PopupMenuControlBase_XGL.h"
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"
#include "xgl/src/Detail/MenuIndexPath_XGL.h"

#include <string>

namespace QZ::XGL::DETAIL {

class MenuEntry;

template <class List>
class MenuControl : public List {
public:
    static constexpr int32_t kMoveThreshold = 5; // pixels the pointer moves before rows follow it

    MenuControl(PopupMenuControlBase& owner, const tMenuIndexPath& path, int firstEntryOffset);
    ~MenuControl() override;

    // --- List overrides ---------------------------------------------------------
    void setOrigin(GP::Point origin, bool noClamp) override;
    bool releaseMouseCapture() override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void invalidate(uint32_t aspects) override;
    int getNumCols() const override { return 1; }
    int getNumRows() const override;
    bool hasHeader() const override { return false; }
    bool isRowResizable(int) const override { return true; }
    void setRowSelected(int row, bool selected) override;
    bool getRowSelected(int row) const override { return row == m_iHighlightedRow && row >= 0; }
    void getCellValue(int row, int dataColumn, AlphaNumericalValue& value) override;
    std::string getHeaderText(int dataColumn) override;
    int getCellType(int) const override { return 1; }
    bool getRowEnabled(int row) const override;

    // --- Level --------------------------------------------------------------
    // The entry of a row; null when the menu has no entry there any more.
    MenuEntry* getMenuEntry(int row) const;
    int32_t getMenuEntryType(int row) const;
    // Highlights, in every parent level, the row that leads to this one.
    void updateParentsPath();
    PopupMenuControlBase& getOwner() const { return m_owner; }
    const tMenuIndexPath& getPath() const { return m_path; }
    int getFirstEntryOffset() const { return m_iFirstEntryOffset; }
    int getHighlightedRow() const { return m_iHighlightedRow; }
    // The control's width less the pane borders and, with the vertical
    // scroll bar shown, less the bar's gap to the work area.
    int getInnerWidth() const;

private:
    bool onLevelMouseMove(UIA::MouseMoveEventData* move);
    bool passesMoveThreshold(const GP::Point& point);
    bool onLevelMouseButton(UIA::MouseButtonEventData* button);
    bool handOnToList(uint32_t event, UIA::EventData* data);
    bool hasDeeperLevel() const;
    tMenuIndexPath rowPath(int row) const { return extendMenuIndexPath(m_path, row + m_iFirstEntryOffset); }

    AlphaNumericalValue m_cellValue;
    PopupMenuControlBase& m_owner;
    int32_t m_iHighlightedRow = -1;
    tMenuIndexPath m_path;
    int32_t m_iFirstEntryOffset = 0;
    bool m_bListCapture = false;
    // (-1, -1) until the first move, kThresholdPassed once the pointer moved far enough.
    GP::Point m_moveStart{-1, -1};
};

} // namespace QZ::XGL::DETAIL
