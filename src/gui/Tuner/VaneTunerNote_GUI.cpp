/*
 * Polls its bound parameter on a timer and writes a note name into itself, borrowing the tuner
 * display's plain naming.
 */
#include "src/gui/Tuner/VaneTunerNote_GUI.h"

#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

void VaneTunerNote::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::LabelControl::onInit(form);
    setTimer(kUpdateTimerID, 1);
}

void VaneTunerNote::onDestroy()
{
    deleteTimer(kUpdateTimerID);
    QZ::XGL::LabelControl::onDestroy();
}

bool VaneTunerNote::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer) {
        onUpdateTimerTick();
        return CapsulePoller::onEvent(event, data);
    }
    return QZ::XGL::LabelControl::onEvent(event, data);
}

void VaneTunerNote::onUpdateTimerTick()
{
    // While the label holds the mouse capture or nothing is marked dirty, the tick leaves it
    // alone.
    if (!isDirty() || !hasParameter() || hasMouseCapture())
        return;
    int value = 0;
    getParameter()->getValue(value);
    if (value < 0 || value > 11)
        return;
    int direction = 0;
    // Mode 0 gives plain names, "A" for 9 for example, and answers direction 0, so the direction
    // goes unused.
    const char* name = TunerStrobe::nameNote(0, value, direction);
    if (getText() != name)
        setText(name);
}

} // namespace QZ::VANE::GUI
