// Test support for the component box: the product's engine with its real
// registry, the built skin, and the component box's frame form (41) made
// from it with the product's classes, holding the tabs, the box and the
// info pane. The preference store runs in a domain of the test's own.
#pragma once

#include "../ProductEngine.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/ComponentBox/ComponentBoxForm_GUI.h"
#include "src/gui/ComponentBox/ComponentBoxInfo_GUI.h"
#include "src/gui/ComponentBox/ComponentBoxReiter_GUI.h"
#include "src/gui/ComponentBox/ComponentBox_GUI.h"
#include "src/gui/ComponentBox/ComponentIcon_GUI.h"
#include "src/gui/ComponentBox/RegisterComponentBoxClasses_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Forms/StackedForm_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace compbox_test {

using namespace QZ;
using QZ::GP::Point;
using QZ::VANE::GUI::ComponentBox;
using QZ::VANE::GUI::ComponentBoxForm;
using QZ::VANE::GUI::ComponentBoxInfo;
using QZ::VANE::GUI::ComponentBoxReiter;
using QZ::VANE::GUI::ComponentIcon;

struct SkinModule : UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// The built bundle: the skin container lies in its Resources folder.
inline std::filesystem::path bundleFolder()
{
    return std::filesystem::path(KORVANE_SKIN_CONTAINER).parent_path().parent_path();
}

// A folder as the program names it ("Root:tmp:x:").
inline std::string programFolder(const std::filesystem::path& folder)
{
    GP::FileName name;
    name.setFullFromSystemPath(folder.string() + "/");
    return name.getFull();
}

struct SkinSession {
    SkinSession()
    {
        GP::Region::init();
        module.create();
        UIA::s_theResourceMap.clear();
        EXPECT_TRUE(UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        XGL::registerStandardControls();
        VANE::GUI::registerVaneControls();
        VANE::GUI::registerComponentBoxClasses();
        EXPECT_TRUE(resources.init(1, 1));
    }
    ~SkinSession()
    {
        resources.deInit();
        UIA::s_theResourceMap.clear();
        module.destroy();
        GP::Region::deInit();
    }
    SkinModule module;
    XGL::ResourceManager resources;
};

struct ComponentBoxRig : ::testing::Test {
    ComponentBoxRig()
    {
        if (!GP::Registry::isInitialised())
            GP::Registry::init("QZ Korvane", "korvane-compbox-tests");
        GP::Registry::removeAll(GP::Registry::eSetApplication);
        GP::Registry::removeAll(GP::Registry::eSetShared);
        // The info texts of the built bundle.
        GP::Registry::set(VANE::DB::Database::kInstallDirKey, programFolder(bundleFolder()), GP::Registry::eSetShared);
        frame.setResourceManager(&skin.resources);
        EXPECT_TRUE(frame.create(41));
        frame.setDatabase(&db);
    }
    ~ComponentBoxRig() override
    {
        GP::Registry::removeAll(GP::Registry::eSetApplication);
        GP::Registry::removeAll(GP::Registry::eSetShared);
    }

    ComponentBox& box() { return *frame.getComponentBox(); }
    ComponentBoxInfo& info() { return *frame.getInfo(); }
    ComponentBoxReiter& tabs() { return *frame.getReiter(); }
    VANE::DB::Rack& rack() { return *db.getSoundDatabase()->getRack(); }
    VANE::DB::UIDatabaseKV& ui() { return *dynamic_cast<VANE::DB::UIDatabaseKV*>(db.getUIDatabase()); }
    PM::UndoBuffer& undo() { return *db.getUndoBuffer(); }
    // The form ID of the info page shown.
    uint32_t shownPage() { return info().getStackedForm()->getSelectedForm()->getID(); }
    // The centre of a type's icon, in the box's view coordinates.
    Point centreOf(int tableID)
    {
        const GP::Rect& r = box().getIcon(tableID)->getPosition();
        return Point((r.x1 + r.x2) / 2 + box().getOrigin().x, (r.y1 + r.y2) / 2);
    }
    int look(int tableID) { return box().getIcon(tableID)->getLook(); }
    int countInRack(unsigned long tableID)
    {
        int n = 0;
        for (VANE::COMP::Component* c = rack().getComponentList(); c != nullptr; c = c->getNext())
            n += c->getComponentsTableID() == tableID ? 1 : 0;
        return n;
    }
    bool undoStep()
    {
        undo().lockCriticalSection();
        const bool done = undo().undoCommand();
        undo().unlockCriticalSection();
        return done;
    }

    korvane_test::ProductDatabase db;
    SkinSession skin;
    ComponentBoxForm frame;
};

} // namespace compbox_test
