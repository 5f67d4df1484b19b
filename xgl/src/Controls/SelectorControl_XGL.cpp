/*
 * Lets the user choose one of a number of evenly spaced values by mouse, wheel or keyboard, shown
 * as a moving handle or as frames of a picture strip. The state is m_fNormValue, normally 0 to 1,
 * from which index and value are derived by rounding to a step. Input handlers open an edit,
 * change that number, report it to listeners and close the edit, at once for keys and later for
 * drags and the wheel. Changes to picture or direction go through initDependentVars, which fits
 * the rectangle and notes the handle position. Older record versions are translated into the
 * present fields.
 */
#include "xgl/src/Controls/SelectorControl_XGL.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QZ::XGL {

namespace {
// Press, release and double click are compared with a mouse event's action, left and right with
// its button.
constexpr uint32_t kSelPress = 1;
constexpr uint32_t kSelRelease = 2;
constexpr uint32_t kSelDoubleClick = 3;
constexpr uint32_t kSelLeft = 1;
constexpr uint32_t kSelRight = 2;
constexpr uint32_t kWheelTimer = 0;
// A knob's centre lies this far right of and below its adjusted top-left.
constexpr double kKnobRadius = 16.0;

// Layer key codes the selector answers.
enum eSelectorKey : uint32_t {
    eKeyHome = 22,
    eKeyEnd = 23,
    eKeyPageUp = 24,
    eKeyPageDown = 25,
    eKeyUp = 129,
    eKeyDown = 130,
    eKeyPad5 = 149,
};

// std::clamp would pass NaN through, as its comparisons all fail, so NaN is caught first.
float clampUnit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
} // namespace

// onKeyDown answers only while the control is selected, so it must be selectable.
SelectorControl::SelectorControl() { setSelectable(true); }
SelectorControl::~SelectorControl() = default;

void SelectorControl::doRegister()
{
    addControlClass(&SelectorControl::getClassID, &SelectorControl::createControl);
    addControlClass("selector.dll", &SelectorControl::createControl);
}

Control* SelectorControl::createControl() { return new SelectorControl; }

// --- Value ------------------------------------------------------------------

uint32_t SelectorControl::getIndex() const
{
    // Adding 0.5 before the cut rounds to the nearest step: 10 steps at 0.34 give 3.9, so index 3.
    // Ten steps make eleven positions, 0 to 10. The max keeps a negative value from being
    // converted to unsigned, since setValue does not clamp.
    return uint32_t(std::max(0.0f, float(m_uSteps) * m_fNormValue + 0.5f));
}

float SelectorControl::getValue() const { return m_fMin + (m_fMax - m_fMin) / float(m_uSteps) * float(getIndex()); }

void SelectorControl::storeNormValue(float norm)
{
    // Tiny differences are dropped without a repaint, so setting the same value again after
    // rounding costs nothing.
    if (std::fabs(norm - m_fNormValue) <= kValueEpsilon)
        return;
    m_fNormValue = norm;
    invalidateMovedSlider();
}

void SelectorControl::setValue(float value)
{
    if (!std::isfinite(value))
        return;
    // The division relies on the two limits being different, which setMinValue, setMaxValue and
    // takeRange enforce. The result is neither rounded to a step nor clamped.
    storeNormValue((value - m_fMin) / (m_fMax - m_fMin));
}

// An index beyond the last step lands on the end: 15 of 10 steps is stored as 1.
void SelectorControl::setIndex(uint32_t index) { storeNormValue(clampUnit(float(index) / float(m_uSteps))); }

void SelectorControl::setMinValue(float value)
{
    if (value == m_fMin || std::isnan(value) || value == m_fMax)
        return;
    // The normalised position stays, so the value shifts with the range: 0.5 in 0 to 10 is 5, and
    // after a new minimum of -10 it is 0.
    m_fMin = value;
    if (m_fDefault < m_fMin)
        m_fDefault = m_fMin;
    invalidate(0);
}

void SelectorControl::setMaxValue(float value)
{
    if (value == m_fMax || std::isnan(value) || value == m_fMin)
        return;
    m_fMax = value;
    if (m_fDefault > m_fMax)
        m_fDefault = m_fMax;
    invalidate(0);
}

void SelectorControl::setSteps(uint32_t steps)
{
    if (steps == m_uSteps || steps == 0)
        return;
    m_uSteps = steps;
    invalidate(0);
}

void SelectorControl::setDefaultValue(float value)
{
    if (std::isnan(value))
        return;
    // The limits may run downwards, and std::clamp needs its lower bound first, so they are sorted
    // here.
    m_fDefault = std::clamp(value, std::min(m_fMin, m_fMax), std::max(m_fMin, m_fMax));
}

void SelectorControl::report(uint32_t uiaEvent, UIA::EventData* data)
{
    SelectorEventData report;
    // The report is a local object, so a listener must not keep the pointer beyond the call.
    report.uiaEvent = uiaEvent;
    report.eventData = data;
    report.index = getIndex();
    report.value = getValue();
    notifyListeners(eCtlValueChanged, &report, false);
}

void SelectorControl::setValueAndNotify(float value, uint32_t uiaEvent, UIA::EventData* data)
{
    // The change and its report lie between startEdit and endEdit, and the report follows setValue
    // so that it carries the new step. It is sent even when the value stays the same.
    startEdit(uiaEvent, data);
    setValue(value);
    report(uiaEvent, data);
    endEdit(uiaEvent, data);
}

// --- Modes and pictures -------------------------------------------------------

void SelectorControl::setAnimation(bool on)
{
    if (on == m_bAnimation)
        return;
    m_bAnimation = on;
    // The mode decides which sides of the rectangle follow the picture size, so the geometry is
    // worked out again before the repaint.
    initDependentVars();
    invalidate(0);
}

void SelectorControl::setVertical(bool on)
{
    if (on == m_bVertical)
        return;
    m_bVertical = on;
    initDependentVars();
    invalidate(0);
}

void SelectorControl::setDisabledPicture(bool on)
{
    if (on == m_bDisabledPicture)
        return;
    m_bDisabledPicture = on;
    initDependentVars();
    invalidate(0);
}

void SelectorControl::setPictureID(uint32_t id)
{
    if (id == m_strip.getPictureID())
        return;
    setPanelItemPictureID(m_strip, id);
    initDependentVars();
    invalidate(0);
}

void SelectorControl::setExternalPicture(UIA::Picture* picture)
{
    m_strip.setExternalPicture(picture);
    initDependentVars();
    invalidate(0);
}

// --- Mouse calculations -------------------------------------------------------

float SelectorControl::calculateMouseDragPos(int32_t x, int32_t y, bool first, float scale)
{
    const GP::Rect& r = getPosition();
    const float v = m_fNormValue;
    // The press only sets the anchor and returns the present value, so grabbing the control does
    // not move it.
    if (first) {
        m_fDragStart = v;
        if (m_bVertical) {
            m_iGrabOffset = y - (r.y1 + int32_t((1.0f - v) * float(r.getHeight() - 1) + 0.5f));
            m_iLastCoord = y;
        } else {
            m_iGrabOffset = x - (r.x1 + int32_t(float(r.getWidth() - 1) * v + 0.5f));
            m_iLastCoord = x;
        }
        return v;
    }
    const int32_t coord = m_bVertical ? y : x;
    const float travel = float(coord - m_iLastCoord) * scale;
    // Movement is measured against the length of the control: at a height of 101 and scale 1,
    // moving up 20 pixels from 0.5 gives 0.7.
    const float n = m_bVertical ? m_fDragStart - travel / float(r.getHeight() - 1)
                                : m_fDragStart + travel / float(r.getWidth() - 1);
    // Past either end the start stays, so the pointer must come back over
    // the overshoot before the value moves again.
    if (n > 1.0f)
        return 1.0f;
    if (n < 0.0f)
        return 0.0f;
    // The anchor moves along with every accepted step, so pressing or releasing shift during a
    // drag changes the speed from there on without a jump.
    m_fDragStart = n;
    m_iLastCoord = coord;
    return n;
}

float SelectorControl::calculateMouseClickPos(int32_t x, int32_t y, bool first)
{
    const GP::Rect& r = getPosition();
    if (first)
        m_iGrabOffset = int32_t(m_uClickOffset);
    const int32_t length = m_bVertical ? r.getHeight() : r.getWidth();
    // The click offset is a margin at each end: a length of 120 with offset 10 leaves a span of
    // 99, so x = 10 gives 0 and x = 109 gives 1. Clicks in the margins are clamped to the ends,
    // and a vertical control counts from the bottom.
    const float span = float(uint32_t(length - 2 * int32_t(m_uClickOffset) - 1));
    const float n = m_bVertical ? 1.0f - float(y - r.y1 - m_iGrabOffset) / span
                                : float(x - r.x1 - m_iGrabOffset) / span;
    return clampUnit(n);
}

float SelectorControl::calculateMouseCirclePos(int32_t x, int32_t y)
{
    const GP::Rect& r = getPosition();
    // The result is a share of a turn, clockwise from the bottom: left of the centre is 0.25, the
    // top 0.5 and the right 0.75.
    double dx = double(x - r.x1 + m_iCircleAdjustX);
    double dy = double(y - r.y1 + m_iCircleAdjustY);
    const bool leftOf = dx < 0;
    const bool above = dy < 0;
    // A pointer left of or above the adjusted corner is mirrored to the other side, and the two
    // flags remember it so that the angle can be corrected below.
    if (leftOf)
        dx = r.getWidth() - dx;
    if (above)
        dy = r.getHeight() - dy;
    const double cx = dx / kKnobRadius - 1.0;
    const double cy = 1.0 - dy / kKnobRadius;
    const double radius = std::sqrt(cx * cx + cy * cy);
    double a = 0;
    // Exactly on the centre there is no direction to divide by, so the angle stays 0.
    if (radius != 0) {
        const double ux = cx / radius;
        const double uy = cy / radius;
        // The arc cosine covers half a turn, 0 at the bottom to 0.5 at the top, and cannot tell
        // left from right.
        a = std::acos(-uy / std::sqrt(ux * ux + uy * uy)) / (2.0 * std::numbers::pi);
    }
    // The right half counts on past the top, so 0.25 becomes 0.75. A mirrored dx is large too but
    // belongs to the left, hence the test of leftOf.
    if (!leftOf && dx > kKnobRadius)
        a = 1.0 - a;
    if (above) {
        // Undoes the vertical mirroring: 0.05 becomes 0.45, and 0.95 becomes -0.45, which wraps to
        // 0.55.
        a = 0.5 - a;
        if (a < 0)
            a += 1.0;
    }
    // Written as a negated test so that NaN also ends up as 0, as does a full turn of exactly 1.
    if (!(a >= 0 && a < 1))
        a = 0;
    if (m_bFullCircle)
        return float(a);
    // The gap at the bottom cannot be crossed.
    if ((a >= 0.75 && m_fNormValue <= 0.25f) || (a <= 0.25 && m_fNormValue >= 0.75f))
        return m_fNormValue;
    return float(a);
}

// --- Events -------------------------------------------------------------------

bool SelectorControl::onEvent(uint32_t event, UIA::EventData* data)
{
    // Handled ahead of the base class: a drag whose capture is gone gets no release, so its edit
    // is cancelled here.
    if (event == eTkCaptureLost) {
        releaseMouseCapture();
        cancelEdit(eTkCaptureLost, data);
        return true;
    }
    const bool base = Control::onEvent(event, data);
    switch (event) {
    case UIA::eEvtMouseButton:
        return onMouseButton(*static_cast<UIA::MouseButtonEventData*>(data)) || base;
    case UIA::eEvtMouseMove:
        return onMouseMove(*static_cast<UIA::MouseEventData*>(data)) || base;
    case UIA::eEvtMouseWheel:
        return onMouseWheel(*static_cast<UIA::MouseWheelEventData*>(data)) || base;
    case UIA::eEvtTimer:
        // The countdown closes the edit a wheel turn opened. Each timer event lowers it, the event
        // that finds 0 cancels the edit, and -1 means that none is waiting.
        if (m_iWheelCountdown > 0) {
            --m_iWheelCountdown;
        } else if (m_iWheelCountdown == 0) {
            m_iWheelCountdown = -1;
            cancelEdit(UIA::eEvtTimer, data);
        }
        return base;
    case UIA::eEvtKeyDown:
        return onKeyDown(data, base);
    default:
        return base;
    }
}

bool SelectorControl::applyResetGesture(UIA::MouseButtonEventData& data)
{
    const bool leftDouble = data.button == kSelLeft && data.action == kSelDoubleClick;
    bool reset = false;
    float target = m_fDefault;
    switch (m_eDefaultMode) {
    case eResetToZero:
        // Zero must lie strictly inside the range; otherwise the gesture does nothing in this
        // mode.
        reset = leftDouble && m_fMin < 0 && m_fMax > 0;
        target = 0;
        break;
    case eDoubleClickDefault:
        reset = leftDouble;
        break;
    case eCommandDefault:
        // Looks at the modifier alone, so it applies to whichever button and action the event
        // carries.
        reset = (data.modifiers & UIA::eModCommand) != 0;
        break;
    case eRightClickDefault:
        reset = data.button == kSelRight && data.action != kSelRelease;
        break;
    default:
        break;
    }
    if (reset)
        setValueAndNotify(target, UIA::eEvtMouseButton, &data);
    return reset;
}

bool SelectorControl::onMouseButton(UIA::MouseButtonEventData& data)
{
    // Must come before the test for the left button, since one of the modes resets on a right
    // click.
    const bool reset = applyResetGesture(data);
    if (data.button != kSelLeft)
        return true;
    // A second press soon after the first comes as a double click: unless it
    // reset the value, it grabs the control as any press does.
    if (data.action == kSelPress || (data.action == kSelDoubleClick && !reset && !hasMouseCapture())) {
        // The edit opens before the value changes and stays open until the release, so that a
        // whole drag is one edit.
        startEdit(UIA::eEvtMouseButton, &data);
        switch (m_eBehaviour) {
        case eClick:
            m_fNormValue = calculateMouseClickPos(data.x, data.y, true);
            break;
        case eCircle:
            m_fNormValue = calculateMouseCirclePos(data.x, data.y);
            break;
        default:
            m_fNormValue = calculateMouseDragPos(data.x, data.y, true, m_fDragScale);
            break;
        }
        invalidateMovedSlider();
        report(UIA::eEvtMouseButton, &data);
        setMouseCapture();
        return true;
    }
    // Capture shows that a press here opened an edit, so endEdit is not called for a stray
    // release.
    if (data.action == kSelRelease && hasMouseCapture()) {
        // During a drag the position moves freely; the release settles it on a step. With 10
        // steps, 0.34 becomes 0.3.
        storeNormValue((getValue() - m_fMin) / (m_fMax - m_fMin));
        report(UIA::eEvtMouseButton, &data);
        releaseMouseCapture();
        endEdit(UIA::eEvtMouseButton, &data);
    }
    return true;
}

bool SelectorControl::onMouseMove(UIA::MouseEventData& data)
{
    if (!hasMouseCapture())
        return false;
    // Shift affects the drag mode alone; click and circle follow the pointer directly.
    const float factor = (data.modifiers & UIA::eModShift) ? m_fShiftFactor : 1.0f;
    float n = 0;
    switch (m_eBehaviour) {
    case eClick:
        n = calculateMouseClickPos(data.x, data.y, false);
        break;
    case eCircle:
        n = calculateMouseCirclePos(data.x, data.y);
        break;
    default:
        n = calculateMouseDragPos(data.x, data.y, false, factor * m_fDragScale);
        break;
    }
    // An unchanged position sends no report, for instance while the pointer is beyond an end.
    if (n == m_fNormValue)
        return true;
    m_fNormValue = n;
    report(UIA::eEvtMouseMove, &data);
    invalidateMovedSlider();
    return true;
}

bool SelectorControl::onMouseWheel(UIA::MouseWheelEventData& data)
{
    // A run of wheel events shares one edit: the first opens it, each one restarts the countdown,
    // and the timer closes it after a pause. The flag keeps the timer from being set twice.
    if (getEditCount() == 0) {
        if (!m_bWheelTimer) {
            setTimer(kWheelTimer, 1);
            m_bWheelTimer = true;
        }
        startEdit(UIA::eEvtMouseWheel, &data);
    }
    m_iWheelCountdown = kWheelTicks;
    float delta = float(data.delta) / float(UIA::MouseWheelEventData::getDeltaUnit()) * m_fDragScale;
    // Without shift, a delta of one unit moves the position by a tenth of m_fDragScale.
    if (!(data.modifiers & UIA::eModShift))
        delta *= 0.1f;
    // The position is not rounded to a step here, so small turns add up until the next index is
    // reached.
    storeNormValue(clampUnit(m_fNormValue + delta));
    report(UIA::eEvtMouseWheel, &data);
    invalidate(0);
    return true;
}

bool SelectorControl::onKeyDown(UIA::EventData* data, bool base)
{
    if (!m_bKeyboard || !isSelected())
        return base;
    // Starts from the rounded value, so an arrow key goes from one step to the next even if the
    // position lay between two.
    const float o = getValue();
    const float s = (m_fMax - m_fMin) / float(m_uSteps);
    float target = o;
    switch (static_cast<UIA::KeyDownEventData*>(data)->key & 0xFFFF) {
    case eKeyHome:
        target = m_fMax;
        break;
    case eKeyEnd:
        target = m_fMin;
        break;
    case eKeyPageUp:
        target = o + 10 * s;
        break;
    case eKeyPageDown:
        target = o - 10 * s;
        break;
    case eKeyUp:
        target = o + s;
        break;
    case eKeyDown:
        target = o - s;
        break;
    case eKeyPad5:
        // Follows the reset mode: zero if it lies inside the range, otherwise the default value.
        // With eNoReset the target stays as it is and the key is not taken.
        if (m_eDefaultMode == eResetToZero)
            target = (m_fMin < 0 && 0 < m_fMax) ? 0.0f : o;
        else if (m_eDefaultMode != eNoReset)
            target = m_fDefault;
        break;
    default:
        return base;
    }
    target = target < m_fMin ? m_fMin : std::min(target, m_fMax);
    // At an end of the range, or when nothing would change, the key is left to the base result and
    // no report is sent.
    if (target == o)
        return base;
    setValueAndNotify(target, UIA::eEvtKeyDown, data);
    return true;
}

// --- Layout and drawing ---------------------------------------------------------

int32_t SelectorControl::handleWidth() const { return getPicture() ? getPicture()->getAnimationWidth() : 0; }
int32_t SelectorControl::handleHeight() const { return getPicture() ? getPicture()->getAnimationHeight() : 0; }

void SelectorControl::getSliderPositionFromNormValue(float value, int32_t& x, int32_t& y) const
{
    const GP::Rect& r = getPosition();
    x = r.x1;
    y = r.y1;
    if (m_bAnimation)
        return;
    if (m_bVertical) {
        const int32_t room = r.getHeight() - handleHeight();
        // High values lie at the top: with 80 pixels of room, 0 puts the handle 80 below the top
        // edge and 1 puts it 1 below.
        y = r.y1 + room - int32_t(float(room - 1) * value);
    } else {
        x = r.x1 + int32_t(float(r.getWidth() - handleWidth() - 1) * value);
    }
}

void SelectorControl::initDependentVars()
{
    if (getPicture()) {
        GP::Rect r = getPosition();
        // An animation takes both sides from the picture frame. A slider takes only the side
        // across its direction and keeps its length.
        if (m_bAnimation || !m_bVertical)
            r.y2 = r.y1 + handleHeight();
        if (m_bAnimation || m_bVertical)
            r.x2 = r.x1 + handleWidth();
        // setPosition is called only for a real difference, so repeated calls with a fitting
        // rectangle do not disturb it.
        if (!(r == getPosition()))
            setPosition(r);
    }
    // The handle is drawn anew where the geometry now puts it.
    getSliderPosition(m_iLastHandleX, m_iLastHandleY);
}

void SelectorControl::invalidateMovedSlider()
{
    Form* form = getForm();
    // A changed animation frame covers the whole control, and without a form there is nothing to
    // pass a partial rectangle to.
    if (m_bAnimation || !form) {
        invalidate(0);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    getSliderPosition(x, y);
    const int32_t oldX = m_iLastHandleX;
    const int32_t oldY = m_iLastHandleY;
    m_iLastHandleX = x;
    m_iLastHandleY = y;
    const GP::Rect& r = getPosition();
    // Repaints the strip covering the old and the new handle: a move from y = 40 to 60 with a
    // handle 20 high covers 40 to 80. A handle that stays on its pixel causes no repaint.
    if (m_bVertical && y != oldY)
        form->invalidateRect(GP::Rect(r.x1, std::min(y, oldY), r.x2, std::max(y, oldY) + handleHeight()));
    else if (!m_bVertical && x != oldX)
        form->invalidateRect(GP::Rect(std::min(x, oldX), r.y1, std::max(x, oldX) + handleWidth(), r.y2));
}

bool SelectorControl::isTransparent() const
{
    if (!m_background.isTransparent())
        return false;
    // Over a transparent background an animation is as opaque as its picture, while a slider
    // leaves most of its track uncovered and so counts as transparent.
    if (m_bAnimation && getPicture())
        return getPicture()->hasAlphaChannel();
    return true;
}

bool SelectorControl::getOpaqueRegion(GP::Region& region) const
{
    const GP::Rect& r = getPosition();
    if (m_background.isTransparent()) {
        if (!getPicture() || getPicture()->hasAlphaChannel())
            return false;
        if (!m_bAnimation) {
            int32_t x = 0;
            int32_t y = 0;
            getSliderPosition(x, y);
            // Only the handle hides what lies behind it here. An animation goes on to the full
            // rectangle, which initDependentVars has fitted to one frame.
            region = GP::Rect(x, y, x + handleWidth(), y + handleHeight());
            return true;
        }
    }
    if (r.isEmpty())
        region.clear();
    else
        region = r;
    return true;
}

void SelectorControl::onInit(Form* form)
{
    BackgroundPanelControl::onInit(form);
    // The strip must be set up before initDependentVars, which reads its frame size.
    initPanelItem(m_strip);
    initDependentVars();
}

void SelectorControl::onDestroy()
{
    // The wheel timer is left running between turns, so it is removed here, and the flag is reset
    // so that a later wheel turn can set it again.
    if (m_bWheelTimer) {
        deleteTimer(kWheelTimer);
        m_bWheelTimer = false;
        m_iWheelCountdown = -1;
    }
    deInitPanelItem(m_strip);
    BackgroundPanelControl::onDestroy();
}

void SelectorControl::onDraw(UIA::Picture& picture)
{
    drawBackground(picture);
    if (m_bAnimation)
        drawAnimation(picture);
    else
        drawSlider(picture);
}

void SelectorControl::drawAnimation(UIA::Picture& picture)
{
    if (!getPicture())
        return;
    const uint32_t frames = std::max(getPicture()->getNumAnimations(), 1u);
    const bool disabledFrame = !isEnabled() && m_bDisabledPicture;
    // With m_bDisabledPicture the last frame is kept for the disabled look. Of 11 frames, 0 to 9
    // then show the value, 0.5 giving frame 5, and frame 10 is drawn while disabled.
    const int32_t last = std::max(int32_t(frames) - 1 - (m_bDisabledPicture ? 1 : 0), 0);
    const uint32_t frame = disabledFrame ? frames - 1 : uint32_t(float(last) * m_fNormValue + 0.5f);
    picture.putPicture(getPosition().x1, getPosition().y1, *getPicture(), frame, nullptr);
}

void SelectorControl::drawSlider(UIA::Picture& picture)
{
    if (!getPicture())
        return;
    int32_t x = 0;
    int32_t y = 0;
    getSliderPosition(x, y);
    // A slider strip holds the normal handle in frame 0 and the disabled one in frame 1.
    picture.putPicture(x, y, *getPicture(), (!isEnabled() && m_bDisabledPicture) ? 1 : 0, nullptr);
}

// --- Record -----------------------------------------------------------------------

bool SelectorControl::takeRange(float minimum, float maximum, uint32_t steps)
{
    // Checked before anything is assigned, so a refused record leaves the old range whole. These
    // are the conditions the divisions in getValue and setValue depend on.
    if (std::isnan(minimum) || std::isnan(maximum) || minimum == maximum || steps == 0) {
        GP::DebugTrace::outputString("Selector record refused: steps %u, range %g..%g\n", steps, double(minimum),
                                     double(maximum));
        return false;
    }
    m_fMin = minimum;
    m_fMax = maximum;
    m_uSteps = steps;
    return true;
}

bool SelectorControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version < kOldestRecordVersion)
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "Selector control"))
        return false;
    // Some versions do not store these fields, so they get fixed starting values instead of
    // keeping those of an earlier read.
    m_eBehaviour = eDrag;
    m_eDefaultMode = eResetToZero;
    m_bVertical = true;
    if (!(version >= 10 ? readRecord(stream, version) : readOldRecord(stream, version)))
        return false;
    initDependentVars();
    return stream.isOk();
}

bool SelectorControl::readRecord(GP::Stream& stream, uint32_t version)
{
    stream.readU32(); // reference tag
    setPanelItemPictureID(m_strip, stream.readU32());
    // Version 11 added the background, and version 12 added the shift factor, default value and
    // reset mode further down. The order must match write.
    if (version >= 11 && !m_background.read(stream))
        return false;
    const float minimum = stream.readF32();
    const float maximum = stream.readF32();
    const uint32_t steps = stream.readU32();
    m_bAnimation = stream.readBoolean();
    m_bVertical = stream.readBoolean();
    m_bKeyboard = stream.readBoolean();
    m_bDisabledPicture = stream.readBoolean();
    m_eBehaviour = eBehaviour(stream.readU32());
    m_fDragScale = stream.readF32();
    m_uClickOffset = stream.readU32();
    m_iCircleAdjustX = stream.readS32();
    m_iCircleAdjustY = stream.readS32();
    m_bFullCircle = stream.readBoolean();
    float shift = m_fShiftFactor;
    float defaultValue = m_fDefault;
    if (version >= 12) {
        shift = stream.readF32();
        defaultValue = stream.readF32();
        m_eDefaultMode = eDefaultValueMode(stream.readU32());
    }
    if (!stream.isOk() || !takeRange(minimum, maximum, steps))
        return false;
    m_fShiftFactor = shift;
    // Must follow takeRange, because the default is clamped to the new limits. Records before
    // version 12 pass the present default through the same clamp.
    setDefaultValue(defaultValue);
    return true;
}

bool SelectorControl::readOldRecord(GP::Stream& stream, uint32_t version)
{
    float minimum = m_fMin;
    float maximum = m_fMax;
    uint32_t steps = 0;
    uint32_t pictureID = 0;
    if (version == 7) {
        // Version 7 holds separate fields for animation and slider. Both sets are read, and unused
        // numbers are skipped one by one, so that the stream stays in step. It has no range, so
        // the present limits remain.
        m_bAnimation = stream.readU32() != 0;
        stream.readU32();
        const uint32_t animationPicture = stream.readU32();
        stream.readU32();
        const uint32_t animationSteps = stream.readU32();
        for (int i = 0; i < 3; ++i)
            stream.readU32();
        m_iCircleAdjustX = stream.readS32();
        m_iCircleAdjustY = stream.readS32();
        for (int i = 0; i < 5; ++i)
            stream.readU32();
        const bool circular = stream.readU32() != 0;
        m_bFullCircle = stream.readU32() != 0;
        const uint32_t sliderPicture = stream.readU32();
        stream.readU32();
        const bool vertical = stream.readU32() != 0;
        m_bDisabledPicture = stream.readU32() != 0;
        const uint32_t sliderSteps = stream.readU32();
        m_uClickOffset = stream.readU32();
        stream.readU32();
        const bool drag = stream.readU32() != 0;
        pictureID = m_bAnimation ? animationPicture : sliderPicture;
        steps = m_bAnimation ? animationSteps : sliderSteps;
        // Animations are treated as vertical whatever the slider field says, so an upward drag
        // raises the value.
        m_bVertical = m_bAnimation || vertical;
        if (m_bAnimation && circular)
            m_eBehaviour = eCircle;
        else if (!m_bAnimation && !drag)
            m_eBehaviour = eClick;
    } else {
        minimum = stream.readF32();
        maximum = stream.readF32();
        steps = stream.readU32();
        pictureID = stream.readU32();
        m_bAnimation = stream.readBoolean();
        stream.readU32();
        m_iCircleAdjustX = stream.readS32();
        m_iCircleAdjustY = stream.readS32();
        // Version 9 stores a mode number here, where the earlier layout has a flag for the circle
        // that is read as 0 or 1.
        const uint32_t mode = version == 9 ? stream.readU32() : stream.readBoolean();
        m_bFullCircle = stream.readBoolean();
        m_bVertical = stream.readBoolean();
        m_bDisabledPicture = stream.readBoolean();
        stream.readU32();
        m_uClickOffset = stream.readU32();
        if (version == 9) {
            m_fDragScale = stream.readF32();
            if (mode > 4)
                return false;
            // Modes 0-3: click or drag, vertical or horizontal; 4: circle.
            if (mode == 4) {
                m_eBehaviour = eCircle;
            } else {
                m_eBehaviour = mode < 2 ? eClick : eDrag;
                // Overrides the direction read above. Mode 3, for example, is a drag, and 3 % 2 is
                // 1, so it is horizontal.
                m_bVertical = mode % 2 == 0;
            }
        } else {
            const bool circular = mode != 0;
            const bool drag = stream.readBoolean();
            if (m_bAnimation) {
                m_bVertical = true;
                if (circular)
                    m_eBehaviour = eCircle;
            } else if (!drag) {
                m_eBehaviour = eClick;
            }
        }
    }
    if (!stream.isOk() || !takeRange(minimum, maximum, steps))
        return false;
    // Comes last because it fits the rectangle, which depends on the animation and direction flags
    // set above.
    setPictureID(pictureID);
    return true;
}

bool SelectorControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    // Writes the newest layout only; the sequence must stay the same as in readRecord, which tells
    // fields apart by position alone.
    stream.writeU32(kRecordVersion);
    // Fills the slot that readRecord reads and drops.
    stream.writeU32(1);
    stream.writeU32(m_strip.getPictureID());
    m_background.write(stream);
    stream.writeF32(m_fMin);
    stream.writeF32(m_fMax);
    stream.writeU32(m_uSteps);
    stream.writeBoolean(m_bAnimation);
    stream.writeBoolean(m_bVertical);
    stream.writeBoolean(m_bKeyboard);
    stream.writeBoolean(m_bDisabledPicture);
    stream.writeU32(m_eBehaviour);
    stream.writeF32(m_fDragScale);
    stream.writeU32(m_uClickOffset);
    stream.writeS32(m_iCircleAdjustX);
    stream.writeS32(m_iCircleAdjustY);
    stream.writeBoolean(m_bFullCircle);
    stream.writeF32(m_fShiftFactor);
    stream.writeF32(m_fDefault);
    stream.writeU32(m_eDefaultMode);
    return stream.isOk();
}

} // namespace QZ::XGL
