/*
 * Ties the panel's widgets to named parameters, turns played widgets into Stompdesk2Events and
 * writes the preset number and assignments as text. Widget ids and device control numbers are
 * separate ranges, so the tables here translate between them. An event's fingerprint is the key
 * that finds a control's assignment. The timer refreshes the assignments and reads the pedal level
 * straight from the database's device interface.
 */
#include "src/components/Stompdesk2/Stompdesk2MidUI_COMP.h"

#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/components/ZOVuruzi/FootControllerAssignment_COMP.h"
#include "src/components/ZOVuruzi/FootControllerPanelEvent_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::COMP {

// Widget 102 gives 102 - 99 = 3, while 98 and 106 fall outside the range and give the pedal.
int Stompdesk2MidUI::translateControlToID(unsigned controlID)
{
    return controlID >= 99 && controlID <= 105 ? int(controlID) - 99 : QZ::VANE::AUDIO::Stompdesk2Event::kPedal;
}

// Each pair is a widget id and its event number, which must agree with translateControlToID. The
// table is static, so the returned reference stays valid after the call.
const std::vector<FootControllerPanel::PlayedControl>& Stompdesk2MidUI::getPlayedControls() const
{
    static const std::vector<PlayedControl> played = {{99, 0},  {100, 1}, {101, 2}, {102, 3},
                                                       {103, 4}, {104, 5}, {105, 6}, {kPedal, 9}};
    return played;
}

// Sets up a local event only to read its fingerprint; nothing is posted.
QZ::VANE::AUDIO::Event::RealEventFingerprint Stompdesk2MidUI::fingerprintOf(int number) const
{
    QZ::VANE::AUDIO::Stompdesk2Event event;
    event.setupEvent(number, 1.0f);
    return event.getFingerprint();
}

void Stompdesk2MidUI::play(int number, float value)
{
    FootControllerPanelEvent::post<QZ::VANE::AUDIO::Stompdesk2Event>(getDatabasePtr(), number, value);
}

// The base class's result is returned whatever the loop finds, as an id without a SwitchControl is
// skipped.
bool Stompdesk2MidUI::init()
{
    const bool done = FootControllerPanel::init();
    // The image switches' pictures hold no pressed frame.
    for (unsigned id : {89u, 91u, 93u, 90u, 92u, 94u, 98u})
        if (auto* image = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(id)))
            image->setHasClickedState(false);
    return done;
}

void Stompdesk2MidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPoller(5, "InstanceActive");
    const char* switches[] = {"Switch 1", "Switch 2", "Switch 3", "Switch 4", "Switch 5", "Switch 6"};
    for (unsigned i = 0; i < 6; ++i)
        connectPoller(99 + i, switches[i]);
    connectPoller(105, "Kick Down");
    connectPoller(kPedal, "Pedal");
    // The ids follow switch order, not numeric order: index 3 ties widget 90 to "Switch 4 Img".
    const unsigned images[] = {89, 91, 93, 90, 92, 94};
    for (unsigned i = 0; i < 6; ++i)
        connectPoller(images[i], (std::string(switches[i]) + " Img").c_str());
    connectPoller(98, "Kick Down Img");
    const unsigned leds[] = {9, 29, 28, 35, 34, 36, 8};
    const char* ledNames[] = {"LED 1", "LED 2", "LED 3", "LED 4", "LED 5", "LED 6", "LED KickDown"};
    for (unsigned i = 0; i < 7; ++i) {
        connectPoller(leds[i], ledNames[i]);
        disable(leds[i], true);
    }
}

// Without a bank the number is formatted from false and -1. Without a real-time control database
// the preset number is still updated, but the rows keep their old text.
void Stompdesk2MidUI::updateAssignmentDisplays()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    if (!isInitialized() || database == nullptr)
        return;
    QZ::PM::MGR::BankManager* banks = database->getBankManager();
    QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr;
    setLabelText(kPresetNumber, QZ::VANE::GUI::ToolPanelTexts::presetNumber(
                                    bank != nullptr, bank != nullptr ? bank->getSelectedPresetNumber() : -1));
    QZ::VANE::DB::RealTimeControlDB* control = database->getRealTimeControlDB();
    if (control == nullptr)
        return;
    // Each row holds two text fields and a control number: control 3 writes to fields 53 and 21.
    const struct {
        unsigned first, second;
        int control;
    } rows[] = {{32, 19, 0}, {31, 12, 1}, {45, 13, 2}, {53, 21, 3}, {49, 10, 4}, {51, 11, 5}, {54, 33, 6}, {52, 30, 9}};
    for (const auto& row : rows) {
        QZ::VANE::AUDIO::Stompdesk2Event event;
        event.setupEvent(row.control, 0.0f);
        const FootControllerAssignment shown = FootControllerAssignment::of(control->getRemoteControlDB(), event.getFingerprint());
        // An empty parameter name means no assignment: the first field then shows the controller's
        // text and the second is cleared, so no earlier parameter name lingers.
        const bool listened = !shown.parameter.empty();
        setTextEditText(row.first, listened ? shown.component : shown.controller);
        setTextEditText(row.second, listened ? shown.parameter : std::string());
    }
}

// Without a device interface the meter drops to 0.
bool Stompdesk2MidUI::onTimer(unsigned)
{
    refreshAssignments();
    if (!isInitialized())
        return false;
    QZ::VANE::DB::Database* database = getDatabasePtr();
    Stompdesk2Interface* device = database != nullptr ? database->getStompdesk2Interface() : nullptr;
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kPedalMeter)))
        meter->setLevel(device != nullptr ? device->getControlValue(QZ::VANE::AUDIO::Stompdesk2Event::kPedal) : 0.0f);
    return false;
}

} // namespace QZ::VANE::COMP
