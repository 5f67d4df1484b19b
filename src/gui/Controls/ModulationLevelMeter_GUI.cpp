/*
 * Polls a modulator on the form's timer and maps its signed value to a bar position. The timer is
 * registered after the base class is initialised and removed before it is destroyed.
 */
#include "src/gui/Controls/ModulationLevelMeter_GUI.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

ModulationLevelMeter::ModulationLevelMeter()
{
    setUpdateInterval(1.0f);
    // For modulator values from −1 to 1 the level stays within 0..1, so neither threshold is
    // reached.
    setHighLevel(100.0f);
    setPeakLevel(100.0f);
    setBiPolar(true);
}

float ModulationLevelMeter::modulatorLevel() const
{
    const QZ::VANE::COMP::Component* owner = m_pModulator->getOwnerComponent();
    if (owner != nullptr && owner->isSuspended())
        return 0.5f;
    // A value of −0.5 gives 0.25, and 0 gives the centre, which is also the suspended reading.
    return 0.5f + 0.5f * m_pModulator->getValue();
}

bool ModulationLevelMeter::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (LevelMeter::onEvent(event, data))
        return true;
    if (event == QZ::UIA::eEvtTimer && m_pModulator != nullptr)
        setLevel(modulatorLevel());
    return false;
}

void ModulationLevelMeter::onInit(QZ::XGL::Form* form)
{
    LevelMeter::onInit(form);
    if (form != nullptr)
        form->addTimerListener(this, kTimerID, 1);
}

void ModulationLevelMeter::onDestroy()
{
    if (QZ::XGL::Form* form = getForm())
        form->removeTimerListener(this, kTimerID);
    LevelMeter::onDestroy();
}

} // namespace QZ::VANE::GUI
