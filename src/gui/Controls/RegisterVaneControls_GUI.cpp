/*
 * Makes the panel controls and the two bars known to the toolkit, so that they can be created from
 * their class names. Each control contributes a function for its ID and one that creates it; the
 * bars are forms and go through the form registration instead. No control is created here.
 */
#include "src/gui/Controls/RegisterVaneControls_GUI.h"

#include "src/gui/Bars/StatusBar_GUI.h"
#include "src/gui/Bars/ToolBar_GUI.h"
#include "src/gui/Controls/CPULevelMeter_GUI.h"
#include "src/gui/Controls/ColorFillSlider_GUI.h"
#include "src/gui/Controls/CompressorMeter_GUI.h"
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/HorizPedalLevelMeter_GUI.h"
#include "src/gui/Controls/HorizontalLevelMeter_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/LoopMachineLevelMeter_GUI.h"
#include "src/gui/Controls/MinMaxFader_GUI.h"
#include "src/gui/Controls/ModulationLevelMeter_GUI.h"
#include "src/gui/Controls/OneArmedBanditControl_GUI.h"
#include "src/gui/Controls/PedalCompressorMeter_GUI.h"
#include "src/gui/Controls/PedalLevelMeter_GUI.h"
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"
#include "src/gui/Controls/TitleBarLevelMeter_GUI.h"
#include "src/gui/Controls/VaneButtonMenu_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "src/gui/Controls/VaneValueEdit_GUI.h"
#include "src/gui/Controls/VaneZone_GUI.h"

namespace QZ::VANE::GUI {

namespace {
// T needs a static getClassID and createControl. A subclass that lacks its own would inherit its
// parent's here without a compile error, and so register the parent's ID or create the parent's
// type.
template <class T>
void add()
{
    QZ::XGL::Control::addControlClass(&T::getClassID, &T::createControl);
}
} // namespace

void registerVaneControls()
{
    add<VaneSelectorControl>();
    add<VaneSwitchControl>();
    add<VaneValueEdit>();
    add<VaneButtonMenu>();
    add<HintSwitch>();
    add<HintSelector>();
    add<LevelMeter>();
    add<HorizontalLevelMeter>();
    add<CPULevelMeter>();
    add<TitleBarLevelMeter>();
    add<LoopMachineLevelMeter>();
    add<PedalLevelMeter>();
    add<HorizPedalLevelMeter>();
    add<CompressorMeter>();
    add<PedalCompressorMeter>();
    add<ModulationLevelMeter>();
    add<MinMaxFader>();
    add<VaneZone>();
    add<ColorFillSlider>();
    add<OneArmedBanditControl>();
    add<ResizableSelectorControl>();
    add<DragDropConnectionSwitch>();
    DragDropConnectionSwitch::staticInit();
    // The form's name is fetched now and passed as a result, whereas a control passes the address
    // of its ID function.
    QZ::XGL::Form::addFormClass(ToolBar::getName(), &ToolBar::create);
    QZ::XGL::Form::addFormClass(StatusBar::getName(), &StatusBar::create);
}

// Runs the static teardown of VaneSelectorControl only; the class registrations are left in place.
void deInitVaneControls()
{
    VaneSelectorControl::staticDeInit();
}

} // namespace QZ::VANE::GUI
