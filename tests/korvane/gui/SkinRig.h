// Test support for panels on the built skin: the skin container's records
// as the module's resources, the toolkit's, the product's and the curve
// controls' classes registered, and a resource manager with the editor's
// lists.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/EQ/RegisterEQControls_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>

namespace skin_test {

struct SkinModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

struct SkinRig {
    SkinRig()
    {
        module.create();
        QZ::UIA::s_theResourceMap.clear();
        EXPECT_TRUE(QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        QZ::VANE::GUI::registerEQControls();
        EXPECT_TRUE(resources.init(1, 1));
    }
    ~SkinRig()
    {
        resources.deInit();
        QZ::UIA::s_theResourceMap.clear();
        QZ::VANE::GUI::deInitVaneControls();
        module.destroy();
    }
    SkinModule module;
    QZ::XGL::ResourceManager resources;
};

} // namespace skin_test
