// korvane-effects-state OUT KIND
//
// Builds a rack in process (the product's Database and registry) set up for
// one of the host tests of the effect panels and the envelope editor, and
// writes the plug-in's settings record for it to OUT. The first tape deck
// is hidden, so that the panels sit high in the rack even in a small host
// window. KIND is one of:
//   graphic-eq   a Graphic EQ with its bands flat;
//   shelf-eq     a Shelf EQ at its defaults (flat);
//   compressor   a stomp compressor at full sustain (a loud input pulls its
//                gain well down);
//   wah          a wahwah pedal at its defaults;
//   envelope     a volume pedal all the way down (silent) whose pedal an
//                envelope modifier drives at full amount; the envelope is
//                triggered by the input and keeps its default shape (a
//                flat loop while the input plays).
#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/components/Wah/Wah_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "tools/common/RackSetUp.h"
#include "tools/tool-states/SettingsRecord.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

using korvane_tools::appendToRack;
using korvane_tools::setParameter;

bool setUpEnvelope(DB::Database& db)
{
    COMP::Component* pedal = appendToRack(db, COMP::VolumePedal::kTableID);
    COMP::Component* envelope = appendToRack(db, COMP::MultiStepEnvelope::kTableID);
    if (pedal == nullptr || envelope == nullptr || envelope->getAudio()->getModulators().empty() ||
        !setParameter(pedal, "Pd", 0.0f) || !setParameter(pedal, "Min", 0.0f) || !setParameter(envelope, "at", 1.0f))
        return false;
    db.getRealTimeControlDB()->getModulationDB()->setModulationConnection(
        envelope->getAudio()->getModulators().front(), pedal->getAudio()->findParameterByID("Pd"), 1.0f);
    return true;
}

bool setUp(DB::Database& db, const std::string& kind)
{
    if (COMP::Component* deck = db.getSoundDatabase()->getRack()->getPlayer())
        deck->setComponentVisible(false);
    if (kind == "graphic-eq")
        return appendToRack(db, COMP::EQ_Graphic::kTableID) != nullptr;
    if (kind == "shelf-eq")
        return appendToRack(db, COMP::EQ_Shelf::kTableID) != nullptr;
    if (kind == "compressor")
        return setParameter(appendToRack(db, COMP::CompPedal::kTableID), "S", 1.0f);
    if (kind == "envelope")
        return setUpEnvelope(db);
    if (kind == "wah")
        return appendToRack(db, COMP::Wah::kTableID) != nullptr;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-effects-state OUT graphic-eq|shelf-eq|compressor|envelope|wah\n");
        return 2;
    }
    const std::vector<uint8_t> record = korvane_tools::settingsRecordOfSetUp(
        "korvane-effects-state", argv[2], [&](DB::Database& db) { return setUp(db, argv[2]); });
    return record.empty() ? 1 : korvane_tools::writeBytes(argv[1], record);
}
