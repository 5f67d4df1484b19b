/*
 * Lays numbered cells out in a scrolling work area and turns mouse, key and menu input into a
 * selected cell and a set of marks. Positions are computed afresh from the cell size, cell count,
 * layout and scroll origin, so drawing, hit testing and scrolling agree. Input enters through
 * onEvent, and most of it ends in selectCell, which reads the modifiers of the event being
 * handled. Keyboard moves pass through goToCell or typeDigit, which select, scroll and redraw. The
 * context menu reports its choice back through onControlEvent.
 */
#include "src/pm/GUI/ExplorerControl_PM.h"

#include "gp/src/Common/Region_GP.h"
#include "src/pm/GUI/PictureClip_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace QZ::PM::GUI {

namespace {

// A steady clock does not jump when the system time is set, so the span between two typed digits
// stays true.
uint64_t explorerSteadyMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// A cell size and spacing that add up to zero give 0 rows or columns instead of a division by
// zero.
int explorerDivOrZero(int a, int b) { return b == 0 ? 0 : a / b; }

} // namespace

// All explorers share this one clock.
ExplorerControl::tClock ExplorerControl::s_pClock = &explorerSteadyMs;

ExplorerControl::ExplorerControl() : m_pMenu(std::make_unique<QZ::XGL::PopupMenu>())
{
    setSelectable(true);
    m_pMenu->setID(kContextMenuID);
}

// Defined here because unique_ptr needs the complete PopupMenu type to delete it, and the header
// only declares that class.
ExplorerControl::~ExplorerControl() = default;

// Null without a form or when the form is of another class, so callers have to check.
PresetManagerForm* ExplorerControl::getPresetManagerForm() const { return dynamic_cast<PresetManagerForm*>(getForm()); }

QZ::XGL::Font* ExplorerControl::getFormFont() const
{
    PresetManagerForm* form = getPresetManagerForm();
    return form != nullptr ? form->getDefaultFont() : nullptr;
}

int ExplorerControl::getFormFontCellHeight() const
{
    QZ::XGL::Font* font = getFormFont();
    return font != nullptr ? font->getCharHeight() + 2 : 0;
}

void ExplorerControl::onInit(QZ::XGL::Form* form)
{
    ScrollableControl::onInit(form);
    m_pMenu->addEventListener(this);
}

bool ExplorerControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // The wheel skips the base class, so onMouseWheel alone decides how far the grid moves.
    if (event == QZ::UIA::eEvtMouseWheel)
        return distributeEvent(event, data);
    // An event the base class handled ends here, except a timer tick, which goes on to the wrapper
    // as well.
    if (ScrollableControl::onEvent(event, data) && event != QZ::UIA::eEvtTimer)
        return true;
    return distributeEvent(event, data);
}

// ---- geometry

int ExplorerControl::getNumRows() const { return explorerDivOrZero(getAvailableHeight(), getCellHeight() + getYSpaceBetweenCells()); }

int ExplorerControl::getNumCellsPerColumn() const
{
    // With room for 18 rows, 50 cells make a single column of 50 in the one-column layout, but
    // wrap after every 18 in the column layout.
    switch (getLayout()) {
    case eLayoutOneColumn: return std::max(getNumRows(), getNumCells());
    case eLayoutColumns: return getNumRows();
    default: return 0;
    }
}

int ExplorerControl::getNumCols() const
{
    switch (getLayout()) {
    case eLayoutOneColumn: return 1;
    case eLayoutColumns: {
        const int perColumn = getNumCellsPerColumn();
        // Rounds up so that a partly filled last column counts: 25 cells at 10 per column give 34
        // / 10 = 3.
        return perColumn == 0 ? 0 : (getNumCells() + perColumn - 1) / perColumn;
    }
    default: return 0;
    }
}

int ExplorerControl::getColumnWidth() const
{
    const int width = getCellWidth();
    if (getLayout() != eLayoutColumns || width <= 0 || !fitsColumnsToWidth())
        return width;
    const int space = getXSpaceBetweenCells();
    const int room = getAvailableWidth() + space; // the last column needs no space after it
    if (room <= space)
        return width; // no work area yet
    // With a cell width of 120, spacing 2 and 400 available, room is 402, 402 / 122 gives 3
    // columns, and each becomes 402 / 3 - 2 = 132 wide. A work area narrower than one cell still
    // gets one column, shrunk to fit.
    const int columns = std::max(1, room / (width + space));
    return room / columns - space;
}

int ExplorerControl::getNeededWidth() const { return getNumCols() * (getColumnWidth() + getXSpaceBetweenCells()); }
int ExplorerControl::getNeededHeight() const { return getNumCellsPerColumn() * (getCellHeight() + getYSpaceBetweenCells()); }

int ExplorerControl::getColumn(int cell) const { return explorerDivOrZero(cell, getNumCellsPerColumn()); }
// Takes off the full columns before the cell: at 18 per column, cell 40 is in column 2, row 4.
int ExplorerControl::getRow(int cell) const { return cell - getColumn(cell) * getNumCellsPerColumn(); }

// Does not check that the cell exists and returns true for any number, so the caller must know the
// cell is in range.
bool ExplorerControl::getCellRect(int cell, QZ::GP::Rect& rect) const
{
    const QZ::GP::Rect& work = getWorkArea();
    const QZ::GP::Point origin = getOrigin();
    const int left = origin.x + work.x1 + getColumn(cell) * (getColumnWidth() + getXSpaceBetweenCells());
    const int top = origin.y + work.y1 + getRow(cell) * (getCellHeight() + getYSpaceBetweenCells());
    rect = QZ::GP::Rect(left, top, left + getColumnWidth(), top + getCellHeight());
    return true;
}

int ExplorerControl::getColumnAt(int x) const
{
    if (getLayout() != eLayoutColumns)
        return 0;
    // Reverses the sum in getCellRect. The space after a column counts as part of it, and points
    // left of the first column give 0.
    return std::max(0, explorerDivOrZero(x - getWorkArea().x1 - getOrigin().x, getColumnWidth() + getXSpaceBetweenCells()));
}

int ExplorerControl::getRowAt(int y) const
{
    return std::max(0, explorerDivOrZero(y - getWorkArea().y1 - getOrigin().y, getCellHeight() + getYSpaceBetweenCells()));
}

int ExplorerControl::getCellNumberAt(const QZ::GP::Point& p) const
{
    const QZ::GP::Rect& r = getPosition();
    if (r.isEmpty() || !r.contains(p.x, p.y))
        return -1;
    const int row = getRowAt(p.y);
    // Without this test a point below the last row would name a cell of the next column: at 18 per
    // column, column 0 and row 18 make 18, the top cell of column 1.
    if (row >= getNumCellsPerColumn())
        return -1;
    return getCellNumber(getColumnAt(p.x), row);
}

int ExplorerControl::cellAtOrMinus(const QZ::GP::Point& p) const
{
    const int cell = getCellNumberAt(p);
    // Drops points in the empty part after the last cell; a -1 from the hit test passes through
    // unchanged.
    return cell < getNumCells() ? cell : -1;
}

void ExplorerControl::updateDistanceBorderToName()
{
    const int cells = getNumCells();
    QZ::XGL::Font* font = getFont(-1);
    // Measures only when the cell count changed. Without a font the cached count stays as it was,
    // so a later call tries again.
    if (cells == m_iCachedNumCells || font == nullptr)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), " %d ", cells);
    // The highest number with a space on each side sets the distance, so names line up whatever
    // number stands before them.
    m_iDistanceBorderToName = getDistanceBorderToNumber() + font->getStringWidth(text, -1);
    m_iCachedNumCells = cells;
}

// ---- drawing

void ExplorerControl::drawNumberAndText(int cell, const std::string& text, QZ::UIA::Picture& picture,
                                        int nameDistance, int topDistance, int rightDistance)
{
    QZ::XGL::Font* font = getFont(cell);
    if (font == nullptr)
        return;
    QZ::GP::Rect r;
    getCellRect(cell, r);
    char number[16];
    std::snprintf(number, sizeof(number), "%d", cell + 1);
    // The offset also shortens the box, which keeps its bottom at the cell's: a cell 20 high with
    // a topDistance of 3 leaves 17.
    const int top = r.y1 + topDistance;
    const int height = r.getHeight() - topDistance;
    font->draw(picture, r.x1 + getDistanceBorderToNumber(), top,
               r.getWidth() - rightDistance - getDistanceBorderToNumber(), height, number);
    if (!text.empty())
        font->draw(picture, r.x1 + nameDistance, top, r.getWidth() - rightDistance - nameDistance, height,
                   text.c_str());
}

bool ExplorerControl::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    ScrollableControl::onDraw(picture, region);
    PictureClip state(picture);
    const QZ::GP::Rect work = getWorkArea();
    const int perColumn = getNumCellsPerColumn();
    const int columns = getNumCols();
    const int cells = getNumCells();
    for (const QZ::GP::Rect& r : region) {
        // Clipping to the work area keeps partly scrolled cells from painting over the borders.
        if (state.clipTo(work.intersection(r)).isEmpty())
            continue;
        // The rectangle's corners become a range of columns and rows, so only cells it touches are
        // drawn.
        for (int column = getColumnAt(r.x1); column <= getColumnAt(r.x2) && column < columns; ++column)
            for (int row = getRowAt(r.y1); row <= getRowAt(r.y2) && row < perColumn; ++row) {
                const int cell = getCellNumber(column, row);
                // Numbers past the last cell occur in a short last column, or below the cells of a
                // single column that does not fill the work area.
                if (cell >= cells)
                    continue;
                drawCellBackground(cell, picture);
                drawCell(cell, picture);
            }
    }
    return true;
}

void ExplorerControl::drawCellBackground(int cell, QZ::UIA::Picture& picture)
{
    QZ::GP::Rect r;
    getCellRect(cell, r);
    picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(),
                     isCellMarkedOrSelected(cell) ? getMarkedCellBackgroundColor() : getUnMarkedCellBackgroundColor());
    // Marked and selected cells share a fill; the border tells the selected one apart.
    if (isCellSelected(cell))
        picture.drawRectangle(r.x1, r.y1, r.getWidth(), r.getHeight(), getSelectedCellBorderColor());
}

// ---- selection

void ExplorerControl::selectCell(int cell)
{
    // Shift rebuilds the marks from the anchor, Command leaves marks and anchor alone, and a plain
    // selection clears the marks and moves the anchor. With the anchor at 3, Shift on 6 marks 3 to
    // 6, and Shift on 1 after that marks 1 to 3.
    const uint32_t modifiers = getModifiers();
    if (modifiers & QZ::UIA::eModShift) {
        m_aMarked.clear();
        if (m_iAnchor == -1)
            m_iAnchor = getSelectedCellNumber();
        markCells(std::max(m_iAnchor, 0), cell);
    } else if (!(modifiers & QZ::UIA::eModCommand)) {
        m_aMarked.clear();
        m_iAnchor = cell;
    }
    // The hook is not asked again for the cell already selected, except in a grid of one cell,
    // where no other cell could be picked to bring it about.
    if (cell == getSelectedCellNumber() && getNumCells() != 1)
        return;
    // A refusal keeps the old selected cell, though marks and anchor have already changed.
    if (onSelectCell(cell))
        m_iSelected = cell;
}

void ExplorerControl::markCell(int cell)
{
    if (isCellMarked(cell))
        return;
    if (onMarkCell(cell))
        m_aMarked.insert(cell);
}

void ExplorerControl::markCells(int from, int to)
{
    const int last = getNumCells() - 1;
    // Both ends are included, in either order, and cut to the cells that exist. Each cell can be
    // refused on its own, and with no cells the loop does not run.
    for (int cell = std::max(0, std::min(from, to)); cell <= std::min(std::max(from, to), last); ++cell)
        markCell(cell);
}

void ExplorerControl::unMarkCell(int cell)
{
    if (isCellMarked(cell) && onUnMarkCell(cell))
        m_aMarked.erase(cell);
}

void ExplorerControl::invertCellMark(int cell)
{
    if (isCellMarked(cell))
        unMarkCell(cell);
    else
        markCell(cell);
}

void ExplorerControl::setSelected()
{
    if (QZ::XGL::Form* form = getForm()) {
        form->onControlSelected(*this, true);
        form->onControlKeyFocusChanged(*this, true);
    }
}

void ExplorerControl::setMouseCapture()
{
    if (PresetManagerForm* form = getPresetManagerForm())
        form->setSelectedControl(this);
    ScrollableControl::setMouseCapture();
    setSelected();
}

// ---- mouse

bool ExplorerControl::onMouseLDown(const QZ::GP::Point& p, unsigned long flags)
{
    // Command is left to onMouseLUp, which toggles the mark; toggling here too would undo it.
    if (flags & QZ::UIA::eModCommand)
        return false;
    const int cell = cellAtOrMinus(p);
    if (cell < 0)
        return false;
    // A press on a marked cell keeps the marks, so a drag can begin with the whole set; the
    // release narrows them.
    if (!isCellMarkedOrSelected(cell) || getNumCells() == 1) {
        selectCell(cell);
        invalidate(0);
    }
    return true;
}

bool ExplorerControl::onMouseLUp(const QZ::GP::Point& p, unsigned long flags)
{
    const int cell = cellAtOrMinus(p);
    if (cell < 0)
        return false;
    if (flags & QZ::UIA::eModCommand) {
        invertCellMark(cell);
        invalidate(0);
    } else if (!(flags & QZ::UIA::eModShift) && isCellMarkedOrSelected(cell)) {
        // A plain release without a drag leaves just this cell. After Shift the range made by the
        // press stays.
        selectCell(cell);
        invalidate(0);
    }
    return true;
}

bool ExplorerControl::onMouseLDblClick(const QZ::GP::Point&, unsigned long) { return onDoActionOnSelectedCell(); }

bool ExplorerControl::onMouseRDown(const QZ::GP::Point& p, unsigned long)
{
    const int cell = cellAtOrMinus(p);
    // A right press on a marked cell keeps the marks, so the menu can act on all of them.
    if (cell >= 0 && !isCellMarkedOrSelected(cell)) {
        selectCell(cell);
        invalidate(0);
    }
    if (!canContextMenu(p))
        return cell >= 0;
    m_pMenu->clear();
    fillContextMenu(*m_pMenu, p);
    m_pMenu->popup(p, getForm(), true, false);
    // The explorer lets go of the mouse before the menu takes it.
    releaseMouseCapture();
    m_pMenu->setMouseCapture();
    return true;
}

bool ExplorerControl::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (controlID != kContextMenuID || event != QZ::XGL::eCtlValueChanged || data == nullptr)
        return false;
    auto* chosen = static_cast<QZ::XGL::PopupMenuEventData*>(data);
    // The event may name another menu, and the index is then looked up there; the position passed
    // on is still that of the explorer's own menu.
    QZ::XGL::PopupMenu* menu = chosen->menu != nullptr ? chosen->menu : m_pMenu.get();
    const QZ::XGL::PopupMenu::Entry* entry = menu->getEntry(chosen->index);
    if (chosen->index == -1 || entry == nullptr)
        return false;
    const QZ::GP::Rect& at = m_pMenu->getMenuRect();
    return onContextMenuCommand(chosen->index, entry->text.c_str(), entry->userData, at.getTopLeft());
}

bool ExplorerControl::onMouseWheel(int delta)
{
    // One column's width sideways or one row's height up and down; the
    // column layout scrolls sideways, Shift turns the direction.
    bool vertical = getLayout() == eLayoutOneColumn;
    if (getModifiers() & QZ::UIA::eModShift)
        vertical = !vertical;
    // A positive delta raises the origin and brings earlier cells into view; at the default
    // height, a delta of -1 lowers it by 20 + 2 = 22.
    const QZ::GP::Point origin = getOrigin();
    if (vertical)
        setOrigin(QZ::GP::Point(origin.x, origin.y + delta * (getCellHeight() + getYSpaceBetweenCells())), false);
    else
        setOrigin(QZ::GP::Point(origin.x + delta * (getColumnWidth() + getXSpaceBetweenCells()), origin.y), false);
    invalidate(0);
    return true;
}

// ---- keys

bool ExplorerControl::onKeyDown(unsigned long key)
{
    // Modifier bits are stripped first, so Return acts with or without them. The other keys act on
    // release, in onKeyUp.
    if ((key & ~uint32_t(QZ::UIA::eModAll)) != kKeyReturn)
        return false;
    onDoActionOnSelectedCell();
    return true;
}

bool ExplorerControl::goToCell(int target, bool direct)
{
    const int cells = getNumCells();
    if (!direct) {
        if (cells == 0 || target < 0)
            target = 0;
        else
            target = std::min(target, cells - 1);
        // Tested after clamping, so Down on the last cell stops here and keeps the marks.
        if (target == getSelectedCellNumber())
            return false;
    }
    selectCell(target);
    // Scrolls to the cell really selected, since onSelectCell may have refused the target.
    scrollToCell(getSelectedCellNumber());
    invalidate(0);
    return true;
}

bool ExplorerControl::typeDigit(int digit)
{
    const uint64_t now = s_pClock();
    const bool within = m_uLastDigitTime != 0 && now - m_uLastDigitTime <= kTypingWindowMs;
    // Typing 1 and then 2 within the window makes 12, which selects index 11. With only 8 cells,
    // 12 is cut to 8 and selects index 7.
    uint32_t number = within ? m_uTypedNumber * 10 + uint32_t(digit) : uint32_t(digit);
    const int cells = getNumCells();
    if (number > uint32_t(cells))
        number = uint32_t(std::max(cells, 0));
    const int target = number == 0 ? 0 : int(number) - 1;
    // Stores the number after the cut, so the next digit continues from the cell reached.
    m_uTypedNumber = uint32_t(target) + 1;
    selectCell(target);
    scrollToCell(getSelectedCellNumber());
    invalidate(0);
    // Zero means that no digit was typed yet, so a clock reading of 0 is kept as 1.
    m_uLastDigitTime = now == 0 ? 1 : now;
    return true;
}

bool ExplorerControl::onKeyUp(unsigned long key)
{
    if (key & QZ::UIA::eModAll)
        return false;
    const int s = getSelectedCellNumber();
    const int rows = getNumRows();
    switch (key) {
    case kKeySpace:
    case kKeyF2: onEditCell(s); return true;
    case kKeyHome: return goToCell(0, true);
    case kKeyEnd: return getNumCells() > 0 && goToCell(getNumCells() - 1, true);
    case kKeyPageUp:
    // In the column layout a step of one column's rows keeps the row: with 18 rows, Left from cell
    // 20 goes to cell 2.
    case kKeyLeft: return goToCell(s - rows, false);
    case kKeyPageDown:
    case kKeyRight: return goToCell(s + rows, false);
    case kKeyUp: return goToCell(s - 1, false);
    case kKeyDown: return goToCell(s + 1, false);
    default: break;
    }
    if (key >= '0' && key <= '9')
        return typeDigit(int(key - '0'));
    if (key >= kKeyPad0 && key <= kKeyPad0 + 9)
        return typeDigit(int(key - kKeyPad0));
    // Changes nothing while an existing cell is selected; with none selected, -1 clamps to 0 and
    // the first cell is chosen.
    return goToCell(s, false);
}

// ---- scrolling

void ExplorerControl::scrollToCell(int cell)
{
    QZ::GP::Rect r;
    getCellRect(cell, r);
    const QZ::GP::Rect& work = getWorkArea();
    QZ::GP::Point origin = getOrigin();
    // Moves the origin by the overhang only: a cell ending at 232 in a work area ending at 210
    // shifts it by -22.
    if (r.x1 < work.x1)
        origin.x += work.x1 - r.x1;
    else if (r.x2 > work.x2)
        origin.x -= r.x2 - work.x2;
    if (r.y1 < work.y1)
        origin.y += work.y1 - r.y1;
    else if (r.y2 > work.y2)
        origin.y -= r.y2 - work.y2;
    setOrigin(origin, false);
    invalidate(0);
}

void ExplorerControl::scrollCellForward() { goToCell(getSelectedCellNumber() + 1, false); }
void ExplorerControl::scrollCellBackward() { goToCell(getSelectedCellNumber() - 1, false); }

void ExplorerControl::scrollPageForward()
{
    if (getCellWidth() != 0)
        goToCell(getSelectedCellNumber() + getNumRows(), false);
}

void ExplorerControl::scrollPageBackward()
{
    if (getCellWidth() != 0)
        goToCell(getSelectedCellNumber() - getNumRows(), false);
}

// ---- menu commands

bool ExplorerControl::onMenuCommandCopy()
{
    copyToClipboard();
    invalidate(0);
    return true;
}

bool ExplorerControl::onMenuCommandCut()
{
    cutToClipboard();
    invalidate(0);
    return true;
}

bool ExplorerControl::onMenuCommandPaste()
{
    insertFromClipboard();
    invalidate(0);
    return true;
}

bool ExplorerControl::onMenuCommandDelete()
{
    if (!onDeleteCell(getSelectedCellNumber()))
        return false;
    // The deletion may have changed the selection, so its number is read again.
    scrollToCell(getSelectedCellNumber());
    invalidate(0);
    return true;
}

bool ExplorerControl::onMenuCommandSelectAll()
{
    const int cells = getNumCells();
    if (cells == 0)
        return false;
    // Sets marks only, leaving the selected cell and the anchor; onMarkCell can still refuse
    // single cells.
    for (int cell = 0; cell < cells; ++cell)
        markCell(cell);
    invalidate(0);
    return true;
}

} // namespace QZ::PM::GUI
