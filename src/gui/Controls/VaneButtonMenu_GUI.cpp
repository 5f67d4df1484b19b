/*
 * Binds a menu choice to a parameter in both directions. A choice goes to the parameter through
 * recordEdit() and leaves the shown entry alone; the timer tick reads the parameter back and turns
 * it into an entry with indexOf(). onInit() starts that timer after the base class is set up, and
 * onDestroy() stops it before the base class is torn down.
 */
#include "src/gui/Controls/VaneButtonMenu_GUI.h"

#include "src/gui/Controls/HintBase_GUI.h"

#include <cmath>

namespace QZ::VANE::GUI {

uint32_t VaneButtonMenu::indexOf(float value, int32_t entries)
{
    // The negated test also catches NaN, which must not reach the cast. With 4 entries, 2.9 gives
    // 2, 7 gives 3 and -1 gives 0.
    if (entries < 2 || !(value > 0.0f))
        return 0;
    if (value >= float(entries - 1))
        return uint32_t(entries - 1);
    return uint32_t(value);
}

int32_t VaneButtonMenu::getValueCount()
{
    QZ::XGL::PopupMenu& menu = getPopupMenu();
    // The position just past the last entry has as its value the number of choosable entries
    // before it.
    return valueOfPosition(menu, menu.getEntryCount());
}

bool VaneButtonMenu::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (handleParameterEvent(event, data, m_bRemoteTarget))
        return true;
    return QZ::XGL::ButtonMenuControl::onEvent(event, data);
}

void VaneButtonMenu::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::ButtonMenuControl::onInit(form);
    setTimer(kUpdateTimerID, 1);
}

void VaneButtonMenu::onDestroy()
{
    deleteTimer(kUpdateTimerID);
    QZ::XGL::ButtonMenuControl::onDestroy();
}

bool VaneButtonMenu::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (controlID != getID() || event != QZ::XGL::eCtlValueChanged || !hasParameter())
        return QZ::XGL::ButtonMenuControl::onControlEvent(controlID, event, data);
    const auto* chosen = static_cast<QZ::XGL::PopupMenuEventData*>(data);
    // A negative index or a missing menu records nothing, yet the press and the edit are still
    // ended below.
    if (chosen->index >= 0 && chosen->menu != nullptr)
        recordEdit<int>(valueOfPosition(*chosen->menu, chosen->index));
    endPress();
    endEdit(QZ::XGL::eCtlValueChanged, chosen->eventData);
    return true;
}

void VaneButtonMenu::onUpdateTimerTick()
{
    if (!isDirty() || !hasParameter() || hasMouseCapture())
        return;
    const uint32_t index = indexOf(getParameterValue(), getValueCount());
    if (index != getValue())
        setIndex(index);
}

void VaneButtonMenu::onCapsuleSet()
{
    setIndex(indexOf(getParameterValue(), getValueCount()));
}

} // namespace QZ::VANE::GUI
