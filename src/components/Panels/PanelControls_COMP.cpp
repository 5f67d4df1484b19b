/*
 * Looks controls up by ID on the form and picks the action by their runtime type.
 */
#include "src/components/Panels/PanelControls_COMP.h"

#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::COMP::PANEL {

void setHint(QZ::XGL::Form& form, uint32_t id, const char* text)
{
    // A missing control comes back as null, on which both dynamic_casts also give null, so nothing
    // is set.
    QZ::XGL::Control* control = form.getControl(id);
    if (auto* hintSwitch = dynamic_cast<GUI::HintSwitch*>(control))
        hintSwitch->setHintText(text);
    else if (auto* hintSelector = dynamic_cast<GUI::HintSelector*>(control))
        hintSelector->setHintText(text);
}

void showPeaks(QZ::XGL::Form& form, float left, float right)
{
    const struct {
        uint32_t id;
        float peak;
    } meters[] = {{51, left}, {52, right}};
    // Each meter is looked up on its own, so a missing left one does not stop the right.
    for (const auto& meter : meters)
        if (auto* control = dynamic_cast<GUI::LevelMeter*>(form.getControl(meter.id)))
            control->setLevel(DB::UIDatabaseBase::convertAmpToMeter(meter.peak));
}

} // namespace QZ::VANE::COMP::PANEL
