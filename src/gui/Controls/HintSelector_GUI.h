// A toolkit selector with a hint text; skins place it by the class ID
// "HintSelector".
#pragma once

#include "src/gui/Controls/HintTextBase_GUI.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

namespace QZ::VANE::GUI {

class HintSelector : public HintTextBase<QZ::XGL::SelectorControl> {
public:
    static const char* getClassID() { return "HintSelector"; }
    static QZ::XGL::Control* createControl() { return new HintSelector(); }
};

} // namespace QZ::VANE::GUI
