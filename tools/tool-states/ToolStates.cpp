// korvane-tool-state OUT KIND [SCHEME]
//
// Builds a rack in process (the product's Database and registry) set up for
// one of the outside tests of the fixed tools and writes the plug-in's
// settings record for it to OUT. KIND is one of:
//   metronome    the metronome shown, free-running (Sync off), volume 1;
//   metronome-alone
//                the metronome as above, the other tools put away (both
//                decks hidden, the tuner suspended), so that its panel
//                sits at the top of the rack;
//   tuner-fork   the tuner's reference tone on;
//   tuner        the tuner shown (running), its cents meter on;
//   loop-machine a Loop Machine appended to the rack, free-running (Sync
//                and Auto Start Record off): its button records and plays
//                at once; the other tools put away;
//   tremolo      a tremolo synced to the tempo, one cycle per beat, full depth;
//   tremolo-metronome-180
//                the same with the metronome free-running at 180 BPM;
//   param-eq     a Param EQ with its bands at their defaults;
//   foot-switch  a volume pedal all the way down (at its lowest volume), its
//                pedal assigned to the audio-signal foot controller's
//                switch 2: a press toggles it. The assignment is
//                to an abstract controller; the controller scheme that maps
//                the switch to it is written to SCHEME, and the scheme's
//                name in the program's own form (the value of the
//                preference "AbstractEventMap") to the standard output.
//   stompdesk-switch
//                the same with the USB foot controller's (Stompdesk 2)
//                switch 4 in place of the audio-signal controller's switch.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "tools/tool-states/SettingsRecord.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

// The audio-signal controller's second switch ("DK1 Switch 2").
constexpr uint32_t kFootSwitch2 = 0x0116u;

bool set(COMP::Component* component, const char* id, float value)
{
    COMP::ParameterBase* parameter = component != nullptr ? component->getAudio()->findParameterByID(id) : nullptr;
    if (parameter == nullptr)
        return false;
    parameter->setValue(value);
    return true;
}

COMP::Component* append(DB::Database& db, unsigned long tableID)
{
    COMP::Component* component = db.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
    if (component != nullptr)
        db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
    return component;
}

// The USB foot controller's fourth switch (control 3).
uint32_t stompdesk2Switch4()
{
    QZ::VANE::AUDIO::Stompdesk2Event event;
    event.setupEvent(3, 1.0f);
    return event.getFingerprint().getValue();
}

// The foot switch (a controller event's fingerprint) drives a silent volume
// pedal's pedal; the scheme mapping the switch goes to scheme.
bool setUpFootSwitch(DB::Database& db, const char* scheme, uint32_t footSwitch)
{
    COMP::Component* pedal = append(db, COMP::VolumePedal::kTableID);
    if (pedal == nullptr || scheme == nullptr || db.getRealTimeControlDB() == nullptr || !set(pedal, "Pd", 0.0f) ||
        !set(pedal, "Min", 0.0f))
        return false;
    DB::RemoteControlDatabase& remote = db.getRealTimeControlDB()->getRemoteControlDB();
    remote.setRemoteControl(pedal->getAudio()->findParameterByID("Pd"), DB::RealFingerprint{footSwitch});
    // The scheme file holds what the layer saves, little-endian.
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eWrite, 0, 1024);
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    remote.getAELayer().save(stream);
    std::ofstream out(scheme, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.getBuffer()), static_cast<std::streamsize>(stream.getPos()));
    QZ::GP::FileName name;
    name.setFullFromSystemPath(scheme);
    std::printf("%s\n", name.getFull().c_str());
    return static_cast<bool>(out);
}

// Both tape decks hidden and the tuner suspended (it shows while it runs).
bool putToolsAway(DB::Rack& rack)
{
    for (COMP::Component* deck : {rack.getPlayer(), rack.getSecondPlayer()}) {
        if (deck == nullptr)
            return false;
        deck->setComponentVisible(false);
    }
    if (rack.getTuner() == nullptr)
        return false;
    rack.getTuner()->suspend();
    return true;
}

bool setUp(DB::Database& db, const std::string& kind, const char* scheme)
{
    DB::Rack& rack = *db.getSoundDatabase()->getRack();
    if (kind == "metronome-alone")
        return putToolsAway(rack) && setUp(db, "metronome", scheme);
    if (kind == "metronome") {
        COMP::Component* metronome = rack.getMetronom();
        if (metronome == nullptr)
            return false;
        metronome->setComponentVisible(true);
        return set(metronome, "Sn", 0.0f) && set(metronome, "Vl", 1.0f);
    }
    if (kind == "tuner-fork")
        return set(rack.getTuner(), "Fo", 1.0f);
    if (kind == "tuner") {
        COMP::Component* tuner = rack.getTuner();
        if (tuner == nullptr)
            return false;
        // The tuner shows exactly while it runs.
        tuner->resume();
        return set(tuner, "cnt", 1.0f);
    }
    if (kind == "loop-machine") {
        COMP::Component* station = append(db, COMP::LoopStation::kTableID);
        return putToolsAway(rack) && set(station, "sy", 0.0f) && set(station, "aSr", 0.0f);
    }
    if (kind == "tremolo-metronome-180") {
        COMP::Component* metronome = rack.getMetronom();
        if (metronome == nullptr || !set(metronome, "Sn", 0.0f) || !set(metronome, "Tmp", 180.0f))
            return false;
        return setUp(db, "tremolo", scheme);
    }
    if (kind == "tremolo") {
        COMP::Component* tremolo = append(db, COMP::Tremolo::c_uTableID);
        // Rate 0.5 synced: a quarter note per cycle.
        return tremolo != nullptr && set(tremolo, "Ts", 1.0f) && set(tremolo, "Rt", 0.5f) &&
               set(tremolo, "Int", 1.0f) && set(tremolo, "Wdt", 1.0f);
    }
    if (kind == "param-eq")
        return append(db, COMP::EQ_Param::kTableID) != nullptr;
    if (kind == "foot-switch")
        return setUpFootSwitch(db, scheme, kFootSwitch2);
    if (kind == "stompdesk-switch")
        return setUpFootSwitch(db, scheme, stompdesk2Switch4());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: korvane-tool-state OUT metronome|metronome-alone|tuner-fork|tuner|loop-machine|tremolo|"
                             "tremolo-metronome-180|param-eq\n"
                             "       korvane-tool-state OUT foot-switch|stompdesk-switch SCHEME\n");
        return 2;
    }
    const char* extra = argc == 4 ? argv[3] : nullptr;
    const std::vector<uint8_t> record = korvane_tools::settingsRecordOfSetUp(
        "korvane-tool-state", argv[2], [&](DB::Database& db) { return setUp(db, argv[2], extra); });
    return record.empty() ? 1 : korvane_tools::writeBytes(argv[1], record);
}
