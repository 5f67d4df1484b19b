/*
 * Turns mouse input on two square handles into paired frequency and gain edits, and draws the
 * handles over the curve. A press picks the active handle, captures the mouse and begins the host
 * gesture; captured moves write values through setBand, and release or lost capture ends both.
 * Handle positions are computed from the parameters on each use, so edits from elsewhere move them
 * too. Parameters are stored as two gains, then two frequencies, while automation states alternate
 * gain and frequency; kStateSlot translates between the orders.
 */
#include "src/gui/EQ/EQHandleControl_COMP.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Controls/TwoParameterUndoRecord_GUI.h"
#include "rtas/Synth_RTAS.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

namespace {

constexpr int32_t kBands = 2;
// Automation state index (gain 1, freq 1, gain 2, freq 2) to parameter slot.
constexpr size_t kStateSlot[4] = {0, 2, 1, 3};

// NaN has no defined integer result from lround, so it is mapped to 0 first.
int32_t roundToPixel(float v) { return std::isnan(v) ? 0 : int32_t(std::lround(v)); }

// A missing parameter counts as 0, which lets getHandleCentre work without null tests of its own.
float normedOf(ParameterBase* parameter)
{
    const float v = parameter != nullptr ? parameter->getNormedValue() : 0.0f;
    return std::isnan(v) ? 0.0f : v;
}

} // namespace

EQHandleControl::EQHandleControl(const std::array<const char*, 4>& names, bool hintFirst)
    : EQCurveControl(4)
    , m_aNames(names)
    , m_bHintFirst(hintFirst)
{
}

// May be called with either pointer null: without a unit the parameters stay as they were, and
// without a host the automation setting is left alone.
void EQHandleControl::attach(ComponentAudio* unit, QZ::RTAS::Synth* host)
{
    if (unit != nullptr) {
        for (size_t i = 0; i < m_aParams.size(); ++i)
            m_aParams[i] = unit->findParameterByName(m_aNames[i]);
        updateCurve();
    }
    if (host == nullptr)
        return;
    // This must come before the loop, because getAutomationID returns -1 while automation is off.
    // A first gain without a slot turns it off for all four.
    setAutomationID(automationIDOf(m_aParams[0]));
    for (uint32_t i = 0; i < 4; ++i)
        if (getAutomationID(i) >= 0)
            host->updateControlColorForID(getAutomationID(i));
}

// --- Geometry -------------------------------------------------------------

QZ::GP::Point EQHandleControl::getHandleCentre(int32_t band) const
{
    // On a rectangle from (0, 0) to (200, 100), frequency 0.25 and gain 0.75 put the centre at
    // (50, 25); gain is measured up from y2.
    const QZ::GP::Rect& r = getPosition();
    const float fx = normedOf(freqOf(band));
    const float gy = normedOf(gainOf(band));
    return QZ::GP::Point(roundToPixel(float(r.x1) + float(r.getWidth()) * fx),
                         roundToPixel(float(r.y2) - float(r.getHeight()) * gy));
}

int32_t EQHandleControl::findHandle(int32_t x, int32_t y) const
{
    for (int32_t band = 0; band < kBands; ++band) {
        if (gainOf(band) == nullptr || freqOf(band) == nullptr)
            continue;
        const QZ::GP::Point c = getHandleCentre(band);
        // The box is half open: a centre at x = 50 accepts 34 to 65. It is larger than the drawn
        // square, which makes the handle easier to hit, and where two boxes overlap the first band
        // wins.
        if (x >= c.x - kHitReach && x < c.x + kHitReach && y >= c.y - kHitReach && y < c.y + kHitReach)
            return band;
    }
    return kNoHandle;
}

// --- Events ---------------------------------------------------------------

bool EQHandleControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // The || stops at the first handler that returns true, so the return values in
    // handleCurveEvent decide what the second one still sees.
    if (m_bHintFirst)
        return HintBase::onEvent(event, data) || handleCurveEvent(event, data);
    return handleCurveEvent(event, data) || HintBase::onEvent(event, data);
}

bool EQHandleControl::handleCurveEvent(uint32_t event, QZ::UIA::EventData* data)
{
    switch (event) {
    case QZ::UIA::eEvtTimer:
        return refreshCurveIfDirty();
    case QZ::UIA::eEvtMouseButton: {
        const auto* button = static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        return button != nullptr && button->button == QZ::VANE::GUI::eLeftButton && onButton(*button);
    }
    case QZ::UIA::eEvtMouseMove: {
        const auto* move = static_cast<const QZ::UIA::MouseMoveEventData*>(data);
        if (move == nullptr)
            return false;
        // During a drag the active handle stays fixed, even when the mouse passes over the other
        // one.
        if (hasMouseCapture() && m_iActiveHandle != kNoHandle) {
            setBand(m_iActiveHandle, fractionOfWidth(move->x), fractionOfHeight(move->y));
            return true;
        }
        const int32_t handle = findHandle(move->x, move->y);
        // Hovering redraws only on a change of handle, as the active one is drawn filled.
        if (handle == m_iActiveHandle)
            return false;
        m_iActiveHandle = handle;
        invalidate(0);
        // When the curve handles events first, true keeps this move from the hint base; moves that
        // change no handle still reach it.
        return !m_bHintFirst;
    }
    case QZ::XGL::eTkCaptureLost:
        if (!hasMouseCapture())
            return false;
        endDrag();
        return m_bHintFirst;
    default:
        return false;
    }
}

bool EQHandleControl::onButton(const QZ::UIA::MouseButtonEventData& button)
{
    switch (button.action) {
    case 3: // double click
        // With Option the mouse position does not matter and the active handle is kept.
        if (button.modifiers & QZ::UIA::eModOption) {
            for (int32_t band = 0; band < kBands; ++band)
                setBand(band, 0.5f, 0.5f);
            return true;
        }
        m_iActiveHandle = findHandle(button.x, button.y);
        if (m_iActiveHandle != kNoHandle)
            setBand(m_iActiveHandle, 0.5f, 0.5f);
        return true;
    case QZ::VANE::GUI::ePress:
        m_iActiveHandle = findHandle(button.x, button.y);
        if (m_iActiveHandle != kNoHandle) {
            setMouseCapture();
            // The press begins the gesture but writes no value, so a click without a move leaves
            // the parameters unchanged. The touch reaches the host ahead of the first edit.
            grabForHost(freqOf(m_iActiveHandle), gainOf(m_iActiveHandle));
            invalidate(0);
        }
        return true;
    case QZ::VANE::GUI::eRelease:
        // A release without capture belongs to no drag, for example after a press that missed both
        // handles.
        if (!hasMouseCapture())
            return false;
        endDrag();
        return true;
    default:
        return false;
    }
}

void EQHandleControl::endDrag()
{
    releaseMouseCapture();
    letGoForHost();
}

void EQHandleControl::setBand(int32_t band, float freq, float gain)
{
    ParameterBase* f = freqOf(band);
    ParameterBase* g = gainOf(band);
    // Both parameters are needed, since one record carries the pair; a band lacking either is left
    // untouched.
    if (f == nullptr || g == nullptr)
        return;
    addRecord(new QZ::VANE::GUI::TwoParameterUndoRecord<float>(f, freq, g, gain, recordName(f, g)));
}

// --- Drawing --------------------------------------------------------------

void EQHandleControl::onDraw(QZ::UIA::Picture& picture)
{
    // The curve goes first so that the handles lie on top of it.
    ScopeControl::onDraw(picture);
    for (int32_t band = 0; band < kBands; ++band)
        if (gainOf(band) != nullptr && freqOf(band) != nullptr)
            drawHandle(picture, band);
}

void EQHandleControl::drawHandle(QZ::UIA::Picture& picture, int32_t band) const
{
    const QZ::GP::Point c = getHandleCentre(band);
    // Half of 7 is 3 in integer division, so the square covers c - 3 to c + 3 and has the centre
    // pixel in its middle.
    const int32_t half = kHandleSize / 2;
    if (band == m_iActiveHandle)
        picture.fillArea(c.x - half, c.y - half, kHandleSize, kHandleSize, kFillColor);
    picture.drawRectangle(c.x - half, c.y - half, kHandleSize, kHandleSize, kLineColor);
}

void EQHandleControl::onDrawAutomationState(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    if (!isAutomationEnabled())
        return;
    const QZ::GP::Rect& r = getPosition();
    // The order must match the state indices, as the loop uses one index for both arrays. Each
    // strip is 11 pixels thick and starts 5 pixels in from its edge.
    const QZ::GP::Rect strips[4] = {
        QZ::GP::Rect(r.x1 + 5, r.y1, r.x1 + 16, r.y2), // gain 1: left
        QZ::GP::Rect(r.x1, r.y1 + 5, r.x2, r.y1 + 16), // freq 1: top
        QZ::GP::Rect(r.x2 - 16, r.y1, r.x2 - 5, r.y2), // gain 2: right
        QZ::GP::Rect(r.x1, r.y2 - 16, r.x2, r.y2 - 5), // freq 2: bottom
    };
    for (size_t i = 0; i < 4; ++i)
        if (getStoredState(i) != eAutomationNone)
            drawAutomationStrip(picture, region, getStoredState(i), strips[i]);
}

// --- Hints ----------------------------------------------------------------

bool EQHandleControl::getHintText(std::string& text)
{
    text.clear();
    // With no active handle both bands are listed, one per line.
    if (m_iActiveHandle == kNoHandle) {
        addHandleHint(0, text);
        text += '\n';
        addHandleHint(1, text);
    } else {
        addHandleHint(m_iActiveHandle, text);
    }
    return true;
}

void EQHandleControl::addHandleHint(int32_t band, std::string& text) const
{
    ParameterBase* f = freqOf(band);
    ParameterBase* g = gainOf(band);
    if (f == nullptr || g == nullptr)
        return;
    text += f->getDisplayName();
    text += ": ";
    appendValueText(text, f);
    text += " / ";
    text += g->getDisplayName();
    text += ": ";
    appendValueText(text, g);
}

// --- Host automation ------------------------------------------------------

ParameterBase* EQHandleControl::automationParameter(int32_t index) const
{
    // State index 1 (freq 1), for example, maps to slot 2 of m_aParams.
    return index >= 0 && index < 4 ? m_aParams[kStateSlot[index]] : nullptr;
}

int32_t EQHandleControl::getAutomationID(uint32_t index) const
{
    if (!isAutomationEnabled() || index > 3)
        return -1;
    return automationIDOf(automationParameter(int32_t(index)));
}

int32_t EQHandleControl::getAutomationID(QZ::GP::Point point) const
{
    const QZ::GP::Rect& r = getPosition();
    if (!isAutomationEnabled() || r.isEmpty() || point.x < r.x1 || point.x >= r.x2 || point.y < r.y1 ||
        point.y >= r.y2)
        return -1;
    const int32_t handle = findHandle(point.x, point.y);
    // A handle stands for two parameters but a point can return one slot, so the gain's is
    // reported.
    return handle == kNoHandle ? -1 : automationIDOf(gainOf(handle));
}

int32_t EQHandleControl::findParamFromID(int32_t id) const
{
    // Parameters without a slot also report -1, so a negative id would otherwise match one of
    // them.
    if (id < 0)
        return -1;
    for (int32_t i = 0; i < 4; ++i)
        if (automationIDOf(automationParameter(i)) == id)
            return i;
    return -1;
}

} // namespace QZ::VANE::COMP
