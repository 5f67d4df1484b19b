/*
 * Pairs class names with factory functions in the toolkit's form and control registries. It has to
 * run before a form or control is made by one of these names.
 */
#include "src/gui/ComponentBox/RegisterComponentBoxClasses_GUI.h"

#include "src/gui/ComponentBox/ComponentBoxForm_GUI.h"
#include "src/gui/ComponentBox/ComponentBoxInfo_GUI.h"
#include "src/gui/ComponentBox/ComponentBoxReiter_GUI.h"
#include "src/gui/ComponentBox/ComponentBox_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"

namespace QZ::VANE::GUI {

void registerComponentBoxClasses()
{
    QZ::XGL::Form::addFormClass(KorvaneFormManagerKV::kComponentBoxFormClass, &ComponentBoxForm::create);
    QZ::XGL::Form::addFormClass(ComponentBox::getName(), &ComponentBox::create);
    QZ::XGL::Form::addFormClass("ComponentBoxReiter", &ComponentBoxReiter::create);
    // The control class is registered with the function that yields its ID, not with the ID string
    // itself.
    QZ::XGL::Control::addControlClass(&ComponentBoxInfo::getClassID, &ComponentBoxInfo::createControl);
}

} // namespace QZ::VANE::GUI
