/*
 * Drives the foot controller's panel in both directions. Controls the user plays become
 * ZOVuruziEvents numbered 0 to 4, and those same numbers yield the fingerprints by which the
 * assignment texts are looked up. In the other direction, parameter pollers and onTimer bring the
 * decoder's state to the displays. The timer copies that state under a RackBlocker first and
 * touches the controls afterwards.
 */
#include "src/components/ZOVuruzi/ZOVuruziMidUI_COMP.h"

#include "src/components/ZOVuruzi/FootControllerAssignment_COMP.h"
#include "src/components/ZOVuruzi/FootControllerPanelEvent_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziAudioData_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::COMP {

int ZOVuruziMidUI::translateControlToID(unsigned controlID)
{
    switch (controlID) {
    case 5:
        return ZOVuruziAudioData::eSwitch1;
    case 33:
        return ZOVuruziAudioData::eSwitch2;
    case 34:
        return ZOVuruziAudioData::eSwitch3;
    case 35:
        return ZOVuruziAudioData::eSwitch4;
    default:
        return ZOVuruziAudioData::ePedal;
    }
}

// A stopped decoder outranks both tone flags, and left outranks right: (true, true, true) gives
// eFoundLeft, index 2, while (false, true, true) gives eDecoderOff, index 1.
ZOVuruziMidUI::eStatus ZOVuruziMidUI::statusOf(bool decoderOn, bool left, bool right)
{
    if (!decoderOn)
        return eDecoderOff;
    return left ? eFoundLeft : right ? eFoundRight : eSearching;
}

// The control and event numbers here must agree with translateControlToID and with the rows in
// updateAssignmentDisplays. The list is static, so the returned reference stays valid.
const std::vector<FootControllerPanel::PlayedControl>& ZOVuruziMidUI::getPlayedControls() const
{
    static const std::vector<PlayedControl> played = {{5, 0}, {33, 1}, {34, 2}, {35, 3}, {kPedal, 4}};
    return played;
}

QZ::VANE::AUDIO::Event::RealEventFingerprint ZOVuruziMidUI::fingerprintOf(int number) const
{
    QZ::VANE::AUDIO::ZOVuruziEvent event;
    event.setupEvent(number, 1.0f);
    return event.getFingerprint();
}

void ZOVuruziMidUI::play(int number, float value)
{
    FootControllerPanelEvent::post<QZ::VANE::AUDIO::ZOVuruziEvent>(getDatabasePtr(), number, value);
}

bool ZOVuruziMidUI::init()
{
    const bool done = FootControllerPanel::init();
    // The overload lamp starts hidden; onTimer shows it once the audio data reports an overload.
    show(kOverload, false);
    return done;
}

void ZOVuruziMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    // These are the controls the user plays; the same switch parameters appear a second time in
    // the next list as indicators.
    for (const auto& [id, name] :
         {std::pair<unsigned, const char*>{5, "Switch 1"}, {33, "Switch 2"}, {34, "Switch 3"}, {35, "Switch 4"},
          {kPedal, "Pedal"}})
        connectPoller(id, name);
    for (const auto& [id, name] : {std::pair<unsigned, const char*>{8, "Switch 1"}, {9, "Switch 2"}, {7, "Switch 3"},
                                   {6, "Switch 4"}, {36, "Calibrate"}, {23, "Pedal Over"}, {22, "Pedal Under"}}) {
        connectPoller(id, name);
        // Control 36, the calibrate switch, stays operable. The others in this list only display
        // state, so user input is turned off for them.
        if (id != 36)
            disable(id, true);
    }
}

void ZOVuruziMidUI::updateAssignmentDisplays()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    if (!isInitialized() || control == nullptr)
        return;
    // Each row holds three text fields and the event number they describe: event 1, the second
    // switch, fills fields 25, 45 and 13.
    const struct {
        unsigned controller, component, parameter;
        int id;
    } rows[] = {{15, 31, 12, 0}, {25, 45, 13, 1}, {16, 49, 10, 2}, {17, 51, 11, 3}, {14, 52, 30, 4}};
    for (const auto& row : rows) {
        QZ::VANE::AUDIO::ZOVuruziEvent event;
        event.setupEvent(row.id, 0.0f);
        const FootControllerAssignment shown = FootControllerAssignment::of(control->getRemoteControlDB(), event.getFingerprint());
        setTextEditText(row.controller, shown.controller);
        setTextEditText(row.component, shown.component);
        setTextEditText(row.parameter, shown.parameter);
    }
}

bool ZOVuruziMidUI::onTimer(unsigned)
{
    refreshAssignments();
    // These defaults stand when there is no audio data: the meter falls to 0, the status shows
    // eDecoderOff and the overload lamp is hidden.
    float pedal = 0.0f;
    bool left = false, right = false, decoderOn = false, overload = false;
    {
        // The inner scope ends the blocker's life before any control is touched, so the data
        // pointer must not be used beyond it.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (const auto* data = static_cast<const ZOVuruziAudioData*>(getAudioData(blocker))) {
            pedal = data->m_fPedal;
            // The tone found while listening to the left input is flagged
            // with the guitar's right-channel setting.
            left = data->m_bToneFoundRight;
            right = data->m_bToneFoundLeft;
            decoderOn = data->m_bActive;
            overload = data->m_bOverload;
        }
    }
    if (!isInitialized())
        return false;
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kPedalMeter)))
        meter->setLevel(pedal);
    if (auto* status = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(kStatus)))
        status->setIndex(statusOf(decoderOn, left, right));
    show(kOverload, overload);
    // The lamp's value is always 1, since its visibility alone tells whether there is an overload.
    if (auto* lamp = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(kOverload)))
        lamp->setValue(1);
    return false;
}

} // namespace QZ::VANE::COMP
