/*
 * Runs a cascading menu as the form manager's overlay control, with the open levels as child
 * controls of the embedded form. A level's control ID is its depth, so an index path of length n
 * belongs to level n, and m_iLevelCount has to match the levels that are open. popup() shows the
 * overlay, then adds level 0; timer ticks turn a pending path and its countdown into
 * openSubMenu(), which drops deeper levels before it adds one. Placing a level ends by refitting
 * this control's own rectangle.
 */
#include "xgl/src/Controls/PopupMenuControlBase_XGL.h"

#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Detail/MenuControl_XGL.h"
#include "xgl/src/Detail/MenuEntry_XGL.h"
#include "xgl/src/Detail/MenuEventGuard_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>
#include <vector>

namespace QZ::XGL {

PopupMenuControlBase::PopupMenuControlBase()
{
    setID(kControlID);
    setSelectable(true);
}

PopupMenuControlBase::~PopupMenuControlBase() { close(); }

// --- Life on the overlay form ------------------------------------------------------

void PopupMenuControlBase::onInit(Form* form)
{
    SubFormControl::onInit(form);
    if (Form* inner = getEmbeddedForm()) {
        // The old mode is read before it is overwritten, so a repeated onInit() finds eDrawNothing
        // and skips the second initialisation and redraw.
        const bool changed = inner->getBackgroundDrawMode() != eDrawNothing;
        inner->setBackgroundDrawMode(eDrawNothing);
        if (changed) {
            inner->init();
            inner->invalidate(0);
        }
    }
}

void PopupMenuControlBase::onDestroy()
{
    if (Form* inner = getEmbeddedForm())
        inner->removeAllControls();
    // The next level takes its ID from this counter, so a new root level gets depth 0 only if the
    // count goes back with the levels.
    m_iLevelCount = 0;
    SubFormControl::onDestroy();
}

bool PopupMenuControlBase::isOpen() const
{
    return m_pFormManager && getForm() == &m_pFormManager->getOverlayForm();
}

void PopupMenuControlBase::popup(const GP::Point& point, FormManager* formManager)
{
    // Has to come before the new manager is stored, because close() ends by setting m_pFormManager
    // to null.
    close();
    m_iLevelCount = 0;
    m_pFormManager = formManager;
    if (!formManager)
        return;
    // The root level is sized and bounded by getForm(), so the control must be on the overlay form
    // before addMenuControl() runs.
    formManager->showOverlayControl(*this);
    setPosition(GP::Rect(point.x, point.y, point.x, point.y));
    addMenuControl(GP::Point(0, 0), tMenuIndexPath(), 0);
    captureTheMouse();
}

void PopupMenuControlBase::close()
{
    m_pendingPath.clear();
    m_iSubMenuCountdown = -1;
    m_iLevelCount = 0;
    // Only while this menu is the overlay control: another menu shown since
    // then is not this one's to hide.
    if (isOpen())
        m_pFormManager->hideOverlayControl();
    // A closed menu keeps no form manager: it may go before the menu does.
    m_pFormManager = nullptr;
}

// --- Events --------------------------------------------------------------------------

bool PopupMenuControlBase::onEvent(uint32_t event, UIA::EventData* data)
{
    // A menu whose content changed under it must not take the window's event
    // loop down: the failure is logged and the menu closes.
    bool failed = true;
    const bool handled = DETAIL::guardMenuEvent("Popup menu", event, [&] {
        const bool result = dispatchEvent(event, data);
        // Reached only when dispatchEvent() returns, so an exception leaves the flag set. The
        // returned bool cannot show this, since false also means an event that nobody took.
        failed = false;
        return result;
    });
    if (failed)
        close();
    return handled;
}

bool PopupMenuControlBase::dispatchEvent(uint32_t event, UIA::EventData* data)
{
    if (event == UIA::eEvtTimer)
        onTimerTick();
    else if (event == eTkCaptureLost)
        close();
    if (SubFormControl::onEvent(event, data))
        return true;
    if (event != UIA::eEvtMouseButton || !data)
        return false;
    auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
    if (mouse->action == 2)
        return false;
    const GP::Rect& r = getPosition();
    // Mouse positions are in form coordinates and level rectangles are relative to this control:
    // with the control at (100, 50), a press at (130, 60) is tested as (30, 10).
    if (pointOnALevel(GP::Point(mouse->x - r.x1, mouse->y - r.y1)))
        return true;
    close();
    return false;
}

void PopupMenuControlBase::onTimerTick()
{
    // A countdown of 10 opens the sub-menu on the tenth tick, a countdown of 0 on the next one,
    // and -1 passes both tests untouched.
    if (m_iSubMenuCountdown > 0)
        --m_iSubMenuCountdown;
    if (m_iSubMenuCountdown == 0) {
        openSubMenu();
        m_iSubMenuCountdown = -1;
    }
}

bool PopupMenuControlBase::pointOnALevel(const GP::Point& point) const
{
    const Form* inner = getEmbeddedForm();
    if (!inner)
        return false;
    // The levels are tested one by one because the control's rectangle is their union and can
    // include corners that no level covers.
    for (const Control* level : inner->getControls())
        if (level->getPosition().contains(point.x, point.y))
            return true;
    return false;
}

void PopupMenuControlBase::notifyPath(uint32_t event, const tMenuIndexPath& path, Control* level)
{
    // The record lives on the stack and points at the caller's path, so a listener must copy what
    // it wants to keep.
    MenuEventData data;
    data.path = &path;
    data.level = level;
    notifyListeners(event, &data, true);
}

void PopupMenuControlBase::onMenuEntryHighlighted(const tMenuIndexPath& path)
{
    notifyPath(eMnuEntryHighlighted, path);
}

void PopupMenuControlBase::onSubMenuClose(const tMenuIndexPath& path) { notifyPath(eMnuLevelDestroyed, path); }

void PopupMenuControlBase::onMenuEntrySelection(const tMenuIndexPath& path)
{
    notifyPath(eMnuEntryChosen, path);
    // The type is read after the listeners have run, so content changed by a listener decides what
    // happens next.
    switch (getMenuEntryType(path)) {
    case DETAIL::MenuEntry::eMenuEntrySubMenu:
        m_pendingPath = path;
        m_iSubMenuCountdown = 0;
        break;
    case DETAIL::MenuEntry::eMenuEntryCommon:
    case DETAIL::MenuEntry::eMenuEntryCheckbox:
        close();
        break;
    default:
        break;
    }
}

// --- Levels ----------------------------------------------------------------------------

PopupMenuControlBase::tMenuLevel* PopupMenuControlBase::levelAtDepth(size_t depth) const
{
    const Form* inner = getEmbeddedForm();
    // Relies on addMenuControl() giving a level its depth as ID, and on the embedded form holding
    // nothing but levels, which makes the cast valid.
    return inner ? static_cast<tMenuLevel*>(inner->getControl(uint32_t(depth))) : nullptr;
}

PopupMenuControlBase::tMenuLevel* PopupMenuControlBase::findMenuControl(const tMenuIndexPath& path) const
{
    return levelAtDepth(path.size());
}

void PopupMenuControlBase::captureTheMouse()
{
    if (Form* inner = getEmbeddedForm())
        SubFormControl::setMouseCapture(*inner);
}

void PopupMenuControlBase::startSubMenuTimeOut(const tMenuIndexPath& path)
{
    m_pendingPath = path;
    m_iSubMenuCountdown = m_iSubMenuDelay;
}

void PopupMenuControlBase::addMenuControl(const GP::Point& position, const tMenuIndexPath& path,
                                          int firstEntryOffset)
{
    Form* inner = getEmbeddedForm();
    if (!inner)
        return;
    tMenuLevel* level = createMenuControl(path, firstEntryOffset);
    if (!level)
        return;
    notifyPath(eMnuLevelCreated, path, level);
    // Levels are added one at a time after the deeper ones are gone: with a root and one sub-menu
    // open the count is 2, and the next level gets ID 2.
    level->setID(uint32_t(m_iLevelCount++));
    inner->addControl(level);
    const Form* form = getForm();
    level->setToOptimalSize(form ? form->getVisibleSize() : GP::Point(0, 0));
    const GP::Rect& size = level->getPosition();
    setControlPosition(level, GP::Rect(position.x, position.y, position.x + size.getWidth(),
                                       position.y + size.getHeight()));
}

void PopupMenuControlBase::openSubMenu()
{
    if (m_pendingPath.empty())
        return;
    // A copy is used because a listener that calls close() during the steps below would clear
    // m_pendingPath.
    const tMenuIndexPath path = m_pendingPath;
    tMenuIndexPath parentPath = path;
    const int index = parentPath.back();
    parentPath.pop_back();
    // For the path {2, 1} the parent path {2} is level 1, so levels 2 and deeper are removed and
    // the new one takes ID 2.
    closeAllSubMenusUnder(parentPath);
    if (getMenuEntryType(path) != DETAIL::MenuEntry::eMenuEntrySubMenu)
        return;
    const tMenuLevel* parent = findMenuControl(parentPath);
    if (!parent)
        return;
    // The entry index less the level's first entry offset is its row. A last cell ending at (80,
    // 40) in a level at (100, 0), with origin (0, 0) and offsets of -10, opens the sub-menu at
    // (170, 30).
    const GP::Rect cell = parent->getCellPos(index - parent->getFirstEntryOffset(), parent->getNumCols() - 1);
    const GP::Rect& at = parent->getPosition();
    const GP::Point origin = parent->getOrigin();
    addMenuControl(GP::Point(cell.x2 + at.x1 + origin.x + m_iSubMenuOffsetX,
                             cell.y2 + at.y1 + origin.y + m_iSubMenuOffsetY),
                   path, 0);
    m_pendingPath.clear();
}

void PopupMenuControlBase::closeAllSubMenusUnder(const tMenuIndexPath& path)
{
    Form* inner = getEmbeddedForm();
    if (!inner)
        return;
    // The IDs are collected first because removing a control changes the list being walked;
    // sorting through reverse iterators then puts the deepest level first.
    std::vector<uint32_t> deeper;
    for (const Control* level : inner->getControls())
        if (level->getID() > path.size())
            deeper.push_back(level->getID());
    std::sort(deeper.rbegin(), deeper.rend());
    for (uint32_t id : deeper) {
        inner->removeControl(id);
        --m_iLevelCount;
    }
}

GP::Rect PopupMenuControlBase::getAllControlsBoundRect() const
{
    const Form* inner = getEmbeddedForm();
    if (!inner || inner->getControls().empty())
        return GP::Rect();
    GP::Rect bounds = inner->getControls().front()->getPosition();
    for (const Control* level : inner->getControls()) {
        const GP::Rect& r = level->getPosition();
        bounds = GP::Rect(std::min(bounds.x1, r.x1), std::min(bounds.y1, r.y1), std::max(bounds.x2, r.x2),
                          std::max(bounds.y2, r.y2));
    }
    return bounds;
}

GP::Rect PopupMenuControlBase::moveInside(const GP::Rect& bounds, const GP::Rect& rect)
{
    GP::Rect r = rect;
    // The right and bottom edges are corrected last and so win: a span of -20 to 130 in bounds of
    // 0 to 100 moves to 0 to 150, then to -50 to 100.
    if (r.x1 < bounds.x1)
        r.moveBy(bounds.x1 - r.x1, 0);
    if (r.y1 < bounds.y1)
        r.moveBy(0, bounds.y1 - r.y1);
    if (r.x2 > bounds.x2)
        r.moveBy(bounds.x2 - r.x2, 0);
    if (r.y2 > bounds.y2)
        r.moveBy(0, bounds.y2 - r.y2);
    return r;
}

void PopupMenuControlBase::setControlPosition(Control* control, const GP::Rect& rect)
{
    Form* inner = getEmbeddedForm();
    if (!control || !inner)
        return;
    const GP::Rect& self = getPosition();
    GP::Rect r = rect;
    r.moveBy(self.x1, self.y1);
    const GP::Point formSize = getForm() ? getForm()->getVisibleSize() : GP::Point(0, 0);
    const GP::Rect bounds(0, 0, formSize.x, formSize.y);

    const uint32_t depth = control->getID();
    if (depth > 0) {
        const tMenuLevel* parent = levelAtDepth(depth - 1);
        const auto* level = static_cast<const tMenuLevel*>(control);
        // The distance from the place right of the parent to the mirrored one on its left: inner
        // widths of 120 and 100 with an offset of -10 give 200.
        const int d = (parent ? parent->getInnerWidth() : 0) + level->getInnerWidth() + 2 * m_iSubMenuOffsetX;
        const tMenuLevel* grandParent = depth > 1 ? levelAtDepth(depth - 2) : nullptr;
        if (parent && grandParent && parent->getPosition().x1 < grandParent->getPosition().x1) {
            // The parent opened to the left: keep going left while there is room.
            r.moveBy(-d, 0);
            if (r.x1 - m_iSubMenuOffsetX < bounds.x1)
                r.moveBy(d, 0);
        } else if (formSize.x <= r.x2 + m_iSubMenuOffsetX) {
            r.moveBy(-d, 0);
        }
    }
    r = moveInside(bounds, r);
    r.moveBy(-self.x1, -self.y1);
    control->setPosition(r);

    // The control covers the levels exactly; they stay where they are on screen.
    const GP::Rect all = getAllControlsBoundRect();
    // The levels and the control move by opposite amounts: if the leftmost level is at -90 in a
    // control at 300, it goes to 0 and the control to 210.
    inner->moveAllControlsBy(GP::Point(-all.x1, -all.y1));
    const GP::Rect now = getPosition();
    setPosition(GP::Rect(now.x1 + all.x1, now.y1 + all.y1, now.x1 + all.x2, now.y1 + all.y2));
}

} // namespace QZ::XGL
