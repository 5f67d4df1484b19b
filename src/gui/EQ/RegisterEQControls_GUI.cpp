/*
 * Leaves the registering to each class's own doRegister; a further curve control needs its own
 * call added here.
 */
#include "src/gui/EQ/RegisterEQControls_GUI.h"

#include "src/gui/EQ/EQ_GraphicControl_COMP.h"
#include "src/gui/EQ/EQ_ParamControl_COMP.h"
#include "src/gui/EQ/EQ_ShelfControl_COMP.h"

namespace QZ::VANE::GUI {

void registerEQControls()
{
    QZ::VANE::COMP::EQ_GraphicControl::doRegister();
    QZ::VANE::COMP::EQ_ShelfControl::doRegister();
    QZ::VANE::COMP::EQ_ParamControl::doRegister();
}

} // namespace QZ::VANE::GUI
