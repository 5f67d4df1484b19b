/*
 * Fills the framework's form and control registries with the preset browser's classes, each as a
 * pair of name and create function. A single function does it in one pass: the product's form, the
 * base browser classes, then the product's own controls. No object is created here; the registries
 * keep the create functions for later.
 */
#include "src/gui/Browser/RegisterBrowserClasses_GUI.h"

#include "src/gui/Browser/VaneBankControl_GUI.h"
#include "src/gui/Browser/VaneBankListControl_GUI.h"
#include "src/gui/Browser/VaneBrowserControls_GUI.h"
#include "src/gui/Browser/VanePresetManager_GUI.h"
#include "src/gui/Browser/VaneSearchResultView_GUI.h"

namespace QZ::VANE::GUI {

void registerBrowserClasses()
{
    // The product's form takes the form class name: the registry answers
    // the first class of a name, so it goes in before the base classes.
    QZ::XGL::Form::addFormClass(QZ::PM::GUI::PresetManagerForm::kFormClass, &VanePresetManager::create);
    QZ::PM::GUI::PresetManagerForm::doRegister();
    using QZ::XGL::Control;
    // Each name comes from the same class as its create function, so the two can't drift apart. A
    // further control class needs its own getClassID and createControl and a line here.
    Control::addControlClass(VaneBankControl::getClassID(), &VaneBankControl::createControl);
    Control::addControlClass(VaneBankListControl::getClassID(), &VaneBankListControl::createControl);
    Control::addControlClass(VaneSearchResultView::getClassID(), &VaneSearchResultView::createControl);
    Control::addControlClass(VaneSavePresetSwitch::getClassID(), &VaneSavePresetSwitch::createControl);
    Control::addControlClass(VanePresPropPage::getClassID(), &VanePresPropPage::createControl);
    Control::addControlClass(VanePresSearchPage::getClassID(), &VanePresSearchPage::createControl);
    Control::addControlClass(VaneMenuControl::getClassID(), &VaneMenuControl::createControl);
    Control::addControlClass(VaneReiterControl::getClassID(), &VaneReiterControl::createControl);
    Control::addControlClass(VaneResizeBar::getClassID(), &VaneResizeBar::createControl);
}

} // namespace QZ::VANE::GUI
