// korvane-head-presets TEMPLATES: writes the cabinet head presets the
// amplifiers load ("<amp> INIT") as local-presets files into the head's type
// folder under TEMPLATES (the bundle's shipped template folder), creating
// the folders it needs.
#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/database/ComponentsDatabaseKV_DB.h"
#include "src/database/LocalPresetsDB_DB.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-head-presets TEMPLATES\n");
        return 2;
    }
    using namespace QZ::VANE;
    // The type folder is named as the running plug-in names it: after the
    // registered type's name.
    DB::ComponentsDatabaseKV registry;
    registry.init();
    const std::string type = DB::LocalPresetsDB::generateFailSafeFileName(
        registry.getComponentName(COMP::CabinetHead::kTableID));
    registry.deInit();
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / type;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "korvane-head-presets: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    if (!COMP::CabinetHeadPresets::writeFiles(folder.string())) {
        std::fprintf(stderr, "korvane-head-presets: cannot write the presets into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
