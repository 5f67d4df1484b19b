/*
 * Draws two handles on a track and turns mouse drags into a range of two values within 0..1. A
 * press chooses the handle, moves shift its end and report both ends to the listeners, and the
 * release lets go; the two grab flags carry that choice from event to event. Hit testing and
 * drawing both take the track from getUserPosition, so a handle is grabbed where it is seen.
 */
#include "src/gui/Assignment/AELMinMaxSlider_GUI.h"

#include "src/components/Framework/ParameterBase_COMP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

namespace {
constexpr uint32_t kSliderButton = 1;
constexpr uint32_t kSliderRelease = 2;

float clamp01(float v) { return QZ::VANE::COMP::ParameterBase::clampNormed(v); }
} // namespace

AELMinMaxSlider::~AELMinMaxSlider() = default;

// Clamps and repaints without notifying listeners, so the ends can be set from the model without
// an event coming back. It does not compare with the maximum.
void AELMinMaxSlider::setMin(float value)
{
    m_fMin = clamp01(value);
    invalidate(0);
}

void AELMinMaxSlider::setMax(float value)
{
    m_fMax = clamp01(value);
    invalidate(0);
}

float AELMinMaxSlider::getMin() const { return clamp01(m_fMin); }
float AELMinMaxSlider::getMax() const { return clamp01(m_fMax); }

// Zero while the handle has no picture; the track then spans the whole control.
int32_t AELMinMaxSlider::handleWidth(const QZ::XGL::DETAIL::PanelItem& handle) const
{
    const QZ::UIA::Picture* picture = handle.getPicture();
    return picture ? picture->getWidth() : 0;
}

int32_t AELMinMaxSlider::handleHeight(const QZ::XGL::DETAIL::PanelItem& handle) const
{
    const QZ::UIA::Picture* picture = handle.getPicture();
    return picture ? picture->getHeight() : 0;
}

// With the control at x 100 to 200 and a handle 10 wide, the track runs from 110 to 190. Handles
// centred on its ends therefore stay inside the control.
void AELMinMaxSlider::getUserPosition(QZ::GP::Rect& track) const
{
    track = getPosition();
    const int32_t w = handleWidth(m_aMinHandle);
    track.x1 += w;
    track.x2 -= w;
}

void AELMinMaxSlider::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::Control::onInit(form);
    QZ::XGL::PictureManager* pictures = getPictureManager();
    // The bitmap IDs come from virtual getters, so a subclass can supply other pictures; a
    // constructor could not reach its overrides.
    const std::pair<QZ::XGL::DETAIL::PanelItem*, uint32_t> handles[] = {{&m_aMinHandle, getMinHandleBitmapID()},
                                                                        {&m_aMaxHandle, getMaxHandleBitmapID()}};
    for (const auto& [handle, id] : handles) {
        handle->setDrawMode(QZ::XGL::eDrawPicture);
        if (pictures != nullptr)
            handle->setPictureID(id, pictures, form ? form->getForceOriginalSkin() : false);
    }
}

void AELMinMaxSlider::onDestroy()
{
    m_aMinHandle = QZ::XGL::DETAIL::PanelItem();
    m_aMaxHandle = QZ::XGL::DETAIL::PanelItem();
    QZ::XGL::Control::onDestroy();
}

// Share of the track, not clamped: on a track from 110 to 190, x = 150 gives 0.5 and x = 100 gives
// -0.125. A control too narrow for a track yields 0 instead of dividing by zero.
float AELMinMaxSlider::positionOf(int32_t x) const
{
    QZ::GP::Rect track;
    getUserPosition(track);
    const int32_t width = track.x2 - track.x1;
    return width > 0 ? float(x - track.x1) / float(width) : 0.0f;
}

bool AELMinMaxSlider::onMouseDown(int32_t x)
{
    const float b = positionOf(x);
    const float low = getMin();
    const float high = getMax();
    // A minimum of 0.4 is grabbed from 0.25 to 0.55. The minimum is tested first and wins where
    // the zones overlap, so at most one flag is set.
    m_bGrabMin = low - kBlurSpace <= b && b <= low + kBlurSpace;
    m_bGrabMax = !m_bGrabMin && high - kBlurSpace <= b && b <= high + kBlurSpace;
    // Captured even when no handle was hit; moves then change nothing until the release ends the
    // capture.
    setMouseCapture();
    return true;
}

bool AELMinMaxSlider::onMouseMove(int32_t x)
{
    // Clamped so that dragging past the track parks the handle at its end.
    const float b = clamp01(positionOf(x));
    if (m_bGrabMin)
        m_fMin = b;
    else if (m_bGrabMax)
        m_fMax = b;
    else
        return false;
    invalidate(0);
    // The report is a local object, so a listener that needs the values later must copy them.
    RangeEventData report;
    report.uiaEvent = QZ::XGL::eCtlValueChanged;
    report.minimum = getMin();
    report.maximum = getMax();
    notifyListeners(QZ::XGL::eCtlValueChanged, &report, false);
    return true;
}

bool AELMinMaxSlider::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        if (button.button != kSliderButton)
            return false;
        if (button.action == kSliderRelease) {
            m_bGrabMin = m_bGrabMax = false;
            releaseMouseCapture();
            return true;
        }
        // Every action of this button other than the release counts as a press.
        return onMouseDown(button.x);
    }
    if (event == QZ::UIA::eEvtMouseMove && data != nullptr)
        return onMouseMove(static_cast<const QZ::UIA::MouseMoveEventData*>(data)->x);
    return false;
}

bool AELMinMaxSlider::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update)
{
    QZ::XGL::Control::onDraw(picture, update);
    QZ::GP::Rect track;
    getUserPosition(track);
    const float width = float(track.x2 - track.x1);
    // Half a handle's width centres both pictures on their values. On a track from 110 to 190, a
    // minimum of 0.25 lies at x = 130, and a handle 10 wide is drawn from 125 to 135.
    const int32_t half = handleWidth(m_aMaxHandle) / 2;
    const int32_t w = handleWidth(m_aMinHandle);
    const int32_t h = handleHeight(m_aMinHandle);
    const int32_t xMin = track.x1 + int32_t(getMin() * width);
    const int32_t xMax = track.x1 + int32_t(getMax() * width);
    const QZ::GP::Rect clip = update.getBounds();
    m_aMinHandle.draw(picture, QZ::GP::Rect(xMin - half, track.y1, xMin - half + w, track.y1 + h), 0, clip);
    m_aMaxHandle.draw(picture, QZ::GP::Rect(xMax - half, track.y1, xMax - half + w, track.y1 + h), 0, clip);
    picture.beginLineBunch();
    // Joins the handles along the two lowest pixel rows of the track, overlapping each by a pixel:
    // centres at 130 and 170 with half = 5 give a line from 134 to 166.
    for (int32_t y : {track.y2 - 1, track.y2 - 2})
        picture.drawLine(xMin + half - 1, y, xMax - half + 1, y, kLineColor);
    picture.endLineBunch();
    return true;
}

} // namespace QZ::VANE::GUI
