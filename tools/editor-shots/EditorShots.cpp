// korvane-editor-chain-state OUT
//
// Builds the rack of the editor's look shot in process (the product's
// Database and registry): an amplifier, a cabinet head, a drive pedal, a
// delay, a reverb, an equaliser and a wah, in that order, with the first tape
// deck hidden so the chain fills the window; writes the plug-in's settings
// record for it to OUT. editor-chain-shot.sh wraps it in a state, opens the
// editor on it in korvane-uihost under Xvfb and keeps the window's pixels.
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/QM5Delay/QM5Delay_COMP.h"
#include "src/components/SpringReverb/SpringReverb_COMP.h"
#include "src/components/Wah/Wah_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "tools/common/RackSetUp.h"
#include "tools/tool-states/SettingsRecord.h"

#include <cstdio>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

bool setUpChain(DB::Database& db)
{
    if (COMP::Component* deck = db.getSoundDatabase()->getRack()->getPlayer())
        deck->setComponentVisible(false);
    for (unsigned long type : {COMP::Zeruz::c_uTableID, COMP::CabinetHead::kTableID, COMP::FuzzAce::c_uTableID,
                               COMP::QM5Delay::c_uTableID, COMP::SpringReverb::c_uTableID, COMP::EQ_Param::kTableID,
                               COMP::Wah::kTableID})
        if (korvane_tools::appendToRack(db, type) == nullptr)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-editor-chain-state OUT\n");
        return 2;
    }
    const std::vector<uint8_t> record =
        korvane_tools::settingsRecordOfSetUp("korvane-editor-chain-state", "chain", setUpChain);
    return record.empty() ? 1 : korvane_tools::writeBytes(argv[1], record);
}
