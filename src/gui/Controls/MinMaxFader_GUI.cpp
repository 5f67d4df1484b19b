/*
 * Keeps a range as two fractions of the control's width and lets the mouse drag either end.
 * Initialisation loads the handle pictures, and from their frame size come the control's height
 * and the smallest gap between the ends. A press on a handle picks the drag mode, records the
 * starting point and takes the mouse capture; each move then turns pixels into a new fraction,
 * pushes the other end if it comes too close, and notifies the listeners before requesting a
 * redraw. Drawing and hit testing both place the handles through handleX, so what is seen is what
 * can be grabbed.
 */
#include "src/gui/Controls/MinMaxFader_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/gui/Controls/ClipScope_GUI.h"
#include "src/gui/Controls/HintBase_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"

namespace QZ::VANE::GUI {

namespace {
// Both handles are drawn in front of the fader's neighbours.
constexpr uint32_t kFaderLayer = 3;
} // namespace

void MinMaxFader::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::Control::onInit(form);
    setTimer(kUpdateTimerID, 1);
    setMinMaxPictureIDs(kMinHandlePicture, kMaxHandlePicture);
    setFormLayer(kFaderLayer);
}

void MinMaxFader::onDestroy()
{
    deleteTimer(kUpdateTimerID);
    deInitPanelItem(m_aMinHandle);
    deInitPanelItem(m_aMaxHandle);
    QZ::XGL::Control::onDestroy();
}

void MinMaxFader::setMinMaxPictureIDs(int32_t minID, int32_t maxID)
{
    for (auto [item, id] : {std::pair{&m_aMinHandle, minID}, std::pair{&m_aMaxHandle, maxID}}) {
        item->setDrawMode(QZ::XGL::eDrawPicture);
        // An item that already has a picture keeps it, so IDs passed later do not replace a
        // picture that is in place.
        if (item->getPicture() == nullptr) {
            item->setPictureID(uint32_t(id));
            initPanelItem(*item);
        }
    }
    initDependentVars();
    invalidate(0);
}

void MinMaxFader::setHandlePictures(QZ::UIA::Picture* minHandle, QZ::UIA::Picture* maxHandle)
{
    m_aMinHandle.setDrawMode(QZ::XGL::eDrawPicture);
    m_aMaxHandle.setDrawMode(QZ::XGL::eDrawPicture);
    m_aMinHandle.setExternalPicture(minHandle);
    m_aMaxHandle.setExternalPicture(maxHandle);
    initDependentVars();
    invalidate(0);
}

int32_t MinMaxFader::frameWidth(const QZ::XGL::DETAIL::PanelItem& item) const
{
    const QZ::UIA::Picture* picture = item.getPicture();
    return picture ? picture->getAnimationWidth() : 0;
}

// Needs both pictures and does nothing until they exist. The control takes the height of one frame
// of the minimum handle, and the handle width becomes a fraction of the control's width: a
// 20-pixel frame in a 200-pixel control gives 0.1.
void MinMaxFader::initDependentVars()
{
    const QZ::UIA::Picture* minHandle = m_aMinHandle.getPicture();
    if (minHandle == nullptr || m_aMaxHandle.getPicture() == nullptr)
        return;
    QZ::GP::Rect r = getPosition();
    r.y2 = r.y1 + minHandle->getAnimationHeight();
    QZ::XGL::Control::setPosition(r);
    m_fHandleWidth = r.getWidth() > 0 ? float(minHandle->getAnimationWidth()) / float(r.getWidth()) : 0.0f;
}

void MinMaxFader::setMinMax(float minimum, float maximum)
{
    // Written as a negation so that NaN in either argument also falls back to the full range.
    if (!(minimum < maximum)) {
        minimum = 0.0f;
        maximum = 1.0f;
    }
    m_fMin = minimum;
    m_fMax = maximum;
    invalidate(0);
}

void MinMaxFader::setLoop(bool active)
{
    m_bActive = active;
    invalidate(0);
}

void MinMaxFader::setPosition(const QZ::GP::Rect& rect)
{
    QZ::XGL::Control::setPosition(rect);
    invalidate(0);
}

// Left edge of a handle in the parent's pixels. The handle's own width is taken off the travel so
// that it stays inside the control at value 1: with a width of 201 and a frame of 20 the travel is
// 180, so 0.5 gives x1 + 90 and 1 gives x1 + 180.
int32_t MinMaxFader::handleX(const QZ::XGL::DETAIL::PanelItem& item, float value) const
{
    const QZ::GP::Rect& r = getPosition();
    return r.x1 + int32_t(float(r.getWidth() - frameWidth(item) - 1) * value);
}

void MinMaxFader::getMinSliderPosition(int32_t& x, int32_t& y) const
{
    x = handleX(m_aMinHandle, m_fMin);
    y = getPosition().y1;
}

void MinMaxFader::getMaxSliderPosition(int32_t& x, int32_t& y) const
{
    x = handleX(m_aMaxHandle, m_fMax);
    y = getPosition().y1;
}

bool MinMaxFader::isInside(const QZ::XGL::DETAIL::PanelItem& item, float value, const QZ::GP::Point& point) const
{
    const int32_t x = handleX(item, value);
    const QZ::GP::Rect& r = getPosition();
    return point.x >= x && point.x < x + frameWidth(item) && point.y >= r.y1 && point.y < r.y2;
}

bool MinMaxFader::isClickInsideMinFader(const QZ::GP::Point& point) const
{
    return isInside(m_aMinHandle, m_fMin, point);
}

bool MinMaxFader::isClickInsideMaxFader(const QZ::GP::Point& point) const
{
    return isInside(m_aMaxHandle, m_fMax, point);
}

// Call once with start set to record the pointer and the current value, then without it for each
// move. It returns the new minimum but does not store it in m_fMin; onMouseMove does that after
// comparing the two.
float MinMaxFader::calculateMinMouseDragPos(int32_t x, int32_t, bool start, float scale)
{
    const int32_t w = dragSpan();
    if (start) {
        m_fMinDrag = m_fMin;
        m_iMinLastX = x;
        m_iMinGrabOffset = x - getPosition().x1 - int32_t(float(w) * m_fMin + 0.5f);
        return m_fMin;
    }
    if (w <= 0)
        return m_fMin; // too narrow to drag
    // Movement is counted from the last accepted point: with a span of 200 and a scale of 1, 10
    // pixels to the right of 0.25 give 0.3.
    const float c = float(x - m_iMinLastX) * scale / float(w) + m_fMinDrag;
    // Leaves room for the maximum handle. The anchor is not moved on a clamped result, so a
    // pointer that ran past the end must come back over the same distance before the handle
    // follows again.
    if (c + m_fHandleWidth > 1.0f)
        return 1.0f - m_fHandleWidth;
    if (c < 0.0f)
        return 0.0f;
    m_fMinDrag = c;
    m_iMinLastX = x;
    return c;
}

float MinMaxFader::calculateMaxMouseDragPos(int32_t x, int32_t, bool start, float scale)
{
    const int32_t w = dragSpan();
    if (start) {
        m_fMaxDrag = m_fMax;
        m_iMaxLastX = x;
        m_iMaxGrabOffset = x - getPosition().x1 - int32_t(float(w) * m_fMax + 0.5f);
        return m_fMax;
    }
    if (w <= 0)
        return m_fMax;
    const float c = float(x - m_iMaxLastX) * scale / float(w) + m_fMaxDrag;
    if (c > 1.0f)
        return 1.0f;
    // Mirror of the minimum's upper limit: the maximum stops one handle width above 0, which
    // leaves the minimum a valid place when it is pushed.
    if (c - m_fHandleWidth < 0.0f)
        return m_fHandleWidth;
    m_fMaxDrag = c;
    m_iMaxLastX = x;
    return c;
}

void MinMaxFader::notify(uint32_t uiaEvent, QZ::UIA::EventData* data)
{
    // The report lives on the stack, so its address is valid only during the call. It carries both
    // ends, since one drag can change both.
    MinMaxFaderEventData report;
    report.uiaEvent = uiaEvent;
    report.eventData = data;
    report.minimum = m_fMin;
    report.maximum = m_fMax;
    notifyListeners(QZ::XGL::eCtlValueChanged, &report, false);
}

bool MinMaxFader::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (!m_bActive)
        return false;
    // Ends the drag before the base class or the poller sees the event; otherwise a later move
    // could still find a drag mode set.
    if (event == QZ::XGL::eTkCaptureLost) {
        m_iDragMode = eNoDrag;
        releaseMouseCapture();
        return true;
    }
    const bool handled = QZ::XGL::Control::onEvent(event, data);
    if (event == QZ::UIA::eEvtMouseButton)
        return onMouseButton(data) || handled;
    if (event == QZ::UIA::eEvtMouseMove)
        return onMouseMove(data) || handled;
    return CapsulePoller::onEvent(event, data) || handled;
}

bool MinMaxFader::onMouseButton(QZ::UIA::EventData* data)
{
    const auto* button = static_cast<QZ::UIA::MouseButtonEventData*>(data);
    if (button == nullptr)
        return false;
    if (button->button == eLeftButton && button->action == 3) {
        m_fMin = 0.0f;
        m_fMax = 1.0f;
        invalidate(0);
        notify(QZ::UIA::eEvtMouseButton, data);
        return true;
    }
    if (button->action == ePress) {
        const QZ::GP::Point point(button->x, button->y);
        // The minimum is tested first, so it wins where a point lies in both handles.
        if (isClickInsideMinFader(point))
            m_iDragMode = eDragMin;
        else if (isClickInsideMaxFader(point))
            m_iDragMode = eDragMax;
        if (m_iDragMode == eDragMin)
            calculateMinMouseDragPos(button->x, button->y, true, m_fDragScale);
        else if (m_iDragMode == eDragMax)
            calculateMaxMouseDragPos(button->x, button->y, true, m_fDragScale);
        if (m_iDragMode != eNoDrag)
            setMouseCapture();
        return true;
    }
    // Reached by every action other than a press or the left-button reset, so a release ends the
    // drag wherever the pointer is.
    m_iDragMode = eNoDrag;
    releaseMouseCapture();
    return true;
}

bool MinMaxFader::onMouseMove(QZ::UIA::EventData* data)
{
    const auto* move = static_cast<QZ::UIA::MouseEventData*>(data);
    if (move == nullptr || !hasMouseCapture() || m_iDragMode == eNoDrag)
        return false;
    if (m_iDragMode == eDragMin) {
        const float next = calculateMinMouseDragPos(move->x, move->y, false, m_fDragScale);
        if (next == m_fMin)
            return true;
        // Pushes the other end to keep the gap: with a handle width of 0.1 and a maximum of 0.8,
        // dragging the minimum to 0.75 moves the maximum to 0.85. The drag limit above keeps the
        // pushed value from passing 1.
        if (m_fMax < next + m_fHandleWidth)
            m_fMax = next + m_fHandleWidth;
        m_fMin = next;
    } else {
        const float next = calculateMaxMouseDragPos(move->x, move->y, false, m_fDragScale);
        if (next == m_fMax)
            return true;
        if (m_fMin > next - m_fHandleWidth)
            m_fMin = next - m_fHandleWidth;
        m_fMax = next;
    }
    notify(QZ::UIA::eEvtMouseMove, data);
    invalidate(0);
    return true;
}

bool MinMaxFader::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    const bool drawn = QZ::XGL::Control::onDraw(picture, region);
    if (!m_bActive)
        return drawn;
    ClipScope clip(picture, region.getBounds());
    if (clip.isEmpty())
        return drawn;
    const QZ::GP::Rect area = picture.getClipRect();
    int32_t x = 0;
    int32_t y = 0;
    // The maximum is drawn last and so lies on top where the two handles meet.
    for (auto [item, value] : {std::pair{&m_aMinHandle, m_fMin}, std::pair{&m_aMaxHandle, m_fMax}}) {
        const QZ::UIA::Picture* handle = item->getPicture();
        if (handle == nullptr)
            continue;
        x = handleX(*item, value);
        y = getPosition().y1;
        item->draw(picture, QZ::GP::Rect(x, y, x + handle->getAnimationWidth(), y + handle->getAnimationHeight()), 0,
                   area);
    }
    return drawn;
}

} // namespace QZ::VANE::GUI
