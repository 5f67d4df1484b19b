// korvane-gear-state OUT.ttl KIND
//
// Builds a rack in process (the product's Database and registry) for one of
// the host tests of the gear panels and writes the plug-in's state for it
// to OUT.ttl: an LV2 preset whose settings chunk is the plug-in's settings
// record, base64 in Turtle, as korvane-uihost's --state reads it. KIND:
//   nested-splits  a Split whose path A holds a CrossOver.
#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/SplitBase/SplitBaseA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "tools/tool-states/SettingsRecord.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0u) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0u);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

bool setUp(DB::Database& db, const std::string& kind)
{
    if (kind != "nested-splits")
        return false;
    DB::Rack& rack = *db.getSoundDatabase()->getRack();
    auto* split = dynamic_cast<COMP::SplitBaseA*>(db.getComponentsDatabase()->createComponent(int(COMP::SplitA::kTableID)));
    auto* crossOver =
        dynamic_cast<COMP::SplitBaseA*>(db.getComponentsDatabase()->createComponent(int(COMP::CrossOverA::kTableID)));
    if (split == nullptr || crossOver == nullptr)
        return false;
    rack.insertComponent(split, nullptr, true, false, true);
    rack.insertComponent(crossOver, split->getSplitBaseB(), false, false, true);
    return crossOver->getSplitBaseDepth() == 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-gear-state OUT.ttl nested-splits\n");
        return 2;
    }
    const std::vector<uint8_t> record = korvane_tools::settingsRecordOfSetUp(
        "korvane-gear-state", argv[2], [&](DB::Database& db) { return setUp(db, argv[2]); });
    if (record.empty())
        return 1;
    std::ofstream out(argv[1]);
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n"
           "<urn:quazar:korvane2:state>\n\ta pset:Preset ;\n"
           "\tlv2:appliesTo <urn:quazar:korvane2:qzSS> ;\n\tstate:state [\n"
           "\t\t<urn:quazar:korvane2:settings-chunk> \"\"\""
        << base64(record) << "\"\"\"^^xsd:base64Binary\n\t] .\n";
    return out ? 0 : 1;
}
