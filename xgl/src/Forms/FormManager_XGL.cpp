/*
 * Connects one window to the toolkit forms stacked inside it. Events enter at sendEvent, which
 * thins out frame ticks at rest and offers input to the overlay form first; onEvent then tries the
 * key focus control, the window handling and the forms. onFrameTimer runs the form timers and hint
 * countdowns, then turns what was invalidated into window rectangles, while onDraw does the
 * painting. Layout goes the other way and fits the picture and the window to the forms. The layout
 * guard, the size sync flag and the frame timer guard keep these paths from re-entering one
 * another.
 */
#include "xgl/src/Forms/FormManager_XGL.h"

#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Detail/InvalidationStamp_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <algorithm>

namespace QZ::XGL {

// Both timeouts count frame ticks, not milliseconds. With 50 ticks taking two seconds, 12 ticks
// are about half a second.
int32_t FormManager::s_iHintShowTimeoutReset = 12;
int32_t FormManager::s_iHintUpdateTimeoutReset = 12;
// Added to the mouse position: a pointer at (100, 50) puts the hint at (110, 40).
GP::Point FormManager::s_ptHintCtrlOfs(10, -10);

namespace {

bool isWindowEvent(uint32_t event) { return event >= UIA::eEvtWindowCreated && event <= 1000999; }

// Restores a picture's origin and clip when a drawing scope ends, also when
// a form throws.
struct PictureStateKeeper {
    explicit PictureStateKeeper(UIA::Picture& p)
        : picture(p)
        , origin(p.getOrigin())
        , clipping(p.isClipping())
        , clip(p.getClipRect())
    {
    }
    ~PictureStateKeeper()
    {
        // The clip is put back by kind: a picture that had none at the start gets its clip
        // removed, because the saved rectangle means nothing in that case.
        picture.setOrigin(origin);
        if (clipping)
            picture.setClipRect(clip);
        else
            picture.resetClipRect();
    }
    // A copy would restore the picture a second time, at the end of its own scope.
    PictureStateKeeper(const PictureStateKeeper&) = delete;
    PictureStateKeeper& operator=(const PictureStateKeeper&) = delete;
    UIA::Picture& picture;
    GP::Point origin;
    bool clipping;
    GP::Rect clip;
};

} // namespace

// Without a window the rectangles are dropped, but the pass that produces them still runs over the
// forms.
void FormManager::tInvalidRgn::operator()(const GP::Rect& rect) const
{
    if (window)
        window->invalidateRect(rect);
}

// The overlay form is not in the container's form list. It therefore has to be ticked, drawn,
// translated and given events separately throughout this class. It draws no background, so the
// forms below stay visible around its control.
FormManager::FormManager()
    : m_pWindowPicture(std::make_unique<UIA::CGPicture>())
{
    m_overlayForm.setBackgroundDrawMode(eDrawNothing);
    m_overlayForm.setORBMode(Form::eORBNone);
    m_overlayForm.init();
}

// During destruction the virtual call reaches this class's hideOverlayControl, not an override in
// a derived class.
FormManager::~FormManager()
{
    // The overlay control belongs to whoever showed it.
    hideOverlayControl();
    // The overlay form is a member and is destroyed after this body has run. Cutting the link
    // keeps it from calling back into a manager that is already half torn down.
    m_overlayForm.setFormContainer(nullptr);
}

UIA::WindowBase* FormManager::getWindowBase() const
{
    return m_pManagerContainer ? m_pManagerContainer->getWindowBase() : nullptr;
}

// A region that is not empty counts as at least one rectangle, whatever its own count says.
uint32_t FormManager::countRects(const GP::Region& region)
{
    if (region.isEmpty())
        return 0;
    return std::max<uint32_t>(uint32_t(region.getCount()), 1);
}

// --- Events ------------------------------------------------------------------------------

bool FormManager::restsThisTick()
{
    const uint64_t stamp = DETAIL::InvalidationStamp::getWaking();
    if (stamp != m_uRestStamp) {
        m_uRestStamp = stamp;
        wakeUp();
        return false;
    }
    if (m_uQuietTicks < kRestAfterTicks) {
        ++m_uQuietTicks;
        return false;
    }
    m_uRestPhase = (m_uRestPhase + 1) % kRestingTickEvery;
    return m_uRestPhase != 0;
}

void FormManager::wakeUp()
{
    m_uQuietTicks = 0;
    m_uRestPhase = 0;
}

bool FormManager::sendEvent(uint32_t event, UIA::EventData* data)
{
    // At rest only every fourth frame tick reaches the forms; the user's
    // input (pointer, keys, commands, drag and drop) wakes them at once.
    if (event == UIA::eEvtTimer && restsThisTick())
        return true;
    if (event >= UIA::eEvtMouseButton && event <= UIA::eEvtDragFinished)
        wakeUp();
    // The overlay lies above the forms, so it gets the first chance at pointer and key input. What
    // it does not handle goes on to the forms.
    if (m_overlayForm.isVisible() && event >= UIA::eEvtMouseButton && event <= 1199
        && m_overlayForm.sendEvent(event, data))
        return true;
    // The overlay form has to be told here, since the notice sent from onWindowEvent goes through
    // the container and reaches only the forms in its list.
    if (event == UIA::eEvtCancelTracking) {
        UIA::EventData empty;
        m_overlayForm.sendEvent(eTkCaptureLost, &empty);
    }
    return onEvent(event, data);
}

bool FormManager::onEvent(uint32_t event, UIA::EventData* data)
{
    const bool keyEvent = event >= UIA::eEvtKeyDown && event <= 1199;
    // A key the focus control does not handle is still offered to the forms below.
    if (keyEvent && m_pKeyFocusControl && m_pKeyFocusControl->sendEvent(event, data))
        return true;
    if (!keyEvent) {
        if (isWindowEvent(event))
            return onWindowEvent(event, data);
        if (event == UIA::eEvtMouseButton && m_bHintsEnabled)
            cancelHint();
        // The wheel goes straight to the overlay's control, wherever the pointer is. The control
        // is looked up by ID because no pointer to it is kept.
        if (event == UIA::eEvtMouseWheel && m_overlayForm.isVisible())
            if (Control* overlay = m_overlayForm.getControl(m_uOverlayControlID))
                if (overlay->sendEvent(event, data))
                    return true;
    }
    const bool handled = FormContainer::onEvent(event, data);
    // A press that no form handled takes the key focus away, unless its action is 2. The control
    // hears of the loss before its pointer is cleared, as resetKeyFocusControl forgets it.
    if (!handled && m_pKeyFocusControl && event == UIA::eEvtMouseButton
        && static_cast<UIA::MouseButtonEventData*>(data)->action != 2) {
        UIA::EventData empty;
        m_pKeyFocusControl->sendEvent(eTkKeyFocusLost, &empty);
        resetKeyFocusControl();
    }
    // Each unhandled move that finds a hint text restarts the countdown, so the hint comes up only
    // after the pointer has rested for the full time. A move without a text, or during drag and
    // drop, calls the hint off.
    if (!handled && m_bHintsEnabled && event == UIA::eEvtMouseMove) {
        const auto* mouse = static_cast<UIA::MouseEventData*>(data);
        m_lastMousePosition = GP::Point(mouse->x, mouse->y);
        std::string text;
        if (!UIA::DragDropManager::s_bInProgress && queryHint(text)) {
            m_hintPosition = GP::Point(m_lastMousePosition.x + s_ptHintCtrlOfs.x,
                                       m_lastMousePosition.y + s_ptHintCtrlOfs.y);
            m_iHintShowCountdown = s_iHintShowTimeoutReset;
            m_iHintUpdateCountdown = s_iHintUpdateTimeoutReset;
        } else {
            cancelHint();
        }
    }
    return handled;
}

bool FormManager::hasSingleResizableForm() const { return getFormCount() == 1 && getFormAtIndex(0)->isResizable(); }

// Answers true for the events settled here. Others, including created and resized, go on to the
// form if there is exactly one, and false is answered whatever that form returned.
bool FormManager::onWindowEvent(uint32_t event, UIA::EventData* data)
{
    UIA::WindowBase* window = getWindowBase();
    switch (event) {
    case UIA::eEvtWindowCreated:
    case UIA::eEvtWindowResized:
        if (m_bWindowSizeSync && window) {
            GP::Point size = window->getSize(true);
            // A window without extent is treated as 1 by 1, so the forms are not given a zero or
            // negative size.
            size = GP::Point(std::max(size.x, 1), std::max(size.y, 1));
            if (size != getSize()) {
                // With the flag down, a doLayout caused by the new size only invalidates the
                // window. Otherwise it would set the window's size in answer to the window's own
                // resize.
                m_bWindowSizeSync = false;
                onWindowSizeChanged(size, event == UIA::eEvtWindowCreated);
                onDrawImpl(false, tInvalidRgn{window});
                m_bWindowSizeSync = true;
            }
        }
        break;
    case UIA::eEvtCancelTracking: {
        UIA::EventData empty;
        // Calls the base class directly: the key, window and hint handling of this class's onEvent
        // is not wanted for this notice, which is meant for the forms.
        FormContainer::onEvent(eTkCaptureLost, &empty);
        return true;
    }
    case UIA::eEvtKeyFocusLost:
        if (m_pKeyFocusControl) {
            UIA::EventData empty;
            m_pKeyFocusControl->sendEvent(eTkKeyFocusLost, &empty);
            resetKeyFocusControl();
        }
        return true;
    case UIA::eEvtSizeLimits:
        // The limits of one form can stand for the window only if it is the sole form and can be
        // resized; otherwise the request is left unanswered.
        if (!hasSingleResizableForm())
            return false;
        {
            auto* limits = static_cast<UIA::SizeLimitsEventData*>(data);
            const GP::Point minimum = getFormAtIndex(0)->getMinimumSize();
            limits->flags |= 1;
            limits->minWidth = minimum.x;
            limits->minHeight = minimum.y;
        }
        return true;
    case UIA::eEvtIdealSize:
        if (!hasSingleResizableForm())
            return false;
        {
            auto* ideal = static_cast<UIA::IdealSizeEventData*>(data);
            const GP::Point optimal = getFormAtIndex(0)->getOptimalSize();
            ideal->width = optimal.x;
            ideal->height = optimal.y;
        }
        return true;
    default:
        break;
    }
    if (getFormCount() == 1)
        getFormAtIndex(0)->sendEvent(event, data);
    return false;
}

// The hint runs in two stages. The show countdown goes from 12 to 0 and brings the hint up; from
// the next tick on the update countdown runs and asks for the text again every 12 ticks. A value
// of -1 in both means that no hint is pending.
void FormManager::onFrameTimer(UIA::EventData* data)
{
    if (m_iFrameTimerGuard > 0)
        return;
    if (m_overlayForm.isVisible())
        m_overlayForm.sendEvent(UIA::eEvtTimer, data);
    FormContainer::onFrameTimer(data);
    if (m_bHintsEnabled) {
        std::string text;
        if (m_iHintShowCountdown > 0) {
            if (--m_iHintShowCountdown == 0) {
                // An overlay that is not the hint itself, such as a popup, suppresses the hint,
                // and both countdowns are switched off.
                if (m_overlayForm.isVisible() && !isHintVisible()) {
                    m_iHintShowCountdown = m_iHintUpdateCountdown = -1;
                } else if (queryHint(text)) {
                    showHint(m_hintPosition, text, true);
                } else {
                    m_iHintShowCountdown = m_iHintUpdateCountdown = -1;
                }
            }
        } else if (m_iHintUpdateCountdown >= 0) {
            if (m_iHintUpdateCountdown > 0)
                --m_iHintUpdateCountdown;
            if (m_iHintUpdateCountdown == 0) {
                // The text is asked for again because it may have changed while the pointer stayed
                // still. If there is none any more, the hint goes away.
                if (queryHint(text)) {
                    showHint(m_hintPosition, text, false);
                    m_iHintUpdateCountdown = s_iHintUpdateTimeoutReset;
                } else {
                    cancelHint();
                }
            }
        }
    }
    // Nothing invalidated since the last pass: nothing to collect.
    if (m_iFrameTimerGuard <= 0 && DETAIL::InvalidationStamp::get() != m_uPassedInvalidations) {
        // The raised guard makes a nested frame tick return at once while the pass is running.
        ++m_iFrameTimerGuard;
        // The count is taken before the pass, so anything invalidated during it differs from this
        // value and leads to another pass on the next tick.
        m_uPassedInvalidations = DETAIL::InvalidationStamp::get();
        onInvalidate(true);
        --m_iFrameTimerGuard;
    }
}

// --- Layout and size -------------------------------------------------------------------------

void FormManager::onLayout(const Form* from)
{
    int32_t top = 0;
    bool reached = from == nullptr;
    for (uint32_t i = 0; i < getFormCount(); ++i) {
        Form* form = getFormAtIndex(i);
        reached = reached || form == from;
        if (!form->isVisible())
            continue;
        if (reached) {
            setFormPosition(*form, GP::Point(0, top));
            form->invalidate(0);
        }
        top += getFormLayout(form)->layout.getHeight();
    }
}

void FormManager::doLayout(const Form* form)
{
    // Resizing the window or the forms below can lead back here; the nested call is ignored.
    if (m_bLayingOut)
        return;
    m_bLayingOut = true;
    ++m_iLayoutGuard;
    FormContainer::doLayout(form);
    // A selected control must not stay selected in a form that has just been hidden.
    if (form && form == m_pSelectedForm && !form->isVisible())
        resetSelectedControl();
    const GP::Point extent = getSize();
    m_pWindowPicture->setSize(extent.x, extent.y, !m_bAvoidPictureShrink);
    // The guard has to be down before onDrawImpl is called below, because that returns without
    // doing anything while it is up.
    --m_iLayoutGuard;
    UIA::WindowBase* window = getWindowBase();
    if (window && !window->isNull()) {
        if (m_bWindowSizeSync) {
            // The resize event that setSize causes must not be taken for a change by the user and
            // sent back to the forms, so the sync is off until the size is set.
            m_bWindowSizeSync = false;
            if (window->getSize(true) != extent) {
                // A full pass: the forms' collected invalid regions are reset and their whole
                // areas marked in the window.
                onDrawImpl(false, tInvalidRgn{window});
                window->setSize(extent, true);
            }
            m_bWindowSizeSync = true;
        } else {
            window->invalidate();
        }
    }
    m_bLayingOut = false;
}

// Only a single resizable form follows the window. With several forms, or a fixed one, the forms
// keep their sizes.
void FormManager::onWindowSizeChanged(const GP::Point& size, bool)
{
    if (!hasSingleResizableForm())
        return;
    Form* form = getFormAtIndex(0);
    if (form->getVisibleSize() != size)
        resizeForm(*form, size.x, size.y);
}

// Besides setting the flag that doLayout passes on, this can enlarge the picture in advance. The
// size must cover the forms in both directions: for an extent of 400 by 300, a size of 500 by 200
// leaves the picture as it is.
bool FormManager::setAvoidPictureShrink(bool avoid, const GP::Point* size)
{
    m_bAvoidPictureShrink = avoid;
    const GP::Point extent = getSize();
    if (avoid && size && size->x >= extent.x && size->y >= extent.y)
        return m_pWindowPicture->setSize(size->x, size->y, true);
    return true;
}

// --- Reports, selection and key focus ----------------------------------------------------------

void FormManager::clearSelection()
{
    // An event record that names no control tells the forms that nothing is selected now.
    SelectedControlEventData none;
    sendEvent(eTkSelectedChanged, &none);
    resetKeyFocusControl();
}

// The old selection is cleared before the new pointers are stored, since clearing also drops the
// key focus. setSelected is called even if the control was selected already.
void FormManager::setSelectedControl(const Control& control, const Form& form)
{
    if (&control != m_pSelectedControl) {
        clearSelection();
        if (UIA::WindowBase* window = getWindowBase())
            window->setKeyFocus();
        m_pSelectedControl = &control;
        m_pSelectedForm = &form;
    }
    const_cast<Control&>(control).setSelected(true);
}

void FormManager::onControlSelected(const Control& control, const Form& form, bool selected)
{
    if (selected) {
        setSelectedControl(control, form);
        return;
    }
    // A control that took the key focus is the selected one; its own
    // presses (the second press of a double click in a text field being
    // edited) keep the focus it has.
    if (&control == m_pSelectedControl)
        return;
    resetSelectedControl();
}

void FormManager::updateSelectedControl(const Control& control)
{
    if (&control == m_pSelectedControl && (!control.isVisible() || !control.isEnabled()))
        resetSelectedControl();
}

void FormManager::onControlVisibleChanged(const Control& control) { updateSelectedControl(control); }

void FormManager::onControlEnableChanged(const Control& control) { updateSelectedControl(control); }

void FormManager::resetSelectedControl()
{
    // The pointer stays set while the selection is cleared. Should the control report its own
    // deselection meanwhile, onControlSelected recognises it and returns instead of starting over.
    if (m_pSelectedControl)
        clearSelection();
    m_pSelectedControl = nullptr;
    m_pSelectedForm = nullptr;
}

void FormManager::onControlKeyFocusChanged(const Control& control, bool focus)
{
    UIA::WindowBase* window = getWindowBase();
    // Stored before the window is called: if releasing the focus brings a focus lost event,
    // onWindowEvent finds no control and does not notify it again.
    m_pKeyFocusControl = focus ? const_cast<Control*>(&control) : nullptr;
    if (window) {
        if (focus)
            window->setKeyFocus();
        else
            window->releaseKeyFocus();
    }
}

void FormManager::resetKeyFocusControl()
{
    if (Control* control = m_pKeyFocusControl) {
        // Cleared before the call, so a control that comes back here while releasing its focus
        // finds nothing left to do.
        m_pKeyFocusControl = nullptr;
        control->onReleaseKeyFocus();
    }
}

// The control is on its way out, so it is dropped without any event or call to it.
void FormManager::forgetControl(const Control& control)
{
    if (m_pKeyFocusControl == &control)
        m_pKeyFocusControl = nullptr;
    if (m_pSelectedControl == &control) {
        m_pSelectedControl = nullptr;
        m_pSelectedForm = nullptr;
    }
}

// --- Capture and cursor --------------------------------------------------------------------------

bool FormManager::setMouseCapture(Form& form)
{
    // The window takes the mouse only if the container accepted the form; releasing below follows
    // the same rule, which keeps the two in step.
    const bool taken = FormContainer::setMouseCapture(form);
    if (UIA::WindowBase* window = getWindowBase(); taken && window)
        window->setMouseCapture();
    return taken;
}

bool FormManager::releaseMouseCapture()
{
    const bool released = FormContainer::releaseMouseCapture();
    if (UIA::WindowBase* window = getWindowBase(); released && window)
        window->releaseMouseCapture();
    return released;
}

void FormManager::setCursor(Form& form, void* cursor)
{
    FormContainer::setCursor(form, cursor);
    if (UIA::WindowBase* window = getWindowBase())
        window->setCursor(cursor);
}

void FormManager::resetCursor()
{
    FormContainer::resetCursor();
    if (UIA::WindowBase* window = getWindowBase(); window && !window->isNull())
        window->resetCursor();
}

// --- Coordinates ----------------------------------------------------------------------------------

bool FormManager::translateRectFormToContainer(const Form& form, GP::Rect& rect)
{
    // The overlay form's coordinates are the container's own, so its rectangles and points need no
    // change. The same holds for the two point translations below.
    return &form == &m_overlayForm || FormContainer::translateRectFormToContainer(form, rect);
}

bool FormManager::translatePointFormToContainer(const Form& form, GP::Point& point)
{
    return &form == &m_overlayForm || FormContainer::translatePointFormToContainer(form, point);
}

bool FormManager::translatePointContainerToForm(const Form& form, GP::Point& point)
{
    return &form == &m_overlayForm || FormContainer::translatePointContainerToForm(form, point);
}

// Container and window coordinates are the same here, so one translation is enough. True is
// answered whatever the container says.
bool FormManager::translateRectFormToWindow(const Form& form, GP::Rect& rect)
{
    translateRectFormToContainer(form, rect);
    return true;
}

bool FormManager::translatePointFormToWindow(const Form& form, GP::Point& point)
{
    translatePointFormToContainer(form, point);
    return true;
}

bool FormManager::translateRectFormToScreen(const Form& form, GP::Rect& rect)
{
    translateRectFormToContainer(form, rect);
    // Without a window the rectangle stays in window coordinates, and the answer is still true.
    if (UIA::WindowBase* window = getWindowBase())
        window->toScreen(rect);
    return true;
}

bool FormManager::translatePointFormToScreen(const Form& form, GP::Point& point)
{
    translatePointFormToContainer(form, point);
    if (UIA::WindowBase* window = getWindowBase())
        window->toScreen(point);
    return true;
}

// --- Drawing -----------------------------------------------------------------------------------------

bool FormManager::onInvalidate(bool incremental) { return onDrawImpl(incremental, tInvalidRgn{getWindowBase()}); }

bool FormManager::onDraw(UIA::CGPicture& picture, bool)
{
    GP::Region update;
    if (const GP::Region* platform = picture.getUpdateRegion())
        update = *platform;
    // Past the limit of 200 rectangles, clipping form by form costs more than it saves. An empty
    // region stands for drawing everything, the same as when the picture brings no region.
    if (countRects(update) > m_uMaxUpdateRects)
        update.clear();
    const bool everything = update.isEmpty();
    GP::Region part;
    for (uint32_t i = 0; i < getFormCount(); ++i) {
        Form* form = getFormAtIndex(i);
        if (!form->isVisible())
            continue;
        const GP::Rect& layout = getFormLayout(form)->layout;
        const GP::Rect area(0, 0, layout.getWidth(), layout.getHeight());
        PictureStateKeeper keep(picture);
        // The form draws in its own coordinates, so the origin moves to its corner. The keeper
        // puts it back at the end of each round, which stops the offsets from adding up.
        picture.setOrigin(GP::Point(keep.origin.x + layout.x1, keep.origin.y + layout.y1));
        if (everything) {
            if (!area.isEmpty())
                form->onDraw(picture, GP::Region(area));
            continue;
        }
        part = update;
        // For a layout from (0, 30) to (100, 80), the update rectangle (10, 40, 20, 90) becomes
        // (10, 10, 20, 60) and is then cut to (10, 10, 20, 50).
        part.moveBy(-layout.x1, -layout.y1);
        GP::Region::intersect(part, part, GP::Region(area));
        if (!part.isEmpty())
            form->onDraw(picture, part);
    }
    // Drawn last so that it lies above the forms. The update region is already in its coordinates
    // and is passed on unmoved.
    if (m_overlayForm.isVisible()) {
        const GP::Point size = m_overlayForm.getVisibleSize();
        m_overlayForm.onDraw(picture, everything ? GP::Region(GP::Rect(0, 0, size.x, size.y)) : update);
    }
    return true;
}

void FormManager::postOnDraw(UIA::DeviceContext*) {}

// --- Overlay and hints ----------------------------------------------------------------------------------

bool FormManager::showOverlayControl(Control& control)
{
    // There is one overlay at a time, so the previous control is detached first, while its ID is
    // still known.
    hideOverlayControl();
    m_overlayForm.setResourceManager(m_pManagerContainer ? m_pManagerContainer->getResourceManager() : nullptr);
    m_overlayForm.resize(getSize());
    m_overlayForm.setFormContainer(this);
    m_overlayForm.setVisible(true);
    m_overlayForm.addControl(&control);
    // Hiding finds the control by this ID, so it must not change while the control is shown.
    m_uOverlayControlID = control.getID();
    return true;
}

bool FormManager::hideOverlayControl()
{
    if (m_overlayForm.isVisible()) {
        // Detached rather than left in the form, so the control stays with its owner. If nothing
        // is shown, the call has no effect.
        m_overlayForm.detachControl(m_uOverlayControlID);
        m_overlayForm.setVisible(false);
    }
    return true;
}

void FormManager::calcPopupSpace(GP::Point&, const GP::Point&, const GP::Point&) {}

void FormManager::setHintsEnabled(bool enabled)
{
    // The countdowns keep their values but do not run while hints are off.
    m_bHintsEnabled = enabled;
    if (!enabled)
        hideHint();
}

// Hints have no display in this class. The timing above works through these virtual methods, which
// a derived class can fill in.
void FormManager::showHint(const GP::Point&, const std::string&, bool) {}

void FormManager::hideHint() {}

bool FormManager::isHintVisible() const { return false; }

void FormManager::cancelHint()
{
    hideHint();
    m_iHintShowCountdown = -1;
    m_iHintUpdateCountdown = -1;
}

bool FormManager::queryHint(std::string& text)
{
    HintQueryEventData query;
    query.x = m_lastMousePosition.x;
    query.y = m_lastMousePosition.y;
    // The query takes the same path as other events. The text is overwritten in either case, and
    // an answer with an empty text counts as no hint.
    const bool answered = sendEvent(eTkHintQuery, &query);
    text = query.text;
    return answered && !text.empty();
}

} // namespace QZ::XGL
