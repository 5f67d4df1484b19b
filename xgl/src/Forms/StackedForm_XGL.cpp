/*
 * Lets a stack of forms stand wherever a single form can. Calls from outside go down to
 * m_pSelectedForm, which may be null; calls from the stacked forms go up to the parent container,
 * with the stack named in place of the inner form. On a visible stack a change of selection hides
 * the old form before it shows the new one. While the stack is hidden, selectForm only moves the
 * pointer, and the next setVisible(true) shows the chosen form.
 */
#include "xgl/src/Forms/StackedForm_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"

namespace QZ::XGL {

StackedForm::~StackedForm()
{
    // Cleared first, so that a call coming back during resetForms finds no selected form.
    m_pSelectedForm = nullptr;
    FormContainer::resetForms();
}

bool StackedForm::onEvent(uint32_t event, UIA::EventData* data)
{
    return m_pSelectedForm && m_pSelectedForm->sendEvent(event, data);
}

// ---- Form part ----

bool StackedForm::create(uint32_t) { return false; }
bool StackedForm::read(GP::Stream&) { return false; }
bool StackedForm::write(GP::Stream&) { return false; }
void StackedForm::addControl(Control*) {}
void StackedForm::setCursor(Control&, void*) {}
void StackedForm::resizeForm(Form&, int, int) {}

void StackedForm::resize(const GP::Point& size)
{
    Form::resize(size);
    // Hidden forms are sized too, so one selected later already fits the stack.
    for (uint32_t i = 0; i < getFormCount(); ++i)
        getFormAtIndex(i)->setVisibleSize(size);
}

void StackedForm::setVisible(bool visible)
{
    Form::setVisible(visible);
    if (m_pSelectedForm)
        m_pSelectedForm->setVisible(visible);
}

bool StackedForm::isTransparent() const { return m_pSelectedForm && m_pSelectedForm->isTransparent(); }

void StackedForm::setFormContainer(FormContainer* container)
{
    // Both bases keep the container. The qualified name matters: a plain setParent would reach the
    // override below, which calls this method again without end.
    FormContainer::setParent(container);
    Form::setFormContainer(container);
}

void StackedForm::setParent(FormContainer* parent) { setFormContainer(parent); }

void StackedForm::invalidate(uint32_t aspects)
{
    m_bWholeInvalid = true;
    Form::invalidate(aspects);
}

bool StackedForm::getInvalidRegion(GP::Region& out, uint32_t aspects)
{
    if (m_bWholeInvalid) {
        // The form's own region is the answer here; the selected form's goes into a local that is
        // discarded.
        Form::getInvalidRegion(out, aspects);
        if (m_pSelectedForm) {
            GP::Region dropped;
            m_pSelectedForm->getInvalidRegion(dropped, aspects);
        }
        return !out.isEmpty();
    }
    GP::Region own;
    Form::getInvalidRegion(own, aspects);
    // Here out holds the selected form's region, to which the stack's own is added; if there is
    // none, the swap replaces whatever out held.
    if (m_pSelectedForm && m_pSelectedForm->getInvalidRegion(out, aspects))
        GP::Region::add(out, out, own);
    else
        out.swap(own);
    return !out.isEmpty();
}

void StackedForm::resetInvalidRegion()
{
    m_bWholeInvalid = false;
    Form::resetInvalidRegion();
    if (m_pSelectedForm)
        m_pSelectedForm->resetInvalidRegion();
}

void StackedForm::onControlEnableChanged(const Control& control)
{
    if (FormContainer* parent = getParent())
        parent->onControlEnableChanged(control);
}

void StackedForm::onControlVisibleChanged(const Control& control)
{
    if (FormContainer* parent = getParent())
        parent->onControlVisibleChanged(control);
}

void StackedForm::onControlKeyFocusChanged(const Control& control, bool focus)
{
    if (FormContainer* parent = getParent())
        parent->onControlKeyFocusChanged(control, focus);
}

void StackedForm::onControlSelected(const Control& control, const Form&, bool selected)
{
    if (FormContainer* parent = getParent())
        parent->onControlSelected(control, *this, selected);
}

void StackedForm::resetCursor()
{
    Form::resetCursor();
    FormContainer::resetCursor();
}

void StackedForm::onFormChanged()
{
    if (m_pSelectedForm)
        m_pSelectedForm->onFormChanged();
}

bool StackedForm::onDraw(UIA::Picture& picture, const GP::Region& update)
{
    if (!m_pSelectedForm)
        return Form::onDraw(picture, update);
    const bool wasClipping = picture.isClipping();
    const GP::Rect oldClip = picture.getClipRect();
    const GP::Point oldOrigin = picture.getOrigin();
    const GP::Point size = getVisibleSize();
    GP::Rect clip(0, 0, size.x, size.y);
    // Drawing stays inside both the stack and any earlier clip: a 200 by 100 stack under a clip
    // from (50, 20) to (300, 80) draws from (50, 20) to (200, 80).
    if (wasClipping)
        clip = clip.intersection(oldClip);
    picture.setClipRect(clip);
    const bool drawn = m_pSelectedForm->onDraw(picture, update);
    // The old clip was read under the old origin, so the origin is put back first.
    picture.setOrigin(oldOrigin);
    if (wasClipping)
        picture.setClipRect(oldClip);
    else
        picture.resetClipRect();
    return drawn;
}

Control* StackedForm::getAutomationControlUnderPoint(const GP::Point& point, int& automationID)
{
    return m_pSelectedForm ? m_pSelectedForm->getAutomationControlUnderPoint(point, automationID) : nullptr;
}

Control* StackedForm::getControlWithAutomationID(int id)
{
    return m_pSelectedForm ? m_pSelectedForm->getControlWithAutomationID(id) : nullptr;
}

// ---- Container part ----

uint32_t StackedForm::addForm(Form* form, bool show)
{
    if (!form)
        return getFormCount();
    if (show && m_pSelectedForm)
        FormContainer::setVisible(*m_pSelectedForm, false);
    initResourceManagerForForm(form);
    const bool first = getFormCount() == 0;
    // A resizable form takes the stack's size. A fixed one sets the stack's size only if it is the
    // first, and at that moment resize has no stacked forms to loop over.
    if (form->isResizable())
        form->resize(getVisibleSize());
    else if (first)
        resize(form->getVisibleSize());
    const uint32_t before = getFormCount();
    const uint32_t count = FormContainer::addForm(form, show);
    // A count that did not grow means the container did not take the form, and the selection
    // stays.
    if (show && count > before) {
        m_pSelectedForm = form;
        if (first && isVisible())
            invalidate(0);
    }
    return count;
}

void StackedForm::removeForm(Form* form)
{
    // The successor is selected while the leaving form is still in the container, so the count
    // below includes it: fewer than 2 means no other form is left.
    if (form && form == m_pSelectedForm) {
        if (m_uPreviousFormID != kNoID && m_uPreviousFormID != form->getID())
            selectForm(m_uPreviousFormID);
        // Without a previous form, or when it has gone meanwhile, the first other form takes over.
        if (m_pSelectedForm == form) {
            if (getFormCount() < 2) {
                m_pSelectedForm = nullptr;
                invalidate(0);
            } else {
                Form* other = getFormAtIndex(0) != form ? getFormAtIndex(0) : getFormAtIndex(1);
                if (isVisible())
                    setVisible(*other, true);
                else
                    m_pSelectedForm = other;
            }
        }
        // With 12 selected and 11 before it, selectForm(11) has just recorded 12 as previous, the
        // very form that is leaving.
        m_uPreviousFormID = kNoID;
    }
    if (form && findEntry(form))
        FormContainer::setVisible(*form, false);
    FormContainer::removeForm(form);
}

void StackedForm::resetForms()
{
    m_pSelectedForm = nullptr;
    m_uPreviousFormID = kNoID;
    FormContainer::resetForms();
}

void StackedForm::selectForm(uint32_t id)
{
    // Returning here keeps a form from being recorded as its own previous one.
    if (m_pSelectedForm && m_pSelectedForm->getID() == id)
        return;
    Form* chosen = nullptr;
    // With duplicate IDs the first form wins; an unknown ID changes nothing.
    for (uint32_t i = 0; i < getFormCount() && !chosen; ++i)
        if (getFormAtIndex(i)->getID() == id)
            chosen = getFormAtIndex(i);
    if (!chosen)
        return;
    if (m_pSelectedForm)
        m_uPreviousFormID = m_pSelectedForm->getID();
    if (isVisible())
        setVisible(*chosen, true);
    else
        m_pSelectedForm = chosen;
}

void StackedForm::setVisible(Form& form, bool show)
{
    if (show) {
        if (m_pSelectedForm && m_pSelectedForm != &form)
            FormContainer::setVisible(*m_pSelectedForm, false);
        FormContainer::setVisible(form, true);
        m_pSelectedForm = &form;
    } else {
        // Hiding does not clear the selection: the form still gets events and comes back with
        // setVisible(true).
        FormContainer::setVisible(form, false);
    }
}

void StackedForm::setCursor(Form&, void* cursor)
{
    if (FormContainer* container = getFormContainer())
        container->setCursor(*this, cursor);
}

bool StackedForm::setMouseCapture(Form& form)
{
    FormContainer* parent = getParent();
    // The parent is asked only after the container part has agreed, and without a parent the
    // result is false.
    return FormContainer::setMouseCapture(form) && parent && parent->setMouseCapture(*this);
}

bool StackedForm::releaseMouseCapture()
{
    FormContainer* parent = getParent();
    return FormContainer::releaseMouseCapture() && parent && parent->releaseMouseCapture();
}

void StackedForm::onFormChanged(Form& form)
{
    FormContainer::onFormChanged(form);
    if (FormContainer* parent = getParent())
        parent->onFormChanged(*this);
}

bool StackedForm::translateRectFormToScreen(const Form&, GP::Rect& rect)
{
    FormContainer* parent = getParent();
    // Passed on without an offset, since a stacked form's coordinates count as the stack's own;
    // with no parent the rectangle stays untouched.
    return parent && parent->translateRectFormToScreen(*this, rect);
}

bool StackedForm::translateRectFormToWindow(const Form&, GP::Rect& rect)
{
    FormContainer* parent = getParent();
    return parent && parent->translateRectFormToWindow(*this, rect);
}

bool StackedForm::translatePointFormToScreen(const Form&, GP::Point& point)
{
    FormContainer* parent = getParent();
    return parent && parent->translatePointFormToScreen(*this, point);
}

bool StackedForm::translatePointFormToWindow(const Form&, GP::Point& point)
{
    FormContainer* parent = getParent();
    return parent && parent->translatePointFormToWindow(*this, point);
}

} // namespace QZ::XGL
