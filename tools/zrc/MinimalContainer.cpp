// korvane-zrc OUT.zrc: writes the minimal resource container of the bundle,
// picture list 1 and font list 1 with no entries (a 32-bit count of 0 each).
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/ResourceContainer_UIA.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-zrc OUT.zrc\n");
        return 2;
    }
    QZ::GP::FileTypeManager::init();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path(), error);
    QZ::GP::FileName name;
    name.setFullFromSystemPath(argv[1]);
    QZ::UIA::ResourceContainer container;
    const uint8_t emptyList[4] = {0, 0, 0, 0};
    const bool ok = container.openWrite(name, false) &&
                    container.addResource(QZ::UIA::fourCC("PM  "), 1, emptyList, sizeof emptyList) &&
                    container.addResource(QZ::UIA::fourCC("FM  "), 1, emptyList, sizeof emptyList) &&
                    container.close();
    if (!ok) {
        std::fprintf(stderr, "korvane-zrc: %s\n", container.getLastError().c_str());
        return 1;
    }
    QZ::GP::FileTypeManager::deInit();
    return 0;
}
