#include "src/gui/Controls/VaneSwitchControl_GUI.h"

#include "src/components/Framework/ParameterBase_COMP.h"

namespace QZ::VANE::GUI {

using QZ::VANE::COMP::ParameterBase;

uint32_t VaneSwitchControl::stateOf(ParameterBase* parameter)
{
    const float lower = parameter->getRemoteMin();
    const float upper = parameter->getRemoteMax();
    return parameter->getNormedValue() > lower + (upper - lower) * 0.5f ? 1 : 0;
}

bool VaneSwitchControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (handleParameterEvent(event, data, m_bRemoteTarget))
        return true;
    doHintEvent(event, data);
    return sendEventsToBaseClass() && QZ::XGL::SwitchControl::onEvent(event, data);
}

void VaneSwitchControl::onInit(QZ::XGL::Form* form)
{
    HintSwitch::onInit(form);
    addEventListener(this);
    setTimer(kUpdateTimerID, 1);
}

void VaneSwitchControl::onDestroy()
{
    removeEventListener(this);
    deleteTimer(kUpdateTimerID);
    HintSwitch::onDestroy();
}

bool VaneSwitchControl::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (controlID != getID() || event != QZ::XGL::eCtlValueChanged)
        return false;
    return recordEdit<bool>(float(getValue()) > 0.5f);
}

void VaneSwitchControl::onUpdateTimerTick()
{
    if (!isDirty() || !hasParameter() || hasMouseCapture())
        return;
    setValue(stateOf(getParameter()));
}

void VaneSwitchControl::onCapsuleSet()
{
    getParameter()->setFlag(ParameterBase::kSwitch, true);
    setValue(stateOf(getParameter()));
}

} // namespace QZ::VANE::GUI
