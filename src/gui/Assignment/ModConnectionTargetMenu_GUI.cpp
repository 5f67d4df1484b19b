/*
 * Turns a left press on the button into a request to the database's menu host for the modulator's
 * menu, and leaves other events to SwitchControl.
 */
#include "src/gui/Assignment/ModConnectionTargetMenu_GUI.h"

#include "src/gui/Assignment/ModulatorMenuHost_GUI.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

bool ModConnectionTargetMenu::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    constexpr uint32_t kLeftButton = 1;
    constexpr uint32_t kRelease = 2;
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        if (button.button == kLeftButton && button.action != kRelease) {
            QZ::GP::Point point(button.x, button.y);
            translatePointToWindow(point);
            if (ModulatorMenuHost* menu = ModulatorMenuHost::of(getDatabasePtr()))
                menu->showRTControlMenu(point, m_pModulator);
            // The press is consumed even when no menu host exists, so SwitchControl sees the
            // release but not the press.
            return true;
        }
    }
    return QZ::XGL::SwitchControl::onEvent(event, data);
}

} // namespace QZ::VANE::GUI
