/*
 * Turns vertical mouse movement into a wrapping step value and draws the knob upright or flipped.
 * A press stores the pointer's height and the current value and takes the capture; each move
 * computes the value afresh from those two, so rounding does not add up during a drag. The flipped
 * drawing goes through an offscreen picture.
 */
#include "src/gui/Controls/OneArmedBanditControl_GUI.h"

#include "src/gui/Controls/ClipScope_GUI.h"

#include <cmath>

namespace QZ::VANE::GUI {

OneArmedBanditControl::~OneArmedBanditControl() = default;

void OneArmedBanditControl::setInvert(bool inverted, int32_t topInset, int32_t bottomInset)
{
    m_iTopInset = topInset;
    m_iBottomInset = bottomInset;
    if (inverted != m_bInverted) {
        m_bInverted = inverted;
        invalidate(0);
    }
}

// With a start of 2 and a maximum of 4, 80 pixels down give 2 − 3.2, cut to −1, which wraps to 4.
int32_t OneArmedBanditControl::spin(float startValue, int32_t pixelsDown, float maximum)
{
    const int32_t steps = int32_t(startValue - float(pixelsDown) * kStepsPerPixel);
    const float count = maximum + 1.0f;
    // Rejects NaN, infinity and counts below 1, so the remainder below never divides by zero.
    if (!(count >= 1.0f) || !std::isfinite(count))
        return int32_t(startValue);
    const int32_t n = int32_t(count);
    const int32_t value = steps % n;
    return value < 0 ? value + n : value;
}

bool OneArmedBanditControl::doOneArmedBandit(QZ::UIA::MouseMoveEventData* move)
{
    if (move == nullptr || !hasMouseCapture())
        return false;
    setValue(float(spin(m_fDragStartValue, move->y - m_iDragStartY, getMaxValue())));
    QZ::XGL::SelectorEventData report;
    report.uiaEvent = QZ::UIA::eEvtMouseMove;
    report.eventData = move;
    // Adding 0.5 rounds to the nearest index, as the cast alone would cut off.
    report.index = uint32_t(float(getSteps()) * getNormValue() + 0.5f);
    report.value = getValue();
    notifyListeners(QZ::XGL::eCtlValueChanged, &report, false);
    return true;
}

bool OneArmedBanditControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    const bool knob = VaneSelectorControl::onEvent(event, data);
    if (event == QZ::UIA::eEvtMouseMove && doOneArmedBandit(static_cast<QZ::UIA::MouseMoveEventData*>(data)))
        return true;
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        // Any left-button action but a release restarts the drag here; other button events end it
        // if the capture is held.
        if (button.button == eLeftButton && button.action != eRelease) {
            m_iDragStartY = button.y;
            m_fDragStartValue = getValue();
            setMouseCapture();
            return true;
        }
        if (hasMouseCapture()) {
            releaseMouseCapture();
            return true;
        }
    }
    return knob;
}

void OneArmedBanditControl::onDraw(QZ::UIA::Picture& picture)
{
    if (m_bInverted)
        drawInverted(picture);
    else
        drawKnob(picture);
}

void OneArmedBanditControl::drawInverted(QZ::UIA::Picture& picture)
{
    const QZ::GP::Rect& r = getPosition();
    if (r.isEmpty())
        return;
    m_aOffscreen.setSize(r.getWidth(), r.getHeight(), false);
    // The picture is reused between draws, so old pixels must go first.
    m_aOffscreen.clear(0);
    // The knob draws at its window position; the shifted origin brings that to the offscreen
    // picture's corner.
    m_aOffscreen.setOrigin(QZ::GP::Point(-r.x1, -r.y1));
    m_aOffscreen.setClipRect(r);
    drawKnob(m_aOffscreen);
    m_aOffscreen.resetClipRect();
    m_aOffscreen.resetOrigin();
    m_aOffscreen.flipVertical();
    const QZ::GP::Rect middle(r.x1, r.y1 + m_iTopInset, r.x2, r.y2 - m_iBottomInset);
    if (m_iTopInset == 0 && m_iBottomInset == 0) {
        picture.copyArea(r.x1, r.y1, r.getWidth(), r.getHeight(), m_aOffscreen, 0, 0);
        return;
    }
    {
        // The bands are clipped one at a time: at height 40 with insets 5 and 3, rows 5 to 36 show
        // the flipped picture and the rest is drawn upright.
        ClipScope band(picture, QZ::GP::Rect(r.x1, r.y1, r.x2, r.y1 + m_iTopInset));
        if (!band.isEmpty())
            drawKnob(picture);
    }
    {
        ClipScope band(picture, middle);
        if (!band.isEmpty())
            picture.copyArea(r.x1, r.y1, r.getWidth(), r.getHeight(), m_aOffscreen, 0, 0);
    }
    ClipScope band(picture, QZ::GP::Rect(r.x1, r.y2 - m_iBottomInset, r.x2, r.y2));
    if (!band.isEmpty())
        drawKnob(picture);
}

} // namespace QZ::VANE::GUI
