// korvane-modifier-state OUT [--damaged-envelope]
//
// Builds a rack in process (the product's Database and registry) holding a
// volume pedal and the five modifiers, with the LFO connected to the pedal,
// and writes the plug-in's settings record for it to OUT: a 56-byte header
// (record size at byte 0, the name "\rplug settings" at byte 24), then the
// instance state "KVwithVN", version 1, the Database's sections, an empty
// user-interface section and the fixed components. With --damaged-envelope
// the envelope's breakpoint count claims more than its block holds.
#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "tools/tool-states/SettingsRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {


COMP::Component* append(DB::Database& db, unsigned long tableID)
{
    COMP::Component* component = db.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
    if (component != nullptr)
        db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
    return component;
}

void set(COMP::Component* component, const char* id, float value)
{
    if (COMP::ParameterBase* parameter = component->getAudio()->findParameterByID(id))
        parameter->setValue(value);
}

std::vector<uint8_t> bytesOf(QZ::GP::MemoryStream& stream)
{
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

// The envelope block of the unit, as it stands in the state.
std::vector<uint8_t> envelopeBlock(COMP::MultiStepEnvelopeAU& unit)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eWrite, 0, 256);
    unit.getEnvelopeData().save(stream);
    return bytesOf(stream);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvane-modifier-state OUT [--damaged-envelope]\n");
        return 2;
    }
    const bool damaged = argc > 2 && std::strcmp(argv[2], "--damaged-envelope") == 0;
    DB::Database db;
    db.init();
    db.setSampleRate(48000.0f);
    COMP::Component* pedal = append(db, COMP::VolumePedal::kTableID);
    COMP::Component* lfo = append(db, COMP::LFO::kTableID);
    COMP::Component* envelope = append(db, COMP::MultiStepEnvelope::kTableID);
    COMP::Component* steps = append(db, COMP::StepSequencer::kTableID);
    COMP::Component* analog = append(db, COMP::StepSequencer2::kTableID);
    COMP::Component* follower = append(db, COMP::AmpFollower::kTableID);
    if (pedal == nullptr || lfo == nullptr || envelope == nullptr || steps == nullptr || analog == nullptr ||
        follower == nullptr) {
        std::fprintf(stderr, "a component type is missing from the registry\n");
        return 1;
    }
    set(lfo, "rt", 0.8f); // 2.56 Hz
    set(lfo, "w", 0.5f); // square: the pedal swings between two levels
    set(lfo, "at", 0.0f);
    set(steps, "s1", 1.0f);
    set(analog, "s2", 0.9f);
    DB::ModulationDatabase& matrix = *db.getRealTimeControlDB()->getModulationDB();
    matrix.setModulationConnection(lfo->getAudio()->getModulators().front(),
                                   pedal->getAudio()->findParameterByID("Pd"), -0.45f);
    matrix.setModulationConnection(analog->getAudio()->getModulators().front(),
                                   follower->getAudio()->findParameterByID("o"), 0.25f);
    auto& unit = static_cast<COMP::MultiStepEnvelopeAU&>(*envelope->getAudio());
    unit.getEnvelopeData().breakPoints.push_back({50.0f, 0.5f, 0.25f, false});
    unit.mirrorBreakPoints();

    std::vector<uint8_t> state = korvane_tools::instanceStateOf(db);
    if (damaged) {
        // The block's contents (behind its 20-byte header, whose end position
        // depends on where the block stands) begin with the count.
        const std::vector<uint8_t> block = envelopeBlock(unit);
        const auto at = std::search(state.begin(), state.end(), block.begin() + 20, block.end());
        if (at == state.end()) {
            std::fprintf(stderr, "the envelope block is not in the state\n");
            return 1;
        }
        const uint32_t claimed = 1000; // breakpoints; the block holds 4
        std::memcpy(&*at, &claimed, 4);
    }
    const std::vector<uint8_t> record = korvane_tools::settingsRecordAround(state);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    db.deInit();
    return out ? 0 : 1;
}
