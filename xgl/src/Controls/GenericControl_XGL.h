// The empty control: no behaviour of its own, registered so that a form
// record can place a plain control that the application fills or replaces.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"

namespace QZ::XGL {

class GenericControl : public Control {
public:
    static const char* getClassID() { return "Generic"; }
    static void doRegister();
    static Control* createControl();
};

} // namespace QZ::XGL
