/*
 * Connects a modifier panel's modulation controls to the component's first modulator and binds
 * parameters to controls by id. The first init() wires the shared controls, then lets the derived
 * panel do its own wiring in initPanel(), and only then runs the framework's initialisation.
 * Controls are found by id and cast, so a panel without one of them skips that step.
 */
#include "src/components/Modulators/ModifierPanelUI_COMP.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/gui/Assignment/ModConnectionTargetMenu_GUI.h"
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/ModulationLevelMeter_GUI.h"

namespace QZ::VANE::COMP {

Modulator* ModifierPanelUI::getModulator() const
{
    // Null without a component, without audio or with an empty modulator list; wireModulation()
    // passes that null on to the controls.
    ComponentAudio* audio = getComponent() ? getComponent()->getAudio() : nullptr;
    return audio != nullptr && !audio->getModulators().empty() ? audio->getModulators().front() : nullptr;
}

void ModifierPanelUI::setHint(uint32_t id, const char* text)
{
    if (auto* hint = dynamic_cast<QZ::VANE::GUI::HintSwitch*>(getControl(id)))
        hint->setHintText(text);
}

void ModifierPanelUI::wireModulation()
{
    Modulator* modulator = getModulator();
    if (auto* drag = dynamic_cast<QZ::VANE::GUI::DragDropConnectionSwitch*>(getControl(kSwitchID))) {
        drag->setModulator(modulator);
        announceDatabase(drag);
        drag->setHintText(QZ::VANE::GUI::DragDropConnectionSwitch::kHint);
    }
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::ModulationLevelMeter*>(getControl(kMeterID)))
        meter->setModulator(modulator);
    if (auto* target = dynamic_cast<QZ::VANE::GUI::ModConnectionTargetMenu*>(getControl(m_uTargetID))) {
        target->setModulator(modulator);
        announceDatabase(target);
    }
}

bool ModifierPanelUI::init()
{
    // A repeated init() skips the wiring but still reaches the base class.
    if (!isInitialized()) {
        wireModulation();
        initPanel();
    }
    return ComponentUI::init();
}

void ModifierPanelUI::connectPollers(std::initializer_list<std::pair<unsigned long, const char*>> pairs)
{
    for (const auto& [id, name] : pairs)
        connectPoller(id, name);
}

} // namespace QZ::VANE::COMP
