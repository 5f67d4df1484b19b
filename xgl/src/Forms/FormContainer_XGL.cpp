/*
 * Keeps a packed array of forms with their rectangles in container coordinates, and routes events
 * to them. Mouse events go to the capturing form or else to the first visible form under the
 * point, key events stop at the first form that handles them, and other events mostly go to every
 * visible form. Changes to size or visibility pass through onFormChanged and then doLayout. The
 * hover, capture and cursor pointers refer to forms without owning them, so each path that takes a
 * form out of the array clears them too.
 */
#include "xgl/src/Forms/FormContainer_XGL.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <algorithm>

namespace QZ::XGL {

namespace {

// Raises a guard counter for a scope, lowering it also when a form throws.
struct GuardRaise {
    explicit GuardRaise(int32_t& counter) : m_counter(counter) { ++m_counter; }
    ~GuardRaise() { --m_counter; }
    // A copy would lower the counter a second time.
    GuardRaise(const GuardRaise&) = delete;
    GuardRaise& operator=(const GuardRaise&) = delete;
    int32_t& m_counter;
};

} // namespace

FormContainer::~FormContainer() { resetForms(); }

bool FormContainer::sendEvent(uint32_t event, UIA::EventData* data) { return onEvent(event, data); }

// --- Forms ------------------------------------------------------------------------

FormContainer::tFormEntry* FormContainer::findEntry(const Form* form)
{
    // The result points into m_forms, so it is good only until a removal shifts the entries.
    tFormEntry* end = m_forms + m_uCount;
    tFormEntry* it = std::find_if(m_forms, end, [form](const tFormEntry& e) { return e.form == form; });
    return it == end ? nullptr : it;
}

const FormContainer::tFormEntry* FormContainer::findEntry(const Form* form) const
{
    return const_cast<FormContainer*>(this)->findEntry(form);
}

FormContainer::tFormEntry* FormContainer::entryAtPoint(const GP::Point& point)
{
    // Where visible forms overlap, the one added earlier wins.
    for (uint32_t i = 0; i < m_uCount; ++i)
        if (m_forms[i].form->isVisible() && m_forms[i].layout.contains(point.x, point.y))
            return &m_forms[i];
    return nullptr;
}

void FormContainer::initResourceManagerForForm(Form* form)
{
    // A manager the form already has is kept; otherwise the form gets the shared one, if a manager
    // container can be reached.
    if (form->getResourceManager())
        return;
    if (ManagerContainer* manager = getManagerContainer())
        form->setResourceManager(manager->getResourceManager());
}

// Returns the number of forms after the call, not an index. When the array is full the count is
// unchanged and the container does not take the form, so it stays with the caller.
uint32_t FormContainer::addForm(Form* form, const GP::Rect& layout, bool visible)
{
    if (m_uCount == kMaxForms) {
        GP::DebugTrace::outputString("Form container full: form %u refused\n", form->getID());
        return m_uCount;
    }
    initResourceManagerForForm(form);
    // The entry goes in before the form is touched, so that onFormChanged finds it and can fit the
    // layout if the form settles on a size other than the one requested.
    m_forms[m_uCount++] = {form, layout};
    form->setFormContainer(this);
    form->setVisibleSize(GP::Point(layout.getWidth(), layout.getHeight()));
    form->setVisible(visible);
    onFormChanged(*form);
    doLayout(form);
    return m_uCount;
}

uint32_t FormContainer::addForm(Form* form, bool visible)
{
    // Stacks the form below the visible ones: with bottoms at 30 and 50, a form of 100 x 20 gets
    // the rectangle (0, 50, 100, 70). Hidden forms take no room.
    int32_t top = 0;
    for (uint32_t i = 0; i < m_uCount; ++i)
        if (m_forms[i].form->isVisible())
            top = std::max(top, m_forms[i].layout.y2);
    const GP::Point size = form->getVisibleSize();
    return addForm(form, GP::Rect(0, top, size.x, top + size.y), visible);
}

uint32_t FormContainer::createAndAddForm(Form* form, uint32_t resourceID, bool visible)
{
    // The resource manager is set before create runs, and create runs before addForm reads the
    // form's visible size for stacking.
    initResourceManagerForForm(form);
    form->create(resourceID);
    return addForm(form, visible);
}

uint32_t FormContainer::createAndAddForm(Form* form, uint32_t resourceID, const GP::Rect& layout, bool visible)
{
    initResourceManagerForForm(form);
    form->create(resourceID);
    return addForm(form, layout, visible);
}

// Drops each reference to the form without calling it: the pointer is only compared, and there is
// no hiding, deInit or release as in removeForm. An unknown form changes nothing.
void FormContainer::forgetForm(const Form* form)
{
    if (m_pHoverForm == form)
        m_pHoverForm = nullptr;
    if (m_pCaptureForm == form)
        m_pCaptureForm = nullptr;
    if (m_pCursorForm == form)
        m_pCursorForm = nullptr;
    if (tFormEntry* entry = findEntry(form)) {
        // Shifting keeps the order of the remaining forms, which hit testing and event delivery
        // depend on. Removing A from A, B, C leaves B, C and one cleared slot.
        std::copy(entry + 1, m_forms + m_uCount, entry);
        m_forms[--m_uCount] = tFormEntry();
    }
}

// Hides the form while its entry still exists, so the layout pass sees it as hidden, and clears
// the references afterwards because hiding calls into the form. A form that is not in the array is
// neither deinitialised nor released.
void FormContainer::removeForm(Form* form)
{
    if (form->isVisible())
        setVisible(*form, false);
    if (m_pHoverForm == form)
        m_pHoverForm = nullptr;
    if (m_pCaptureForm == form)
        m_pCaptureForm = nullptr;
    if (m_pCursorForm == form)
        m_pCursorForm = nullptr;
    tFormEntry* entry = findEntry(form);
    if (!entry)
        return;
    // The entry is gone before deInit and releaseForm run, so a call back from the form no longer
    // finds it here. The release comes last, as it may delete the form.
    std::copy(entry + 1, m_forms + m_uCount, entry);
    m_forms[--m_uCount] = tFormEntry();
    form->deInit();
    releaseForm(form);
}

void FormContainer::resetForms()
{
    // The count and the references are cleared before the first release, so a form that calls back
    // while being released sees an empty container. The saved count still reaches the old entries.
    const uint32_t count = m_uCount;
    m_uCount = 0;
    m_pHoverForm = nullptr;
    m_pCaptureForm = nullptr;
    m_pCursorForm = nullptr;
    for (uint32_t i = 0; i < count; ++i)
        releaseForm(m_forms[i].form);
}

void FormContainer::releaseForm(Form* form)
{
    // Owned forms are deleted. Others are only detached, and only while they still point here, so
    // a form that has since been given another container keeps it.
    if (m_bOwnsForms) {
        delete form;
        return;
    }
    // A form that outlives its container (and the sub-forms on it, whose
    // parent is this container) must not keep pointing at it.
    if (form->getFormContainer() == this) {
        form->setFormContainer(nullptr);
        form->onFormChanged();
    }
}

const FormContainer::tFormEntry* FormContainer::getFormLayout(const Form* form) const { return findEntry(form); }

GP::Point FormContainer::getSize() const
{
    // Measures from the container's origin to the far edges, not the span of the forms: a single
    // form from x 10 to 110 gives a width of 110.
    GP::Point size;
    for (uint32_t i = 0; i < m_uCount; ++i) {
        if (!m_forms[i].form->isVisible())
            continue;
        size.x = std::max(size.x, m_forms[i].layout.x2);
        size.y = std::max(size.y, m_forms[i].layout.y2);
    }
    return size;
}

Form* FormContainer::getFormFromPoint(const GP::Point& point) const
{
    const tFormEntry* entry = const_cast<FormContainer*>(this)->entryAtPoint(point);
    return entry ? entry->form : nullptr;
}

void FormContainer::setFormPosition(const Form& form, const GP::Point& topLeft)
{
    // An unchanged position returns early, so it does not disturb the hover state.
    tFormEntry* entry = findEntry(&form);
    if (!entry || entry->layout.getTopLeft() == topLeft)
        return;
    entry->layout = GP::Rect(topLeft.x, topLeft.y, topLeft.x + entry->layout.getWidth(),
                             topLeft.y + entry->layout.getHeight());
    // A form moved away under a still pointer is left: its control under
    // the pointer drops its hover face, and the next move enters whatever
    // is there now.
    if (m_pHoverForm == &form)
        leaveHoverForm();
}

// --- Visibility, size and layout ------------------------------------------------------

void FormContainer::setVisible(Form& form, bool visible)
{
    {
        // The inner scope lowers the guard again before doLayout runs.
        GuardRaise guard(m_iLayoutGuard);
        form.setVisible(visible);
        onFormChanged(form);
    }
    doLayout(&form);
}

void FormContainer::swapVisibility(Form& hide, Form& show)
{
    {
        // Both forms change under one guard, and the closing layout gets null because no single
        // form caused it. A form that is not in this container keeps its visibility but is still
        // sent onFormChanged.
        GuardRaise guard(m_iLayoutGuard);
        if (findEntry(&hide))
            hide.setVisible(false);
        if (findEntry(&show))
            show.setVisible(true);
        onFormChanged(hide);
        onFormChanged(show);
    }
    doLayout(nullptr);
}

void FormContainer::resizeForm(Form& form, int width, int height)
{
    tFormEntry* entry = findEntry(&form);
    if (!entry)
        return;
    {
        GuardRaise guard(m_iLayoutGuard);
        // The top-left corner stays: (10, 20, 110, 70) resized to 200 x 80 becomes (10, 20, 210,
        // 100). Because the layout is set before the form's size, onFormChanged sees equal sizes
        // and starts no layout pass of its own.
        entry->layout.x2 = entry->layout.x1 + width;
        entry->layout.y2 = entry->layout.y1 + height;
        form.setVisibleSize(GP::Point(width, height));
        onFormChanged(form);
    }
    doLayout(&form);
}

void FormContainer::onFormChanged(Form& form)
{
    // The form's own size leads: when it differs from the entry, the right and bottom edges follow
    // it and a layout pass runs. The form is notified in either case, even without an entry here.
    if (tFormEntry* entry = findEntry(&form)) {
        const GP::Point size = form.getVisibleSize();
        if (entry->layout.getWidth() != size.x || entry->layout.getHeight() != size.y) {
            entry->layout.x2 = entry->layout.x1 + size.x;
            entry->layout.y2 = entry->layout.y1 + size.y;
            doLayout(&form);
        }
    }
    form.onFormChanged();
}

void FormContainer::doLayout(const Form* form) { onLayout(form); }

void FormContainer::onLayout(const Form*)
{
    // Moves nothing, only invalidates each form, hidden ones included.
    for (uint32_t i = 0; i < m_uCount; ++i)
        m_forms[i].form->invalidate(0);
}

// --- Capture, cursor and focus ---------------------------------------------------------

bool FormContainer::setMouseCapture(Form& form)
{
    // False means the form already held the capture. Otherwise the previous holder is released
    // before the new one is recorded.
    if (m_pCaptureForm == &form)
        return false;
    releaseMouseCapture();
    m_pCaptureForm = &form;
    return true;
}

bool FormContainer::releaseMouseCapture()
{
    if (!m_pCaptureForm)
        return false;
    Form* form = m_pCaptureForm;
    // Cleared before the form is told, so a call back into this method returns false instead of
    // recursing.
    m_pCaptureForm = nullptr;
    form->releaseMouseCapture();
    return true;
}

// Records only which form set a cursor; onMouseEvent uses that to reset it when the pointer leaves
// the hover form.
void FormContainer::setCursor(Form& form, void*) { m_pCursorForm = &form; }

void FormContainer::resetCursor() { m_pCursorForm = nullptr; }

// Passed up the chain of parents; a container without a parent ends it.
void FormContainer::forgetControl(const Control& control)
{
    if (m_pParent)
        m_pParent->forgetControl(control);
}

void FormContainer::resetKeyFocusControl()
{
    if (m_pParent)
        m_pParent->resetKeyFocusControl();
}

// --- Coordinates and lookups -------------------------------------------------------------

bool FormContainer::translateRectFormToContainer(const Form& form, GP::Rect& rect)
{
    // Adds the form's top-left corner. As in the two point translations below, an unknown form
    // gives false and leaves the value untouched.
    const tFormEntry* entry = findEntry(&form);
    if (entry)
        rect.moveBy(entry->layout.x1, entry->layout.y1);
    return entry != nullptr;
}

bool FormContainer::translatePointFormToContainer(const Form& form, GP::Point& point)
{
    const tFormEntry* entry = findEntry(&form);
    if (entry)
        point.set(point.x + entry->layout.x1, point.y + entry->layout.y1);
    return entry != nullptr;
}

bool FormContainer::translatePointContainerToForm(const Form& form, GP::Point& point)
{
    // The inverse of the method above: for a form at (100, 40), the container point (110, 45)
    // becomes (10, 5).
    const tFormEntry* entry = findEntry(&form);
    if (entry)
        point.set(point.x - entry->layout.x1, point.y - entry->layout.y1);
    return entry != nullptr;
}

ManagerContainer* FormContainer::getManagerContainer() const
{
    // Climbs the parents; without one the result is null, and forms added here get no resource
    // manager from it.
    return m_pParent ? m_pParent->getManagerContainer() : nullptr;
}

Control* FormContainer::getAutomationControlUnderPoint(const GP::Point& point, int& automationID)
{
    tFormEntry* entry = entryAtPoint(point);
    if (!entry)
        return nullptr;
    // Works on a copy, since the form expects its own coordinates and the caller's point must stay
    // as it is.
    GP::Point inForm = point;
    translatePointContainerToForm(*entry->form, inForm);
    return entry->form->getAutomationControlUnderPoint(inForm, automationID);
}

Control* FormContainer::getControlWithAutomationID(int id)
{
    for (uint32_t i = 0; i < m_uCount; ++i)
        if (m_forms[i].form->isVisible())
            if (Control* control = m_forms[i].form->getControlWithAutomationID(id))
                return control;
    return nullptr;
}

// --- Events ---------------------------------------------------------------------------------

bool FormContainer::notifyForms(uint32_t event, UIA::EventData* data, bool stopAtFirstTrue)
{
    // Hidden forms are skipped. With stopAtFirstTrue the forms after the first taker do not see
    // the event; otherwise all visible forms get it and the result says whether one of them
    // returned true.
    bool result = false;
    for (uint32_t i = 0; i < m_uCount; ++i) {
        if (!m_forms[i].form->isVisible())
            continue;
        if (m_forms[i].form->sendEvent(event, data)) {
            result = true;
            if (stopAtFirstTrue)
                return true;
        }
    }
    return result;
}

template <class Record>
bool FormContainer::sendTranslated(Form& form, uint32_t event, Record* data)
{
    // The record belongs to the caller, so its container coordinates are put back on return, also
    // when the form throws. A form at (100, 40) sees (110, 45) as (10, 5), and the caller then
    // finds (110, 45) again.
    struct Restore {
        Record* record;
        int32_t x;
        int32_t y;
        ~Restore()
        {
            record->x = x;
            record->y = y;
        }
    } restore{data, data->x, data->y};
    GP::Point point(data->x, data->y);
    translatePointContainerToForm(form, point);
    data->x = point.x;
    data->y = point.y;
    return form.sendEvent(event, data);
}

void FormContainer::onFrameTimer(UIA::EventData* data)
{
    // A timer event that arrives while the forms still handle the previous one is dropped, so
    // their timer handlers are not re-entered through this container.
    if (m_iFrameTimerGuard > 0)
        return;
    GuardRaise guard(m_iFrameTimerGuard);
    notifyForms(UIA::eEvtTimer, data, false);
}

bool FormContainer::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == UIA::eEvtTimer) {
        onFrameTimer(data);
        return true;
    }
    // The record type follows from the event number alone, so a sender must pair each number with
    // the matching record or the casts here are invalid.
    if (event >= UIA::eEvtMouseButton && event <= 1099)
        return onMouseEvent(event, static_cast<UIA::MouseEventData*>(data));
    if (event >= UIA::eEvtKeyDown && event <= 1299)
        return notifyForms(event, data, true);
    if (event == UIA::eEvtDragOver) {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        tFormEntry* entry = entryAtPoint(GP::Point(drag->x, drag->y));
        return entry && sendTranslated(*entry->form, event, drag);
    }
    if (event == UIA::eEvtDrop)
        return false;
    if (event == eTkCaptureLost) {
        // The forms get an empty record rather than the sender's data. They are notified first,
        // and only then is the capturing form, if there is one, told to release.
        UIA::EventData empty;
        notifyForms(eTkCaptureLost, &empty, false);
        releaseMouseCapture();
        return true;
    }
    // Only the form under the pointer is asked for a hint; without one the query counts as
    // unhandled.
    if (event == eTkHintQuery)
        return m_pHoverForm && sendTranslated(*m_pHoverForm, event, static_cast<HintQueryEventData*>(data));
    return notifyForms(event, data, false);
}

bool FormContainer::onMouseEvent(uint32_t event, UIA::MouseEventData* data)
{
    // During a capture neither hit testing nor hover tracking runs: the capturing form gets the
    // events even outside its rectangle, and enter and leave wait for the first move after the
    // release.
    Form* target = m_pCaptureForm;
    if (!target) {
        tFormEntry* entry = entryAtPoint(GP::Point(data->x, data->y));
        target = entry ? entry->form : nullptr;
        // Only a move changes the hover form. Going from form A to form B sends leave to A, enter
        // to B and then the move itself to B. Leave and enter use records of their own, each
        // translated for its receiver, so the point A gets can lie outside A.
        if (event == UIA::eEvtMouseMove && target != m_pHoverForm) {
            if (m_pHoverForm) {
                UIA::MouseEventData leave;
                leave.x = data->x;
                leave.y = data->y;
                leave.modifiers = data->modifiers;
                sendTranslated(*m_pHoverForm, UIA::eEvtMouseLeave, &leave);
                if (m_pCursorForm)
                    resetCursor();
            }
            // Stored between leave and enter, so B is already the hover form when it handles
            // enter. Over empty space it becomes null and the move counts as unhandled.
            m_pHoverForm = target;
            if (!target)
                return false;
            UIA::MouseEventData enter;
            enter.x = data->x;
            enter.y = data->y;
            enter.modifiers = data->modifiers;
            sendTranslated(*target, UIA::eEvtMouseEnter, &enter);
        }
    }
    return target && sendTranslated(*target, event, data);
}

// Needs a hover form to be set, which setFormPosition has checked. The pointer is cleared before
// the form is called, so code run by the leave event already sees no hover form. The record keeps
// its default fields, as no pointer position is at hand here.
void FormContainer::leaveHoverForm()
{
    Form* form = m_pHoverForm;
    m_pHoverForm = nullptr;
    UIA::MouseEventData leave;
    sendTranslated(*form, UIA::eEvtMouseLeave, &leave);
}

} // namespace QZ::XGL
