/*
 * Hands the toolkit a factory for each preferences and assignment form and control in its list, so
 * these can be created without the caller knowing their C++ types. The two templates fix what a
 * class must offer: a form needs static getName and create, a control static getClassID and
 * createControl.
 */
#include "src/gui/Assignment/RegisterAssignmentClasses_GUI.h"

#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"

#include "src/gui/Assignment/AELEditor_GUI.h"
#include "src/gui/Assignment/AELElement_GUI.h"
#include "src/gui/Assignment/AELMinMaxSlider_GUI.h"
#include "src/gui/Assignment/ModConnectionTargetMenu_GUI.h"
#include "src/gui/Assignment/PresetElement_GUI.h"
#include "src/gui/Preferences/ControllerPreferences_GUI.h"
#include "src/gui/Preferences/GlobalPreferences_GUI.h"
#include "src/gui/Preferences/PreferencesForm_GUI.h"
#include "src/gui/Preferences/PresetsPreferences_GUI.h"
#include "src/gui/Preferences/VaneResizeBar2_GUI.h"

namespace QZ::VANE::GUI {

namespace {
template <class T>
void addForm()
{
    // The name string is the key, so it must differ between forms.
    QZ::XGL::Form::addFormClass(T::getName(), &T::create);
}
template <class T>
void addControl()
{
    // Here getClassID is passed as a function, not called.
    QZ::XGL::Control::addControlClass(&T::getClassID, &T::createControl);
}
} // namespace

void registerAssignmentClasses()
{
    addForm<PreferencesForm>();
    addForm<GlobalPreferences>();
    addForm<PresetsPreferences>();
    addForm<ControllerPreferences>();
    addForm<AELEditor>();
    addForm<AELElement>();
    addForm<PresetElement>();
    addControl<VaneResizeBar2>();
    addControl<AELMinMaxSlider>();
    addControl<ModConnectionTargetMenu>();
    addControl<MultiStepEnvelope>();
}

} // namespace QZ::VANE::GUI
