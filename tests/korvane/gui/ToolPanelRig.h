// Test support for the tool and foot-controller panels: the product's rack
// with its fixed tools, the built skin, and a panel of a component read
// from its skin form and bound as the component's panel of a view.
#pragma once

#include "../ProductEngine.h"
#include "xgl/ControlTestKit.h"

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Tools/RegisterToolControls_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tool_panel_test {

using QZ::VANE::COMP::Component;
using QZ::VANE::COMP::ComponentUI;

struct SkinModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

struct ToolPanelTest : ::testing::Test {
    ToolPanelTest()
    {
        QZ::GP::Region::init();
        module.create();
        QZ::UIA::s_theResourceMap.clear();
        EXPECT_TRUE(QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        QZ::VANE::GUI::registerToolControls();
        EXPECT_TRUE(resources.init(1, 1));
    }
    ~ToolPanelTest() override
    {
        panel.reset();
        resources.deInit();
        QZ::UIA::s_theResourceMap.clear();
        QZ::VANE::GUI::deInitVaneControls();
        module.destroy();
        QZ::GP::Region::deInit();
    }
    // The panel read from the form and bound as the component's panel of the
    // view, initialised.
    template <class Panel>
    Panel& open(Component* component, uint32_t formID, Component::eViewMode view)
    {
        auto* made = new Panel();
        panel.reset(made);
        made->setResourceManager(&resources);
        if (view == Component::eSmall)
            component->setSmallUI(made);
        else if (view == Component::eBig)
            component->setBigUI(made);
        else
            component->setMidUI(made);
        // Reading the form initialises the panel, which binds its controls.
        EXPECT_TRUE(made->create(formID)) << "form " << formID;
        made->init();
        return *made;
    }
    // The control with the ID as T; null when it is not one.
    template <class T>
    T* control(unsigned id) const
    {
        return dynamic_cast<T*>(panel->getControl(id));
    }
    // The display name of the parameter the control's poller is bound to;
    // "" for none.
    std::string boundTo(unsigned id) const
    {
        auto* poller = dynamic_cast<QZ::VANE::GUI::CapsulePoller*>(panel->getControl(id));
        QZ::VANE::COMP::ParameterBase* parameter = poller != nullptr ? poller->getParameter() : nullptr;
        return parameter != nullptr && parameter->getDisplayName() != nullptr ? parameter->getDisplayName() : "";
    }
    QZ::VANE::DB::Rack& rack() { return *db.getSoundDatabase()->getRack(); }

    SkinModule module;
    korvane_test::ProductDatabase db;
    QZ::XGL::ResourceManager resources;
    std::unique_ptr<ComponentUI> panel;
};

} // namespace tool_panel_test
