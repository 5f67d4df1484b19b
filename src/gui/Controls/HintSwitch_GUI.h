// A toolkit switch with a hint text; skins place it by the class ID
// "HintSwitch".
#pragma once

#include "src/gui/Controls/HintTextBase_GUI.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::GUI {

class HintSwitch : public HintTextBase<QZ::XGL::SwitchControl> {
public:
    static const char* getClassID() { return "HintSwitch"; }
    static QZ::XGL::Control* createControl() { return new HintSwitch(); }
};

} // namespace QZ::VANE::GUI
