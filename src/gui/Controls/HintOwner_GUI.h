// A control that can show a tooltip ("hint"). The application's form manager
// owns the one hint on screen, counts its delay and asks the current owner
// for the text.
#pragma once

#include <string>

namespace QZ::XGL {
class Control;
}

namespace QZ::VANE::GUI {

class HintOwner {
public:
    virtual ~HintOwner() = default;
    // The text to show; false when there is none (text untouched).
    virtual bool getHintText(std::string& text)
    {
        (void)text;
        return false;
    }
    virtual bool canShowHint() const { return false; }
    virtual QZ::XGL::Control* getControlPointer() = 0;
};

} // namespace QZ::VANE::GUI
