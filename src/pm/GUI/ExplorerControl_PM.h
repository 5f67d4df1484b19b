// A scrollable grid of equal numbered cells laid out in one column
// (layout 0) or column after column (layout 1), with a selected cell, a set
// of marked cells, selection by mouse (Shift ranges from the anchor,
// Command toggles) and keyboard (Home, End, pages, arrows, Space/F2 edit,
// typed cell numbers within a second), a context menu (control 291003) and
// cell drawing hooks. What a cell holds, how it is drawn and what a command
// does are virtual operations of the subclasses; the on... hooks are
// vetoes (the explorer acts only when they agree).
#pragma once

#include "src/pm/GUI/EventWrapper_PM.h"
#include "src/pm/GUI/ScrollableControl_PM.h"
#include "xgl/src/Controls/ControlListener_XGL.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace QZ::XGL {
class Font;
class PopupMenu;
} // namespace QZ::XGL

namespace QZ::PM::GUI {

class PresetManagerForm;

class ExplorerControl : public ScrollableControl, public EventWrapper, public QZ::XGL::ControlListener {
public:
    enum eLayout : int32_t { eLayoutOneColumn = 0, eLayoutColumns = 1 };

    static constexpr uint32_t kContextMenuID = 291003;
    static constexpr uint64_t kTypingWindowMs = 1000;
    // Window-layer key codes the explorer acts on.
    static constexpr uint32_t kKeyReturn = 13, kKeySpace = 19, kKeyHome = 22, kKeyEnd = 23, kKeyPageUp = 24,
                              kKeyPageDown = 25, kKeyUp = 129, kKeyDown = 130, kKeyLeft = 131, kKeyRight = 132,
                              kKeyF2 = 162, kKeyPad0 = 144;

    ExplorerControl();
    ~ExplorerControl() override;

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using ScrollableControl::onDraw;

    // ---- event wrapper
    bool onMouseLDown(const QZ::GP::Point& p, unsigned long flags) override;
    bool onMouseLUp(const QZ::GP::Point& p, unsigned long flags) override;
    bool onMouseRDown(const QZ::GP::Point& p, unsigned long flags) override;
    bool onMouseLDblClick(const QZ::GP::Point& p, unsigned long flags) override;
    bool onKeyDown(unsigned long key) override;
    bool onKeyUp(unsigned long key) override;
    bool onMouseWheel(int delta) override;
    bool releaseMouseCapture() override { return ScrollableControl::releaseMouseCapture(); }
    void setMouseCapture() override;
    bool hasMouseCapture() const override { return ScrollableControl::hasMouseCapture(); }
    bool getSelected() const override { return isSelected(); }
    QZ::GP::Rect getControlPosition() const override { return getPosition(); }

    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    // ---- menu commands
    virtual bool onMenuCommandSelectAll();
    virtual bool onMenuCommandDelete();
    virtual bool onMenuCommandPaste();
    virtual bool onMenuCommandCopy();
    virtual bool onMenuCommandCut();

    // ---- content and look
    virtual int getNumCells() const { return 0; }
    virtual int getLayout() const { return eLayoutColumns; }
    virtual int getCellHeight() const { return 20; }
    virtual int getCellWidth() const { return 120; }
    virtual int getXSpaceBetweenCells() const { return 2; }
    virtual int getYSpaceBetweenCells() const { return 2; }
    virtual void drawCellBackground(int cell, QZ::UIA::Picture& picture);
    virtual void drawCell(int, QZ::UIA::Picture&) {}
    virtual uint32_t getMarkedCellBackgroundColor() const { return 0xFF969696; }
    virtual uint32_t getUnMarkedCellBackgroundColor() const { return 0xFF787878; }
    virtual uint32_t getSelectedCellBorderColor() const { return 0xFFFF0000; }
    virtual bool canContextMenu(const QZ::GP::Point&) const { return false; }
    virtual void fillContextMenu(QZ::XGL::PopupMenu&, const QZ::GP::Point&) {}
    virtual bool onContextMenuCommand(int, const char*, int, const QZ::GP::Point&) { return false; }
    virtual int getSelectedCellNumber() const { return m_iSelected; }
    virtual int getDistanceBorderToNumber() const { return 2; }
    // The font of a cell, or of the whole control for -1; null for none.
    virtual QZ::XGL::Font* getFont(int cell) const = 0;
    virtual void copyToClipboard() {}
    virtual void insertFromClipboard() {}
    virtual void cutToClipboard() {}
    virtual bool onSelectCell(int) { return true; }
    virtual bool onMarkCell(int) { return true; }
    virtual bool onUnMarkCell(int) { return true; }
    virtual bool onEditCell(int) { return true; }
    virtual bool onDeleteCell(int) { return true; }
    virtual bool onDoActionOnSelectedCell() { return true; }

    int getTopBorder() const override { return 2; }
    int getLeftBorder() const override { return 2; }
    int getRightBorder() const override { return 2; }
    int getBottomBorder() const override { return 2; }
    int getNeededWidth() const override;
    int getNeededHeight() const override;

    // ---- geometry (form coordinates, the scroll origin applied)
    bool getCellRect(int cell, QZ::GP::Rect& rect) const;
    int getCellNumberAt(const QZ::GP::Point& p) const;
    int getColumnAt(int x) const;
    int getRowAt(int y) const;
    int getColumn(int cell) const;
    int getRow(int cell) const;
    int getCellNumber(int column, int row) const { return row + column * getNumCellsPerColumn(); }
    int getNumCellsPerColumn() const;
    int getNumCols() const;
    int getNumRows() const;
    int getAvailableWidth() const { return getWorkArea().getWidth(); }
    // The width of the cells as laid out: the cell width, or, in layout 1
    // of a grid that fits its columns, the cell width fitted so that whole
    // columns fill the work area (as many as fit at the cell width, at
    // least one), none cut at the right edge.
    int getColumnWidth() const;
    virtual bool fitsColumnsToWidth() const { return false; }
    int getAvailableHeight() const { return getWorkArea().getHeight(); }

    // ---- selection and marks
    void selectCell(int cell);
    void markCell(int cell);
    void markCells(int from, int to);
    void unMarkCell(int cell);
    void invertCellMark(int cell);
    void unMarkAll() { m_aMarked.clear(); }
    bool isCellMarked(int cell) const { return m_aMarked.count(cell) != 0; }
    bool isCellSelected(int cell) const { return cell == getSelectedCellNumber(); }
    bool isCellMarkedOrSelected(int cell) const { return isCellSelected(cell) || isCellMarked(cell); }
    int getNumMarkedCells() const { return int(m_aMarked.size()); }
    const std::set<int>& getMarkedCells() const { return m_aMarked; }
    int getRangeAnchor() const { return m_iAnchor; }

    // ---- scrolling
    void scrollToCell(int cell);
    void scrollCellForward();
    void scrollCellBackward();
    void scrollPageForward();
    void scrollPageBackward();

    // Reports the control as the form's selection and takes the window's key
    // focus: in a plug-in the form leaves keys to the host, so arrows, typed
    // numbers and F2 reach the grid only as the focused control.
    void setSelected();
    void updateDistanceBorderToName();
    int getDistanceBorderToName() const { return m_iDistanceBorderToName; }
    PresetManagerForm* getPresetManagerForm() const;
    // The browser form's default font and a cell height of its characters
    // plus 2 (0 without a font): what the browser's views draw their cells with.
    QZ::XGL::Font* getFormFont() const;
    int getFormFontCellHeight() const;
    QZ::XGL::PopupMenu& getContextMenu() { return *m_pMenu; }

    // The clock of typed numbers, in milliseconds; tests set their own.
    using tClock = uint64_t (*)();
    static void setClock(tClock clock) { s_pClock = clock; }

protected:
    // Draws a cell's number (from 1) and, when given, its text with the
    // cell's font: the number at the number's distance, the text at the
    // name's, both topDistance below the cell's top and rightDistance
    // short of its right edge.
    void drawNumberAndText(int cell, const std::string& text, QZ::UIA::Picture& picture, int nameDistance,
                           int topDistance, int rightDistance);
    // The modifier keys held during the event being handled.
    uint32_t getModifiers() const { return uint32_t(getMouseButtonsAndModifiers()) & QZ::UIA::eModAll; }
    // Selects t (Home and End: also when selected); clamps; false when it is
    // the selected cell already.
    bool goToCell(int target, bool direct);
    bool typeDigit(int digit);

private:
    int cellAtOrMinus(const QZ::GP::Point& p) const;

    std::set<int> m_aMarked;
    int m_iSelected = -1;
    int m_iAnchor = -1;
    uint64_t m_uLastDigitTime = 0;
    uint32_t m_uTypedNumber = 0;
    std::unique_ptr<QZ::XGL::PopupMenu> m_pMenu;
    int m_iCachedNumCells = 0;
    int m_iDistanceBorderToName = 0;
    static tClock s_pClock;
};

} // namespace QZ::PM::GUI
