/*
 * Casts a form's window form manager to BarHost; a failed cast gives null.
 */
#include "src/gui/Bars/BarHost_GUI.h"

#include "src/gui/Controls/WindowFormManager_GUI.h"
#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::VANE::GUI {

BarHost* BarHost::of(const QZ::XGL::Form* form)
{
    return dynamic_cast<BarHost*>(getWindowFormManager(form));
}

} // namespace QZ::VANE::GUI
