/*
 * Ties a two-state switch to a parameter and gives momentary parameters a push that lasts as long
 * as the press. onEvent() counts nested events around handleEvent(), where a left press on a
 * momentary switch runs beginPush() before the base switch sees it. When the outermost event is
 * done and the press is over, endPushWhenReleased() switches off and releases the grab. Value
 * changes are recorded in onControlEvent(), and the timer tick brings the parameter's state back.
 */
#include "src/gui/Controls/VaneSwitchControl_GUI.h"

#include "src/components/Framework/ParameterBase_COMP.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

using QZ::VANE::COMP::ParameterBase;

uint32_t VaneSwitchControl::stateOf(ParameterBase* parameter)
{
    const float lower = parameter->getRemoteMin();
    const float upper = parameter->getRemoteMax();
    // Strictly above the middle: in a range of 0 to 1, 0.5 is off and 0.51 is on. A reversed range
    // has the same middle.
    return parameter->getNormedValue() > lower + (upper - lower) * 0.5f ? 1 : 0;
}

namespace {
constexpr uint32_t kLeftButton = 1;
constexpr uint32_t kPress = 1;
} // namespace

bool VaneSwitchControl::isMomentary() const
{
    return hasParameter() && getParameter()->hasFlag(ParameterBase::kMomentary);
}

void VaneSwitchControl::beginPush()
{
    m_bPushed = true;
    touch();
    if (stateOf(getParameter()) != 0)
        recordEdit<bool>(false);
    setValue(0);
}

void VaneSwitchControl::endPushWhenReleased()
{
    if (!m_bPushed || isPressed())
        return;
    // Cleared before the calls below, so that an event raised by them stops at the test above and
    // cannot end the push twice.
    m_bPushed = false;
    if (hasParameter() && stateOf(getParameter()) != 0)
        recordEdit<bool>(false);
    setValue(0);
    unTouch();
}

bool VaneSwitchControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // Events the switch raises for itself while it handles one (the form's
    // selection notice of a press) come before the press took hold.
    ++m_uEventDepth;
    const bool handled = handleEvent(event, data);
    // A nested event brings the count from 2 to 1 and ends nothing; only the return to 0 may check
    // for the end of the press.
    if (--m_uEventDepth == 0)
        endPushWhenReleased();
    return handled;
}

bool VaneSwitchControl::handleEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (handleParameterEvent(event, data, m_bRemoteTarget))
        return true;
    doHintEvent(event, data);
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr && !m_bPushed && isEnabled() && isMomentary()) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        if (button.action == kPress && button.button == kLeftButton)
            beginPush();
    }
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
    // The capture is given back first, because endPushWhenReleased() does nothing while
    // isPressed() holds, and the parameter would stay on with its grab open.
    if (m_bPushed && isPressed())
        doReleaseMouseCapture(0, nullptr);
    endPushWhenReleased();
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
