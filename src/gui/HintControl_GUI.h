// The tooltip: a read-only multi-line text control on the hint background,
// shown in the form manager's overlay form. It takes no pointer event: the
// wheel and the buttons go on to the control under the pointer (a knob
// whose value hint shows keeps turning).
#pragma once

#include "xgl/src/Controls/TextEditControl_XGL.h"

namespace QZ::VANE::GUI {

class HintControl : public XGL::TextEditControl {
public:
    static constexpr uint32_t kFontID = 14;
    static constexpr uint32_t kBackgroundPictureID = 709;

    void onInit(XGL::Form* form) override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    // The text's width in pixels in the hint font; 0 without font or text.
    int getStringWidth() const;
};

} // namespace QZ::VANE::GUI
