/*
 * Presents one node of the owner's entry tree as list rows and turns pointer events over them into
 * highlight, sub-menu and selection calls on the owner. Entries are looked up afresh through the
 * owner for each request, by extending m_path with the row plus the entry offset. onEvent tries
 * the level's own mouse handling first and leaves the rest to List; while m_bListCapture is set,
 * List gets the events directly. The form's control IDs order the levels: ID - 1 is the parent, ID
 * + 1 the level opened from this one.
 */
#include "xgl/src/Detail/MenuControl_XGL.h"

#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <stdexcept>

namespace QZ::XGL::DETAIL {

namespace {
// The movement start point once the threshold is passed for good.
constexpr GP::Point kMenuThresholdPassed{-16, -16};
} // namespace

template <class List>
MenuControl<List>::MenuControl(PopupMenuControlBase& owner, const tMenuIndexPath& path, int firstEntryOffset)
    : m_owner(owner), m_path(path), m_iFirstEntryOffset(firstEntryOffset)
{
    Control::setSelectable(true);
}

template <class List>
MenuControl<List>::~MenuControl()
{
    // The owner is held by reference and called here, so it must outlive the level.
    m_owner.onSubMenuClose(m_path);
}

// --- Content -------------------------------------------------------------------------

// The levels ask the menu for their rows while they draw and handle events;
// a tree changed under an open menu answers "no entry" instead of throwing.
template <class List>
MenuEntry* MenuControl<List>::getMenuEntry(int row) const
{
    try {
        return m_owner.getMenuEntry(rowPath(row));
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

template <class List>
int32_t MenuControl<List>::getMenuEntryType(int row) const
{
    const MenuEntry* entry = getMenuEntry(row);
    // 0 means no entry; the kinds in MenuEntry start at 1.
    return entry ? entry->getMenuEntryType() : 0;
}

template <class List>
int MenuControl<List>::getNumRows() const
{
    try {
        return m_owner.getNumEntries(m_path);
    } catch (const std::out_of_range&) {
        return 0;
    }
}

template <class List>
bool MenuControl<List>::getRowEnabled(int row) const
{
    const MenuEntry* entry = getMenuEntry(row);
    return entry && entry->isEnabled();
}

template <class List>
void MenuControl<List>::getCellValue(int row, int, AlphaNumericalValue& value)
{
    const MenuEntry* entry = getMenuEntry(row);
    switch (entry ? entry->getMenuEntryType() : 0) {
    case MenuEntry::eMenuEntryCommon:
    case MenuEntry::eMenuEntrySubMenu:
    case MenuEntry::eMenuEntryCheckbox:
        // The cast relies on entries of these three kinds being CommonMenuEntry objects; a class
        // that reports one of the kinds without deriving from it would be misread.
        m_cellValue.setString(static_cast<const CommonMenuEntry*>(entry)->getText());
        break;
    case MenuEntry::eMenuEntrySeparator:
        // All rows share m_cellValue, so a separator must overwrite the text an earlier row left
        // in it.
        m_cellValue.setString(std::string());
        break;
    default:
        break;
    }
    value.setValue(m_cellValue);
}

template <class List>
std::string MenuControl<List>::getHeaderText(int)
{
    return m_cellValue.getString();
}

// --- Highlight -------------------------------------------------------------------------

template <class List>
void MenuControl<List>::setRowSelected(int row, bool selected)
{
    // Clearing ignores the row number, so a caller moving the highlight must deselect the old row
    // before it selects the new one.
    if (!selected) {
        m_iHighlightedRow = -1;
        return;
    }
    // Stored before the owner is called, so that a callback asking this level for its highlight
    // already gets the new row.
    m_iHighlightedRow = row;
    const tMenuIndexPath path = rowPath(row);
    m_owner.onMenuEntryHighlighted(path);
    m_owner.startSubMenuTimeOut(path);
}

template <class List>
void MenuControl<List>::updateParentsPath()
{
    // The ID serves as the depth. Level 0 has no parent, and the check for it also keeps the
    // unsigned depth - 1 from wrapping around.
    const uint32_t depth = Control::getID();
    Form* form = Control::getForm();
    if (depth == 0 || !form || m_path.empty())
        return;
    auto* parent = static_cast<MenuControl*>(form->getControl(depth - 1));
    if (!parent)
        return;
    // Reverses rowPath: the last index of this path counts entries of the parent's node. With path
    // {2, 5} and a parent offset of 1, the parent's row is 4.
    const int row = m_path.back() - parent->m_iFirstEntryOffset;
    // A parent that is already right needs no redraw, but the levels above it may still be wrong,
    // so the climb goes on.
    if (parent->getRowSelected(row)) {
        parent->updateParentsPath();
        return;
    }
    // Set directly instead of through setRowSelected, which would report a highlight to the owner
    // and start the sub-menu delay again. The invalidate that follows continues the climb, since
    // it calls updateParentsPath on the parent.
    parent->m_iHighlightedRow = row;
    parent->invalidate(0);
}

template <class List>
void MenuControl<List>::invalidate(uint32_t aspects)
{
    updateParentsPath();
    List::invalidate(aspects);
}

template <class List>
void MenuControl<List>::setOrigin(GP::Point origin, bool noClamp)
{
    // Runs for each call, even when the origin turns out to be the same as before.
    m_owner.closeAllSubMenusUnder(m_path);
    List::setOrigin(origin, noClamp);
}

template <class List>
int MenuControl<List>::getInnerWidth() const
{
    const GP::Rect& borders = this->getPaneBorders();
    // For example, a width of 200 with borders of 3 and 3 leaves 194, and a shown scroll bar with
    // a distance of 14 leaves 180.
    int width = Control::getPosition().getWidth() - borders.x1 - borders.x2;
    if (this->isVertScrollbarVisible())
        width -= this->getSBWorkAreaDist();
    return width;
}

// --- Events ----------------------------------------------------------------------------

template <class List>
bool MenuControl<List>::releaseMouseCapture()
{
    // Ends the state in which events bypass the level. The capture then passes to the owner
    // instead of staying free.
    m_bListCapture = false;
    ListControlBase::releaseMouseCapture();
    m_owner.captureTheMouse();
    return true;
}

template <class List>
bool MenuControl<List>::hasDeeperLevel() const
{
    const Form* form = Control::getForm();
    return form && form->getControl(Control::getID() + 1);
}

template <class List>
bool MenuControl<List>::onEvent(uint32_t event, UIA::EventData* data)
{
    // During a capture the list took itself, such as a drag, rows must not follow the pointer, so
    // the whole block is skipped.
    if (!m_bListCapture && data) {
        if (event == UIA::eEvtMouseMove && !this->hasMouseCapture())
            return onLevelMouseMove(static_cast<UIA::MouseMoveEventData*>(data));
        if (event == UIA::eEvtMouseButton && static_cast<UIA::MouseButtonEventData*>(data)->action == 2
            && m_iHighlightedRow >= 0)
            if (onLevelMouseButton(static_cast<UIA::MouseButtonEventData*>(data)))
                return true;
        // With a deeper level open, the highlight stays on the row that leads to it. The list
        // receives the leave event in either case.
        if (event == UIA::eEvtMouseLeave && !hasDeeperLevel()) {
            this->clearSelections(true);
            invalidate(0);
        }
    }
    return handOnToList(event, data);
}

template <class List>
bool MenuControl<List>::passesMoveThreshold(const GP::Point& point)
{
    // m_moveStart has three states: nothing seen yet, a start point, and passed, which is never
    // left again.
    if (m_moveStart == kMenuThresholdPassed)
        return true;
    if (m_moveStart == GP::Point(-1, -1)) {
        m_moveStart = point;
        return false;
    }
    const int dx = point.x - m_moveStart.x;
    const int dy = point.y - m_moveStart.y;
    // Compares squares to avoid a root. From (100, 100), a move to (103, 103) gives 18 and is
    // ignored; (103, 104) gives 25 and passes.
    if (dx * dx + dy * dy < kMoveThreshold * kMoveThreshold)
        return false;
    m_moveStart = kMenuThresholdPassed;
    return true;
}

template <class List>
bool MenuControl<List>::onLevelMouseMove(UIA::MouseMoveEventData* move)
{
    const GP::Point point(move->x, move->y);
    if (!passesMoveThreshold(point))
        return false;
    if (!this->getWorkArea().contains(point.x, point.y))
        return true;
    const auto [row, col] = this->getCellUnderPoint(point);
    if (row < 0 || col < 0 || row >= getNumRows() || col >= getNumCols())
        return true;
    const MenuEntry* entry = getMenuEntry(row);
    if (!entry || !entry->isSelectable())
        return true;
    const bool highlighted = getRowSelected(row);
    // Moves within the highlighted row do not enter it again, except when its cell is editable and
    // no edit is running.
    if (!highlighted || (this->isCellEditable(row, col) && !this->isInEditMode()))
        this->onEnterRow(row, col, false, false, highlighted);
    return true;
}

template <class List>
bool MenuControl<List>::onLevelMouseButton(UIA::MouseButtonEventData* button)
{
    // Answering false lets onEvent pass the click to the list, for parts outside the rows.
    if (!this->getWorkArea().contains(button->x, button->y))
        return false;
    // A release over a row that cannot be highlighted (a separator) leaves the
    // highlight on the row before it: that row is not chosen.
    if (this->getCellUnderPoint(GP::Point(button->x, button->y)).first != m_iHighlightedRow)
        return true;
    const MenuEntry* entry = getMenuEntry(m_iHighlightedRow);
    // A disabled or unselectable entry is not chosen, yet the answer is still true, so the list
    // does not see the event.
    if (entry && entry->isEnabled() && entry->isSelectable()) {
        // Choosing may close the menu and delete this level: nothing of the
        // level is touched afterwards.
        m_owner.onMenuEntrySelection(rowPath(m_iHighlightedRow));
    }
    return true;
}

template <class List>
bool MenuControl<List>::handOnToList(uint32_t event, UIA::EventData* data)
{
    // Sampled before the call, because only a change from no capture to capture shows that the
    // list started a drag with this event.
    const bool hadCapture = this->hasMouseCapture();
    const bool handled = List::onEvent(event, data);
    if (!hadCapture && this->hasMouseCapture()) {
        m_bListCapture = true;
        m_owner.closeAllSubMenusUnder(m_path);
    }
    return handled;
}

// The member definitions are in this source file, so a level over another list type needs its own
// instantiation here to link.
template class MenuControl<ListControlDefImpl>;

} // namespace QZ::XGL::DETAIL
