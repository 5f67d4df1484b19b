// korvane-skin render ID OUT.png [CONTAINER]: draws the skin form ID
// offscreen, with the pictures and fonts its screen uses, and writes it as
// a PNG. korvane-skin picture ID OUT.png [CONTAINER] writes the picture ID
// (all its frames) as the picture manager loads it. The container defaults
// to the one in the build's bundle.
#include "gp/src/Common/Region_GP.h"
#include "skin/compiler/SkinFormRender_SKIN.h"
#include "skin/compiler/SkinSource_SKIN.h"
#include "tools/common/PicturePng.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct SkinToolModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

int usage()
{
    std::fprintf(stderr, "usage: korvane-skin render|picture ID OUT.png [CONTAINER.zrc]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int64_t id = 0;
    if ((argc != 4 && argc != 5) || (std::strcmp(argv[1], "render") != 0 && std::strcmp(argv[1], "picture") != 0) ||
        !korvane_skin::parseSkinNumber(argv[2], id) || id < 0)
        return usage();
    const std::string container = argc == 5 ? argv[4] : KORVANE_SKIN_CONTAINER;
    SkinToolModule module;
    if (!QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(container)) {
        std::fprintf(stderr, "korvane-skin: %s: %s\n", container.c_str(),
                     QZ::UIA::s_theResourceMap.getLastContainerError().c_str());
        return 1;
    }
    QZ::GP::Region::init();
    QZ::XGL::registerStandardControls();
    QZ::UIA::Picture picture;
    QZ::XGL::PictureManager pictures;
    pictures.init(0);
    const bool form = std::strcmp(argv[1], "render") == 0;
    const QZ::UIA::Picture* shown = form ? (korvane_skin::renderSkinForm(uint32_t(id), picture) ? &picture : nullptr)
                                         : pictures.allocResource(uint32_t(id), true);
    int result = 0;
    if (!shown) {
        std::fprintf(stderr, "korvane-skin: %s %lld cannot be drawn\n", argv[1], static_cast<long long>(id));
        result = 1;
    } else if (!korvane_tools::writePicturePng(*shown, argv[3])) {
        std::fprintf(stderr, "korvane-skin: cannot write %s\n", argv[3]);
        result = 1;
    }
    pictures.deInit();
    QZ::UIA::s_theResourceMap.clear();
    QZ::GP::Region::deInit();
    return result;
}
