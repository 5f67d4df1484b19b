/*
 * Joins a form to a scroll pane by converting between visible coordinates and the content
 * coordinates its controls use: a content point is the visible point minus getOrigin(). Pointer
 * positions and update regions go in by subtracting the origin; invalid regions, opaque regions
 * and translated points come out by adding it. Events are offered to the scroll pane first and go
 * on to the base form when the pane leaves them, with timer and capture-lost events reaching both.
 * Size changes end in recalcLayout() and then invalidate(0), so the pane lays itself out from the
 * new sizes before the redraw.
 */
#include "xgl/src/Forms/ScrollableForm_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"

#include <algorithm>

namespace QZ::XGL {

namespace {

// Whether the form's content is larger than its work area.
bool hasContentToScroll(const ScrollableForm& form)
{
    int width = 0;
    int height = 0;
    form.getTotalSize(width, height);
    const GP::Rect& work = form.getWorkArea();
    // One overflowing direction is enough: content of 300x200 in a work area of 300x150 scrolls,
    // while equal sizes count as fitting.
    return width > work.getWidth() || height > work.getHeight();
}

} // namespace

ScrollableForm::ScrollableForm() : ScrollablePane(m_rVisible)
{
    setSBBordersAll(0);
    setSBWorkAreaDist(0);
    setLayout(eLayoutScrollButtons);
    setScrollbarBGDrawMode(eDrawColor);
    setScrollbarBGColor(kTrackColor);
    setBottomRightAreaDrawMode(eDrawColor);
    setBottomRightAreaColor(kTrackColor);
}

// ---- Sizes ----

void ScrollableForm::getTotalSize(int& width, int& height) const
{
    const GP::Point size = getOptimalSize();
    width = size.x;
    height = size.y;
}

GP::Point ScrollableForm::getVisibleSize() const { return {m_rVisible.getWidth(), m_rVisible.getHeight()}; }

void ScrollableForm::setVisibleSize(const GP::Point& size)
{
    if (size == getVisibleSize())
        return;
    m_rVisible.setLTWH(m_rVisible.x1, m_rVisible.y1, size.x, size.y);
    // A resizable form follows the visible area without changing its optimal size, which is why
    // Form::resize is called directly: the override would store the new size as the content size.
    if (isResizable()) {
        GP::Point formSize = Form::getVisibleSize();
        if (formSize.x < size.x || formSize.y < size.y)
            Form::resize(size);
        formSize = Form::getVisibleSize();
        const GP::Point optimal = getOptimalSize();
        // Shrinks a form that had been stretched past its optimal size. With optimal 200x100, form
        // 400x300 and a new visible size of 250x150, the form becomes 250x150.
        if (optimal.x < formSize.x || optimal.y < formSize.y)
            Form::resize({std::min(size.x, formSize.x), std::min(size.y, formSize.y)});
    }
    recalcLayout();
    invalidate(0);
}

void ScrollableForm::resize(const GP::Point& size)
{
    // Compares with the base form's size because getVisibleSize() here returns the visible
    // rectangle instead.
    if (size == Form::getVisibleSize())
        return;
    setOptimalSize(size);
    Form::resize(size);
    // Still needed after setOptimalSize, which returns early without a layout when the optimal
    // size already matches.
    recalcLayout();
    invalidate(0);
}

void ScrollableForm::setOptimalSize(const GP::Point& size)
{
    if (size == getOptimalSize())
        return;
    Form::setOptimalSize(size);
    recalcLayout();
    invalidate(0);
}

// Replaces the base form's layout step with nothing, so a size change does not rearrange the
// controls through this hook.
void ScrollableForm::onLayoutControls(const GP::Point&) {}

void ScrollableForm::recalcLayout() { ScrollablePane::recalcLayout(); }

// ---- Pane hooks ----

bool ScrollableForm::setPanelItemPictureID(DETAIL::PanelItem& item, uint32_t pictureID)
{
    // Pictures are loaded by the picture manager once one exists; the item keeps the ID.
    return item.setPictureID(pictureID);
}

void ScrollableForm::setMouseCapture()
{
    // A control's capture is ended first, so the pane and a control do not hold the mouse
    // together.
    if (getCaptureControl())
        Form::releaseMouseCapture();
    m_bMouseCaptured = true;
    if (FormContainer* container = getFormContainer())
        container->setMouseCapture(*this);
}

bool ScrollableForm::releaseMouseCapture()
{
    // Cleared before the container is called, so a capture-lost event arriving during that call
    // does not release a second time.
    m_bMouseCaptured = false;
    FormContainer* container = getFormContainer();
    return container && container->releaseMouseCapture();
}

bool ScrollableForm::init()
{
    const bool done = Form::init();
    // The pane is initialised whatever Form::init returned; deInit takes the two down in the
    // opposite order.
    initScrollablePane(getResourceManager());
    return done;
}

void ScrollableForm::deInit()
{
    deInitScrollablePane(getResourceManager());
    Form::deInit();
}

// ---- Events ----

void ScrollableForm::sendMouseLeft(const UIA::MouseEventData& at)
{
    UIA::MouseEventData left;
    left.x = at.x;
    left.y = at.y;
    left.modifiers = at.modifiers;
    Form::onEvent(UIA::eEvtMouseLeave, &left);
}

template <class Record> bool ScrollableForm::sendShifted(uint32_t event, Record* data)
{
    // The origin is kept for the way back because a handler may scroll. With origin y -50, a
    // pointer at 20 is sent as 70 and restored to 20; using a new origin of -80 would give -10.
    const GP::Point origin = getOrigin();
    data->x -= origin.x;
    data->y -= origin.y;
    bool handled = false;
    try {
        handled = Form::onEvent(event, data);
    } catch (...) {
        // The caller's record is changed in place, so its position must be put back even when a
        // handler throws.
        data->x += origin.x;
        data->y += origin.y;
        throw;
    }
    data->x += origin.x;
    data->y += origin.y;
    return handled;
}

bool ScrollableForm::offerToContent(uint32_t event, UIA::MouseEventData* data)
{
    return data != nullptr && getWorkArea().contains(data->x, data->y) && sendShifted(event, data);
}

bool ScrollableForm::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == eTkCaptureLost && m_bMouseCaptured)
        releaseMouseCapture();
    const bool isMouse = event >= UIA::eEvtMouseButton && event <= 1099;
    auto* mouse = isMouse ? static_cast<UIA::MouseEventData*>(data) : nullptr;
    // The wheel scrolls only a form with something to scroll; in one whose
    // content fits (a panel) it goes to the control under the pointer, and
    // when none takes it, on to the form's container.
    const bool paneEvent = event != UIA::eEvtMouseWheel || hasContentToScroll(*this);
    // Timer and capture-lost events continue to the base form even when the pane handles them,
    // since controls may need them too.
    if (paneEvent && handleScrollablePaneEvent(event, data) && event != UIA::eEvtTimer && event != eTkCaptureLost) {
        // The pane has the pointer now, so a control that was hovered must be told to let go.
        if (mouse && (event == UIA::eEvtMouseButton || event == UIA::eEvtMouseMove))
            sendMouseLeft(*mouse);
        return true;
    }
    const GP::Rect& work = getWorkArea();
    if (isMouse) {
        if (!mouse)
            return Form::onEvent(event, data);
        // A capturing control keeps getting events outside the work area, so a drag begun inside
        // it can continue.
        if (work.contains(mouse->x, mouse->y) || getCaptureControl())
            return sendShifted(event, mouse);
        if (event == UIA::eEvtMouseButton || event == UIA::eEvtMouseMove)
            sendMouseLeft(*mouse);
        return true;
    }
    if (event == UIA::eEvtDragOver) {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        return drag && work.contains(drag->x, drag->y) && sendShifted(event, drag);
    }
    if (event == UIA::eEvtDrop)
        return false;
    if (event == eTkHintQuery) {
        auto* hint = static_cast<HintQueryEventData*>(data);
        return hint && work.contains(hint->x, hint->y) && sendShifted(event, hint);
    }
    return Form::onEvent(event, data);
}

// ---- Invalidation and drawing ----

void ScrollableForm::invalidate(uint32_t aspects)
{
    m_bWholeInvalid = true;
    Form::invalidate(aspects);
}

void ScrollableForm::resetInvalidRegion()
{
    m_bWholeInvalid = false;
    Form::resetInvalidRegion();
}

bool ScrollableForm::getInvalidRegion(GP::Region& out, uint32_t aspects)
{
    // Read before the base call, so a reset during that call cannot change which case applies
    // below.
    const bool whole = m_bWholeInvalid;
    if (!Form::getInvalidRegion(out, aspects))
        return false;
    // A wholly invalid form skips the clipping to the work area, which would cut off the bars.
    if (whole)
        return true;
    const GP::Point origin = getOrigin();
    // A control's invalid rows 100 to 120 become 50 to 70 when the origin's y is -50.
    out.moveBy(origin.x, origin.y);
    GP::Region::intersect(out, out, GP::Region(getWorkArea()));
    return true;
}

bool ScrollableForm::getOpaqueRegion(GP::Region& out) const
{
    // An opaque form covers its visible rectangle whatever its controls do, and answers true even
    // when that rectangle is empty.
    if (!isTransparent()) {
        if (m_rVisible.x2 > 0 && m_rVisible.y2 > 0)
            out = GP::Rect(0, 0, m_rVisible.x2, m_rVisible.y2);
        else
            out.clear();
        return true;
    }
    if (!Form::getOpaqueRegion(out))
        return false;
    const GP::Point origin = getOrigin();
    out.moveBy(origin.x, origin.y);
    GP::Region::intersect(out, out, GP::Region(getWorkArea()));
    return !out.isEmpty();
}

bool ScrollableForm::onDraw(UIA::Picture& picture, const GP::Region& update)
{
    const bool wasClipping = picture.isClipping();
    const GP::Rect oldClip = picture.getClipRect();
    const GP::Point oldOrigin = picture.getOrigin();
    auto clipTo = [&](const GP::Rect& r) { picture.setClipRect(wasClipping ? r.intersection(oldClip) : r); };
    auto restoreClip = [&] {
        picture.setOrigin(oldOrigin);
        if (wasClipping)
            picture.setClipRect(oldClip);
        else
            picture.resetClipRect();
    };
    // Set before the origin moves, just as restoreClip puts the origin back before the clip, so
    // clip rectangles are always given under the caller's origin.
    clipTo(getWorkArea());
    const GP::Point origin = getOrigin();
    bool drawn = false;
    if (origin.x == 0 && origin.y == 0) {
        drawn = Form::onDraw(picture, update);
    } else {
        picture.setOrigin({oldOrigin.x + origin.x, oldOrigin.y + origin.y});
        GP::Region shifted(update);
        // The update region moves against the origin: with y -50, rows 0 to 100 ask the base form
        // for content rows 50 to 150.
        shifted.moveBy(-origin.x, -origin.y);
        drawn = Form::onDraw(picture, shifted);
    }
    restoreClip();
    // The second pass is clipped to the whole visible area, because the bars lie outside the work
    // area.
    clipTo(GP::Rect(0, 0, m_rVisible.getWidth(), m_rVisible.getHeight()));
    drawScrollablePane(picture, update);
    restoreClip();
    return drawn;
}

// ---- Coordinates ----

void ScrollableForm::translatePointToScreen(GP::Point& point) const
{
    // Content to visible, the reverse of the event path: content y 70 with origin y -50 gives 20,
    // which the base form then translates further.
    point = {point.x + getOrigin().x, point.y + getOrigin().y};
    Form::translatePointToScreen(point);
}

void ScrollableForm::translatePointToWindow(GP::Point& point) const
{
    point = {point.x + getOrigin().x, point.y + getOrigin().y};
    Form::translatePointToWindow(point);
}

void ScrollableForm::translateRectToScreen(GP::Rect& rect) const
{
    rect.moveBy(getOrigin().x, getOrigin().y);
    Form::translateRectToScreen(rect);
}

void ScrollableForm::translateRectToWindow(GP::Rect& rect) const
{
    rect.moveBy(getOrigin().x, getOrigin().y);
    Form::translateRectToWindow(rect);
}

Control* ScrollableForm::getAutomationControlUnderPoint(const GP::Point& point, int& automationID)
{
    // The point arrives in visible coordinates, so the origin is subtracted before the base form
    // looks up the control.
    const GP::Point origin = getOrigin();
    return Form::getAutomationControlUnderPoint({point.x - origin.x, point.y - origin.y}, automationID);
}

} // namespace QZ::XGL
