// Test support for the product's panels on the built skin: the product's
// engine (real fixed chain) with the skin container's resources, the
// toolkit's and the product's control classes registered, and a panel of a
// component's view opened on its form through the component's own factory.
// The preference store is a temporary one, so a test may set "Stompdesk2".
#pragma once

#include "../ProductEngine.h"
#include "xgl/XglTestSupport.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Panels/TablePanelUI_COMP.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skin_panel_test {

using QZ::VANE::COMP::Component;
using QZ::VANE::COMP::ComponentUI;

struct SkinPanelTest : xgl_test::RegionPool {
    SkinPanelTest()
    {
        QZ::GP::Registry::init("QZ Korvane", "korvane-skin-panels");
        QZ::UIA::s_theResourceMap.clear();
        EXPECT_TRUE(QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        EXPECT_TRUE(resources.init(1, 1));
        db = std::make_unique<korvane_test::ProductDatabase>();
    }
    ~SkinPanelTest() override
    {
        panel.reset();
        db.reset();
        QZ::VANE::GUI::deInitVaneControls();
        resources.deInit();
        QZ::UIA::s_theResourceMap.clear();
        QZ::GP::Registry::deInit();
    }
    // The component's panel of that view from its factory, opened on the
    // view's form; null when the type makes no panel for the view.
    ComponentUI* open(Component* component, Component::eViewMode mode)
    {
        panel.reset();
        component->initViewMode(mode);
        ComponentUI* made = nullptr;
        uint32_t form = 0;
        switch (mode) {
        case Component::eSmall:
            made = component->getSmallUI();
            form = component->getSmallUIID();
            break;
        case Component::eMid:
            made = component->getMidUI();
            form = component->getMidUIID();
            break;
        case Component::eBig:
            made = component->getBigUI();
            form = component->getBigUIID();
            break;
        }
        if (made == nullptr)
            return nullptr;
        panel.reset(made);
        made->setResourceManager(&resources);
        EXPECT_TRUE(made->create(form)) << "form " << form;
        return made;
    }
    // The parameter the control's poller is bound to; null when unbound.
    static QZ::VANE::COMP::ParameterBase* boundParameter(const ComponentUI& ui, unsigned id)
    {
        auto* poller = dynamic_cast<QZ::VANE::GUI::CapsulePoller*>(ui.getControl(id));
        return poller != nullptr ? poller->getParameter() : nullptr;
    }
    // Every row of a table panel: the control exists with its class (knob:
    // VaneSelectorControl, switch: VaneSwitchControl) and is bound to the
    // parameter the row names; lamps are disabled, all else enabled.
    static void expectTableBindings(const QZ::VANE::COMP::TablePanelUI& ui)
    {
        using QZ::VANE::COMP::ePanelControl;
        const QZ::VANE::COMP::tPanelTable& table = ui.getTable();
        for (size_t i = 0; i < table.uNumBindings; ++i) {
            const QZ::VANE::COMP::tPanelBinding& row = table.pBindings[i];
            QZ::XGL::Control* control = ui.getControl(row.uControlID);
            ASSERT_NE(control, nullptr) << "control " << row.uControlID;
            if (row.eKind == ePanelControl::eKnob)
                EXPECT_NE(dynamic_cast<QZ::VANE::GUI::VaneSelectorControl*>(control), nullptr) << row.uControlID;
            else
                EXPECT_NE(dynamic_cast<QZ::VANE::GUI::VaneSwitchControl*>(control), nullptr) << row.uControlID;
            auto* parameter = boundParameter(ui, row.uControlID);
            ASSERT_NE(parameter, nullptr) << "control " << row.uControlID;
            EXPECT_STREQ(parameter->getDisplayName(), row.pParameter);
            EXPECT_EQ(control->isEnabled(), std::string(row.pParameter) != "Lamp") << row.uControlID;
        }
        // The on/off switch is bound besides the rows.
        EXPECT_EQ(ui.getNumPollers(), table.uNumBindings + 1);
    }
    QZ::VANE::DB::Rack& rack() { return *db->getSoundDatabase()->getRack(); }

    QZ::XGL::ResourceManager resources;
    std::unique_ptr<korvane_test::ProductDatabase> db;
    std::unique_ptr<ComponentUI> panel;
};

} // namespace skin_panel_test
