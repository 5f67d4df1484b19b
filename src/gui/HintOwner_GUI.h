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
    virtual bool canShowHint() const = 0;
    // False when there is nothing to show.
    virtual bool getHintText(std::string& text) = 0;
    virtual XGL::Control* getControlPointer() = 0;
};

} // namespace QZ::VANE::GUI
