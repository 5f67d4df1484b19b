/*
 * Passes the class ID and factory functions of the tool controls to the toolkit through one
 * template.
 */
#include "src/gui/Tools/RegisterToolControls_GUI.h"

#include "src/gui/Tools/LoopFocusManagerControl_GUI.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "src/gui/Tuner/VaneTunerNote_GUI.h"

namespace QZ::VANE::GUI {

namespace {
// T must have static getClassID and createControl functions, as their addresses are passed.
template <class T>
void addToolControl()
{
    QZ::XGL::Control::addControlClass(&T::getClassID, &T::createControl);
}
} // namespace

void registerToolControls()
{
    addToolControl<TunerStrobe>();
    addToolControl<VaneTunerNote>();
    addToolControl<QZ::VANE::COMP::LoopFocusManagerControl>();
}

} // namespace QZ::VANE::GUI
