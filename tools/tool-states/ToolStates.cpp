// korvane-tool-state OUT KIND
//
// Builds a rack in process (the product's Database and registry) set up for
// one of the outside tests of the fixed tools and writes the plug-in's
// settings record for it to OUT. KIND is one of:
//   metronome    the metronome shown, free-running (Sync off), volume 1;
//   tuner-fork   the tuner's reference tone on;
//   tremolo      a tremolo synced to the tempo, one cycle per beat, full depth;
//   tremolo-metronome-180
//                the same with the metronome free-running at 180 BPM;
//   foot-switch  the audio-signal foot controller's switch 1 assigned to the
//                tuner's "Silent Mode".
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "tools/tool-states/SettingsRecord.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

// The audio-signal controller's first switch ("DK1 Switch 1").
constexpr uint32_t kFootSwitch1 = 0x0016u;

bool set(COMP::Component* component, const char* id, float value)
{
    COMP::ParameterBase* parameter = component != nullptr ? component->getAudio()->findParameterByID(id) : nullptr;
    if (parameter == nullptr)
        return false;
    parameter->setValue(value);
    return true;
}

bool setUp(DB::Database& db, const std::string& kind)
{
    DB::Rack& rack = *db.getSoundDatabase()->getRack();
    if (kind == "metronome") {
        COMP::Component* metronome = rack.getMetronom();
        if (metronome == nullptr)
            return false;
        metronome->setComponentVisible(true);
        return set(metronome, "Sn", 0.0f) && set(metronome, "Vl", 1.0f);
    }
    if (kind == "tuner-fork")
        return set(rack.getTuner(), "Fo", 1.0f);
    if (kind == "tremolo-metronome-180") {
        COMP::Component* metronome = rack.getMetronom();
        if (metronome == nullptr || !set(metronome, "Sn", 0.0f) || !set(metronome, "Tmp", 180.0f))
            return false;
        return setUp(db, "tremolo");
    }
    if (kind == "tremolo") {
        COMP::Component* tremolo =
            db.getComponentsDatabase()->createComponent(static_cast<int>(COMP::Tremolo::c_uTableID));
        if (tremolo == nullptr)
            return false;
        rack.appendComponent(tremolo, false, false);
        // Rate 0.5 synced: a quarter note per cycle.
        return set(tremolo, "Ts", 1.0f) && set(tremolo, "Rt", 0.5f) && set(tremolo, "Int", 1.0f) &&
               set(tremolo, "Wdt", 1.0f);
    }
    if (kind == "foot-switch") {
        COMP::Component* tuner = rack.getTuner();
        COMP::ParameterBase* silent = tuner != nullptr ? tuner->getAudio()->findParameterByID("sM") : nullptr;
        if (silent == nullptr || db.getRealTimeControlDB() == nullptr)
            return false;
        db.getRealTimeControlDB()->getRemoteControlDB().setRemoteControl(silent, DB::RealFingerprint{kFootSwitch1});
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-tool-state OUT metronome|tuner-fork|tremolo|tremolo-metronome-180|foot-switch\n");
        return 2;
    }
    DB::Database db;
    db.init();
    db.setSampleRate(48000.0f);
    if (!setUp(db, argv[2])) {
        std::fprintf(stderr, "korvane-tool-state: cannot set up \"%s\"\n", argv[2]);
        db.deInit();
        return 1;
    }
    const std::vector<uint8_t> record = korvane_tools::settingsRecordOf(db);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    db.deInit();
    return out ? 0 : 1;
}
