/*
 * Mirrors one parameter on a gauge and a label: init draws it once, then each timer tick runs the
 * same showValue.
 */
#include "src/components/Panels/PedalSweepPanel_COMP.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"

namespace QZ::VANE::COMP {

// Only the pointer to the name is kept, so the string must outlive the panel; a literal does.
PedalSweepPanel::PedalSweepPanel(unsigned long tableID, const char* parameter)
    : EffectPanel(tableID, Component::eMid)
    , m_pParameter(parameter)
{
}

bool PedalSweepPanel::init()
{
    const bool ok = EffectPanel::init();
    showValue();
    return ok;
}

bool PedalSweepPanel::onTimer(unsigned int)
{
    showValue();
    return true;
}

void PedalSweepPanel::showValue()
{
    Component* component = getComponent();
    ComponentAudio* audio = component != nullptr ? component->getAudio() : nullptr;
    ParameterBase* parameter = audio != nullptr ? audio->findParameterByName(m_pParameter) : nullptr;
    // Without component, audio unit or parameter, the gauge and label keep what they last showed.
    if (parameter == nullptr)
        return;
    const float value = parameter->getNormedValue();
    setMeterLevel(kGaugeID, value);
    std::string text;
    if (ValueToTextFunction toText = parameter->getValueToText())
        toText(value, text, component);
    // The gauge is set on every call, but the label only when its text differs.
    if (text != m_sShownValue) {
        m_sShownValue = text;
        setLabelText(kValueID, text);
    }
}

} // namespace QZ::VANE::COMP
