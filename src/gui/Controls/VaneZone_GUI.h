// A plain area in one colour with, while its loop flag is set, a
// horizontal sub-range in a second colour (a loop or zone marker).
#pragma once

#include "xgl/src/Controls/Control_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class VaneZone : public QZ::XGL::Control {
public:
    static const char* getClassID() { return "VaneZone"; }
    static QZ::XGL::Control* createControl() { return new VaneZone(); }

    void setColors(uint32_t colour, uint32_t zoneColour)
    {
        m_uColour = colour;
        m_uZoneColour = zoneColour;
    }
    void setMinVal(float minimum);
    void setMaxVal(float maximum);
    void setMinMax(float minimum, float maximum);
    void setLoop(bool loop);
    void setPosition(const QZ::GP::Rect& rect) override;

    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using QZ::XGL::Control::onDraw;

private:
    bool m_bLoop = true;
    uint32_t m_uColour = 0xFFAAAAAA;
    uint32_t m_uZoneColour = 0x88222222;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
};

} // namespace QZ::VANE::GUI
