/*
 * Finds the hint host by casting the window's form manager; a manager that lacks the interface
 * gives null, like no manager.
 */
#include "src/gui/Controls/HintHost_GUI.h"

#include "src/gui/Controls/WindowFormManager_GUI.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::VANE::GUI {

HintHost* HintHost::of(const QZ::XGL::Control* control)
{
    return dynamic_cast<HintHost*>(getWindowFormManager(control ? control->getForm() : nullptr));
}

} // namespace QZ::VANE::GUI
