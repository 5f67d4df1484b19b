// A knob whose current frame can be drawn scaled about the control's centre
// with bilinear filtering (the cabinet panels scale theirs with the cabinet
// size). At scale 1 it draws exactly as the knob.
#pragma once

#include "src/gui/Controls/VaneSelectorControl_GUI.h"

namespace QZ::VANE::GUI {

class ResizableSelectorControl : public VaneSelectorControl {
public:
    ResizableSelectorControl() = default;
    ~ResizableSelectorControl() override;

    static const char* getClassID() { return "ResizableSelectorControl"; }
    static QZ::XGL::Control* createControl() { return new ResizableSelectorControl(); }

    void resize(float scale);
    float getScale() const { return m_fScale; }

    void onDraw(QZ::UIA::Picture& picture) override;
    using QZ::XGL::Control::onDraw;
    // The scaled frame only: no background panel, no modulation overlay.
    void onDrawEx(QZ::UIA::Picture& picture);

    // Per-channel blend of two ARGB colours, t = 0 gives a.
    static uint32_t interpolateColor(uint32_t a, uint32_t b, float t);

private:
    float m_fScale = 1.0f;
};

} // namespace QZ::VANE::GUI
