/*
 * Registers the toolkit's control classes by calling each listed class's own doRegister, which
 * supplies the names and the factory.
 */
#include "xgl/src/Controls/StandardControls_XGL.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"

namespace QZ::XGL {

void registerStandardControls()
{
    // A control class added to this list needs both its header above and a call here, since
    // including the header alone registers nothing.
    LabelControl::doRegister();
    SwitchControl::doRegister();
    GenericControl::doRegister();
    SelectorControl::doRegister();
    SubFormControl::doRegister();
    ScopeControl::doRegister();
    LevelMonitorControl::doRegister();
    TextEditControl::doRegister();
    ValueEditControl::doRegister();
}

} // namespace QZ::XGL
