// A toolkit selector (bound to no parameter) that first fills the band
// between its centre and its handle with its background colour, so a
// bipolar slider shows how far it is from the centre.
#pragma once

#include "xgl/src/Controls/SelectorControl_XGL.h"

namespace QZ::VANE::GUI {

class ColorFillSlider : public QZ::XGL::SelectorControl {
public:
    static const char* getClassID() { return "ColorFillSlider"; }
    static QZ::XGL::Control* createControl() { return new ColorFillSlider(); }

    // The filled columns [from, to) for the handle's current position.
    void getFillSpan(int32_t& from, int32_t& to) const;

    void onDraw(QZ::UIA::Picture& picture) override;
    using QZ::XGL::Control::onDraw;
};

} // namespace QZ::VANE::GUI
