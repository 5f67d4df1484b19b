// What the form manager needs of a control that shows a tooltip: whether it
// can show one now, its text, and the control whose rectangle the mouse must
// be in.
#pragma once

#include <string>

namespace QZ::XGL {
class Control;
}

namespace QZ::VANE::GUI {

class HintOwner {
public:
    virtual ~HintOwner() = default;
    virtual bool canShowHint() const { return false; }
    // The text to show; false when there is none (text untouched).
    virtual bool getHintText(std::string& text)
    {
        (void)text;
        return false;
    }
    virtual XGL::Control* getControlPointer() = 0;
};

} // namespace QZ::VANE::GUI
