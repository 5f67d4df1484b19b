/*
 * Links a numeric field to a parameter. A change in the field reaches onControlEvent() and is
 * recorded, while a timer tick that finds the parameter dirty writes its modulated value back,
 * provided the user is not busy with the field. The listener and the timer are added in onInit()
 * and removed in onDestroy().
 */
#include "src/gui/Controls/VaneValueEdit_GUI.h"

#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Controls/HintBase_GUI.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::GUI {

bool VaneValueEdit::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // The fixed true stands where the knob and the switch pass their m_bRemoteTarget setting.
    if (handleParameterEvent(event, data, true))
        return true;
    return QZ::XGL::ValueEditControl::onEvent(event, data);
}

void VaneValueEdit::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::ValueEditControl::onInit(form);
    addEventListener(this);
    setTimer(kUpdateTimerID, 1);
}

void VaneValueEdit::onDestroy()
{
    removeEventListener(this);
    deleteTimer(kUpdateTimerID);
    QZ::XGL::ValueEditControl::onDestroy();
}

bool VaneValueEdit::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (controlID != getID() || event != QZ::XGL::eCtlValueChanged)
        return false;
    return recordEdit<float>(getValue().getFloat());
}

void VaneValueEdit::onUpdateTimerTick()
{
    // Outside the idle state the field belongs to the user, and writing to it would replace an
    // entry in progress.
    if (!isDirty() || !hasParameter() || hasMouseCapture() || getEditState() != eIdle)
        return;
    const float lower = getValueMin().getFloat();
    const float upper = getValueMax().getFloat();
    const float shown = getParameterValue() + getParameter()->getModulationOffset();
    if (!std::isfinite(shown))
        return;
    // The bounds are put in order for std::clamp. With limits of 0 and 10, a parameter at 9 and an
    // offset of 3 show 10.
    const float value = std::clamp(shown, std::min(lower, upper), std::max(lower, upper));
    if (std::fabs(value - getValue().getFloat()) > kFollowEpsilon)
        setValue(QZ::XGL::Value(value), false, 0, nullptr, true);
}

void VaneValueEdit::onCapsuleSet()
{
    setValue(QZ::XGL::Value(getParameterValue()), false, 0, nullptr, true);
}

} // namespace QZ::VANE::GUI
