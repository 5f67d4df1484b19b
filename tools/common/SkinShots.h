// What every tool that draws the skin's forms offscreen starts with: a
// module whose resources are the skin container's, the output folder, the
// region pool, and the toolkit's and the product's control classes.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace korvane_tools {

struct SkinShotModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// False, after saying why on stderr, when the container cannot be read.
inline bool startSkinShots(const char* tool, const char* container, const std::filesystem::path& out)
{
    if (!QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(container)) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, container, QZ::UIA::s_theResourceMap.getLastContainerError().c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    QZ::GP::Region::init();
    QZ::XGL::registerStandardControls();
    QZ::VANE::GUI::registerVaneControls();
    return true;
}

} // namespace korvane_tools
