// A flat, usually translucent colour laid over a rectangle of a form while
// the area is active: it dims or tints what lies under it, for instance a
// section of a panel that is switched off. It sits in form layer 4, above
// the panel's ordinary controls.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"

#include <cstdint>

namespace QZ::XGL {

class ShadeAreaControl : public Control {
public:
    static constexpr uint32_t kRecordVersion = 1;
    static constexpr uint32_t kDefaultColor = 0xFF800000;
    static constexpr uint32_t kLayer = 4;

    ShadeAreaControl();

    static const char* getClassID() { return "ShadeArea"; }
    // Registers the class under its name and the old name "Shade Area".
    static void doRegister();
    static Control* createControl();

    // Each repaints on a change.
    void setShadeColor(uint32_t color);
    void setActive(bool active);
    uint32_t getShadeColor() const { return m_uShadeColor; }
    bool isActive() const { return m_bActive; }

    // True unless the colour is opaque, whether or not the area is active.
    bool isTransparent() const override;
    // The colour blended over the rectangle, only while active.
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    // Version 1 only: version 0 fails and a newer one is refused (logged).
    // The active flag is not stored.
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

private:
    uint32_t m_uShadeColor = kDefaultColor;
    bool m_bActive = true;
};

} // namespace QZ::XGL
