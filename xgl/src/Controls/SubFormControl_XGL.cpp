/*
 * Runs a complete child form inside one control of a parent form. The child is built in onInit,
 * from a resource or as a bare form of the control's size, and the control owns it until the
 * resource ID changes or the control is destroyed. Input travels down through onEvent, with points
 * shifted by the control's top-left; notices and capture requests travel up to the parent form.
 * Drawing and region queries apply the same offset, so getPosition links the two coordinate
 * systems.
 */
#include "xgl/src/Controls/SubFormControl_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::XGL {

namespace {
// ID of the timer that onInit starts and onDestroy stops; m_bTimerRunning pairs the two calls.
constexpr uint32_t kForwardTimer = 0;
} // namespace

SubFormControl::SubFormControl() { setTransparent(false); }

SubFormControl::~SubFormControl() { dropEmbeddedForm(); }

void SubFormControl::doRegister() { addControlClass(&SubFormControl::getClassID, &SubFormControl::createControl); }

Control* SubFormControl::createControl() { return new SubFormControl; }

// The container's forms are reset while the form still exists, so the container is not left with a
// deleted pointer. A null m_pForm makes the next onInit build a new form.
void SubFormControl::dropEmbeddedForm()
{
    resetForms();
    delete m_pForm;
    m_pForm = nullptr;
}

// Before a form exists the ID is just stored. With a live form, the old one is dropped and onInit
// runs again on the same parent to build its successor; m_bTimerRunning keeps that second run from
// starting the timer twice.
void SubFormControl::setFormResourceID(uint32_t id)
{
    if (id == m_uFormResourceID)
        return;
    m_uFormResourceID = id;
    if (!m_pForm)
        return;
    dropEmbeddedForm();
    if (Form* parent = getForm())
        onInit(parent);
}

// An empty class name gives null, which onInit replaces with a plain Form; a name that
// createObject cannot turn into a form gives the plain Form here. The control deletes the result.
Form* SubFormControl::onCreateEmbeddedForm()
{
    if (m_strFormClassName.empty())
        return nullptr;
    Form* form = Form::createObject(m_strFormClassName.c_str());
    return form ? form : new Form;
}

void SubFormControl::updateParent()
{
    Form* parent = getForm();
    setParent(parent ? parent->getFormContainer() : nullptr);
}

// --- Life on a form ---------------------------------------------------------------

void SubFormControl::onInit(Form* parent)
{
    Control::onInit(parent);
    updateParent();
    // The embedded form uses the parent's resource manager, so without one no form is built and no
    // timer starts. A later onInit can still do both.
    if (!parent || !parent->getResourceManager())
        return;
    // A form kept from an earlier onInit is reused, and only its init runs again.
    if (!m_pForm) {
        m_pForm = onCreateEmbeddedForm();
        if (!m_pForm)
            m_pForm = new Form;
        m_pForm->setResourceManager(parent->getResourceManager());
        const GP::Rect& r = getPosition();
        if (m_uFormResourceID != 0) {
            createAndAddForm(m_pForm, m_uFormResourceID, true);
            // A resizable form takes the control's size, while a fixed one dictates it: with the
            // control at (10, 20, 110, 70) and a form of 80 by 40, the control becomes (10, 20,
            // 90, 60).
            if (m_pForm->isResizable()) {
                resizeForm(*m_pForm, r.getWidth(), r.getHeight());
            } else {
                const GP::Point size = m_pForm->getVisibleSize();
                // Calls the base directly, because the override would find m_pForm set and resize
                // the form.
                Control::setPosition(GP::Rect(r.x1, r.y1, r.x1 + size.x, r.y1 + size.y));
            }
        } else {
            m_pForm->resize(GP::Point(r.getWidth(), r.getHeight()));
            addForm(m_pForm, true);
        }
    }
    m_pForm->init();
    parent->setOptDataDirty();
    if (!m_bTimerRunning) {
        setTimer(kForwardTimer, 0);
        m_bTimerRunning = true;
    }
}

// Shuts the form down without deleting it, so a later onInit can start the same form and the timer
// again.
void SubFormControl::onDestroy()
{
    if (m_bTimerRunning) {
        deleteTimer(kForwardTimer);
        m_bTimerRunning = false;
    }
    if (m_pForm)
        m_pForm->deInit();
    Control::onDestroy();
}

void SubFormControl::onFormChanged()
{
    Control::onFormChanged();
    updateParent();
}

// The form may settle on another size than the one asked for, so the control keeps the requested
// top-left and takes its width and height from the form. A request for (10, 10, 210, 110) with a
// form that ends at 150 by 100 gives (10, 10, 160, 110).
void SubFormControl::setPosition(const GP::Rect& rect)
{
    if (rect == getPosition() || !m_pForm) {
        Control::setPosition(rect);
        return;
    }
    // Must come before the resize, while the form still has its old extent.
    m_pForm->invalidate(0);
    resizeForm(*m_pForm, rect.getWidth(), rect.getHeight());
    const GP::Point size = m_pForm->getVisibleSize();
    m_pForm->setOptDataDirty();
    Control::setPosition(GP::Rect(rect.x1, rect.y1, rect.x1 + size.x, rect.y1 + size.y));
}

// --- Events -------------------------------------------------------------------------

bool SubFormControl::sendEvent(uint32_t event, UIA::EventData* data) { return onEvent(event, data); }

// x and y must refer to fields inside data, since the form reads the shifted point from there.
// With the control at (100, 50), a point (130, 70) arrives as (30, 20). Callers check m_pForm
// first.
bool SubFormControl::forwardWithPoint(uint32_t event, UIA::EventData* data, int32_t& x, int32_t& y)
{
    const GP::Rect& r = getPosition();
    x -= r.x1;
    y -= r.y1;
    // Restores the point when the function is left, after sendEvent has produced its result. The
    // offsets are copies, so the caller gets its exact point back even if the handler moves the
    // control meanwhile.
    struct PointBack {
        int32_t& x;
        int32_t& y;
        int32_t dx;
        int32_t dy;
        ~PointBack()
        {
            x += dx;
            y += dy;
        }
    } back{x, y, r.x1, r.y1};
    return m_pForm->sendEvent(event, data);
}

// With an embedded form, the form's answer is normally the control's answer, and the base class
// sees just the selection change. Events that carry a point go through forwardWithPoint; a mouse
// event without data has no point to shift and is forwarded as it is.
bool SubFormControl::onEvent(uint32_t event, UIA::EventData* data)
{
    if (!m_pForm)
        return Control::onEvent(event, data);
    if (event >= UIA::eEvtMouseButton && event < UIA::eEvtMouseButton + 100 && data) {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        return forwardWithPoint(event, data, mouse->x, mouse->y);
    }
    switch (event) {
    case UIA::eEvtDragOver: {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        return forwardWithPoint(event, data, drag->x, drag->y);
    }
    // Drops are refused here and do not reach the embedded form.
    case UIA::eEvtDrop:
        return false;
    // The form hears of the loss first, then the control gives up its own capture on the parent
    // form.
    case eTkCaptureLost:
        m_pForm->sendEvent(event, data);
        Control::releaseMouseCapture();
        return true;
    case eTkHintQuery: {
        auto* hint = static_cast<HintQueryEventData*>(data);
        return forwardWithPoint(event, data, hint->x, hint->y);
    }
    case eTkSelectedChanged:
        Control::onEvent(event, data);
        return m_pForm->sendEvent(event, data);
    default:
        return m_pForm->sendEvent(event, data);
    }
}

// --- Container operations -------------------------------------------------------------

void SubFormControl::setCursor(Form&, void* cursor) { Control::setCursor(cursor); }

void SubFormControl::resetCursor()
{
    Control::resetCursor();
    FormContainer::resetCursor();
}

void SubFormControl::onControlEnableChanged(const Control& control)
{
    if (Form* parent = getForm())
        parent->onControlEnableChanged(control);
}

void SubFormControl::onControlVisibleChanged(const Control& control)
{
    if (Form* parent = getForm())
        parent->onControlVisibleChanged(control);
}

// The parent form gets its own version of the notice, without the embedded form that raised it.
// Off a parent form the notice ends here.
void SubFormControl::onControlSelected(const Control& control, const Form&, bool selected)
{
    if (Form* parent = getForm())
        parent->onControlSelected(control, selected);
}

void SubFormControl::onControlKeyFocusChanged(const Control& control, bool focus)
{
    if (Form* parent = getForm())
        parent->onControlKeyFocusChanged(control, focus);
}

void SubFormControl::onChildOptDataDirty()
{
    if (Form* parent = getForm())
        parent->setOptDataDirty();
}

// Capture is held on two levels: the container notes which form wants it, and the control captures
// on its parent form. The result is the container's; releaseMouseCapture undoes both in the same
// order.
bool SubFormControl::setMouseCapture(Form& form)
{
    const bool result = FormContainer::setMouseCapture(form);
    Control::setMouseCapture();
    return result;
}

bool SubFormControl::releaseMouseCapture()
{
    const bool result = FormContainer::releaseMouseCapture();
    Control::releaseMouseCapture();
    return result;
}

// The point comes in the parent form's coordinates. Without a form, automationID is left
// untouched.
Control* SubFormControl::getAutomationControlUnderPoint(const GP::Point& point, int& automationID)
{
    if (!m_pForm)
        return nullptr;
    const GP::Rect& r = getPosition();
    return m_pForm->getAutomationControlUnderPoint(GP::Point(point.x - r.x1, point.y - r.y1), automationID);
}

Control* SubFormControl::getControlWithAutomationID(int id)
{
    return m_pForm ? m_pForm->getControlWithAutomationID(id) : nullptr;
}

bool SubFormControl::translateRectFormToContainer(const Form&, GP::Rect& rect)
{
    rect.moveBy(getPosition().x1, getPosition().y1);
    return true;
}

bool SubFormControl::translatePointFormToContainer(const Form&, GP::Point& point)
{
    point.x += getPosition().x1;
    point.y += getPosition().y1;
    return true;
}

bool SubFormControl::translatePointContainerToForm(const Form&, GP::Point& point)
{
    point.x -= getPosition().x1;
    point.y -= getPosition().y1;
    return true;
}

// Moves the rectangle into the parent form's coordinates, then lets the parent do the rest, so
// nested sub-forms add up their offsets level by level. Without a parent it fails and leaves the
// rectangle unchanged. The three methods below work alike.
bool SubFormControl::translateRectFormToScreen(const Form& form, GP::Rect& rect)
{
    if (!getForm())
        return false;
    translateRectFormToContainer(form, rect);
    getForm()->translateRectToScreen(rect);
    return true;
}

bool SubFormControl::translateRectFormToWindow(const Form& form, GP::Rect& rect)
{
    if (!getForm())
        return false;
    translateRectFormToContainer(form, rect);
    getForm()->translateRectToWindow(rect);
    return true;
}

bool SubFormControl::translatePointFormToScreen(const Form& form, GP::Point& point)
{
    if (!getForm())
        return false;
    translatePointFormToContainer(form, point);
    getForm()->translatePointToScreen(point);
    return true;
}

bool SubFormControl::translatePointFormToWindow(const Form& form, GP::Point& point)
{
    if (!getForm())
        return false;
    translatePointFormToContainer(form, point);
    getForm()->translatePointToWindow(point);
    return true;
}

// --- Drawing and regions ---------------------------------------------------------------

bool SubFormControl::isTransparent() const { return !m_pForm || m_pForm->isTransparent(); }

// An opaque form covers the control's whole rectangle. A transparent one may still have opaque
// parts, which are moved from form to parent coordinates.
bool SubFormControl::getOpaqueRegion(GP::Region& region) const
{
    if (!isTransparent()) {
        if (getPosition().isEmpty())
            region.clear();
        else
            region = getPosition();
        return true;
    }
    if (!m_pForm || !m_pForm->getOpaqueRegion(region))
        return false;
    region.moveBy(getPosition().x1, getPosition().y1);
    return true;
}

// Joins the control's own invalid region with the form's, moved into parent coordinates. The
// aspects concern the control alone. When the control has nothing invalid, region is overwritten
// instead of extended.
bool SubFormControl::getInvalidRegion(GP::Region& region, uint32_t aspects)
{
    const bool own = Control::getInvalidRegion(region, aspects);
    if (!m_pForm)
        return own;
    GP::Region inner;
    if (!m_pForm->getInvalidRegion(inner, 0))
        return own;
    inner.moveBy(getPosition().x1, getPosition().y1);
    if (own)
        GP::Region::add(region, region, inner);
    else
        region = inner;
    return true;
}

void SubFormControl::resetInvalidAspects()
{
    Control::resetInvalidAspects();
    if (m_pForm)
        m_pForm->resetInvalidRegion();
}

// The origin moves by the control's top-left and the update region moves the opposite way, so both
// fit the form's coordinates. The base class draws last, over the form.
bool SubFormControl::onDraw(UIA::Picture& picture, const GP::Region& update)
{
    if (m_pForm) {
        const GP::Rect& r = getPosition();
        const GP::Point origin = picture.getOrigin();
        const bool clipping = picture.isClipping();
        const GP::Rect clip = picture.getClipRect();
        GP::Region inner(update);
        inner.moveBy(-r.x1, -r.y1);
        picture.setOrigin(GP::Point(origin.x + r.x1, origin.y + r.y1));
        m_pForm->onDraw(picture, inner);
        // The form may have changed the clip, so it is put back once the origin it was read under
        // is in place again.
        picture.setOrigin(origin);
        if (clipping)
            picture.setClipRect(clip);
        else
            picture.resetClipRect();
    }
    return Control::onDraw(picture, update);
}

// --- Record ------------------------------------------------------------------------------

bool SubFormControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    // The field order must match write. Reading only stores the name and ID; the form itself is
    // built in onInit.
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version == 0)
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "SubForm control"))
        return false;
    m_strFormClassName = stream.readString();
    m_uFormResourceID = stream.readU32();
    return stream.isOk();
}

bool SubFormControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    stream.writeU32(kRecordVersion);
    stream.writeString(m_strFormClassName);
    stream.writeU32(m_uFormResourceID);
    return stream.isOk();
}

} // namespace QZ::XGL
