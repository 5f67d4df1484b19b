// A reel: a knob whose value spins through its steps as the mouse moves up
// or down, wrapping around at both ends like a slot machine's reel. It can
// be drawn upside down with unflipped bands at top and bottom (the LFO
// panel flips its waveform reel).
#pragma once

#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "uia/src/Services/CachePicture_UIA.h"

namespace QZ::VANE::GUI {

class OneArmedBanditControl : public VaneSelectorControl {
public:
    // Value steps per pixel of vertical movement (one step per 25 pixels).
    static constexpr float kStepsPerPixel = 0.04f;

    OneArmedBanditControl() = default;
    ~OneArmedBanditControl() override;

    static const char* getClassID() { return "OneArmedBandit"; }
    static QZ::XGL::Control* createControl() { return new OneArmedBanditControl(); }

    void setInvert(bool inverted, int32_t topInset, int32_t bottomInset);
    bool getInvert() const { return m_bInverted; }
    // The reel's drag step; false when the control does not hold the capture.
    bool doOneArmedBandit(QZ::UIA::MouseMoveEventData* move);
    // The value a drag from start lands on: steps wrap at both ends; a reel
    // without steps (maximum below 0) stays where it is.
    static int32_t spin(float startValue, int32_t pixelsDown, float maximum);

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onDraw(QZ::UIA::Picture& picture) override;
    using QZ::XGL::Control::onDraw;
    bool sendEventsToBaseClass() const override { return false; }

private:
    void drawInverted(QZ::UIA::Picture& picture);

    QZ::UIA::CachePicture m_aOffscreen;
    int32_t m_iDragStartY = 0;
    float m_fDragStartValue = 0.0f;
    bool m_bInverted = false;
    int32_t m_iTopInset = 0;
    int32_t m_iBottomInset = 0;
};

} // namespace QZ::VANE::GUI
