// The effect panels' tables against the built skin and the components: every
// form is there with every control a table names, of the class that binds it,
// and every binding names a parameter of its component.
#include "../ProductEngine.h"
#include "SkinRig.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/EffectPanelTables_COMP.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <gtest/gtest.h>

#include <string>

namespace EffectPanelTables_test {

using namespace QZ;
using namespace QZ::VANE::COMP;

namespace {

struct PanelTables : ::testing::Test {
    // Members are built in the order they are declared, so the rig has to come before the
    // reference that is bound to its resource manager.
    skin_test::SkinRig skin;
    XGL::ResourceManager& resources = skin.resources;
    korvane_test::ProductDatabase db;
};

uint32_t formOf(Component* c, int view)
{
    // 0 is small and 1 is mid, and any other number falls through to big. The test relies on the
    // views array having the same order.
    return view == 0 ? c->getSmallUIID() : view == 1 ? c->getMidUIID() : c->getBigUIID();
}

} // namespace

TEST_F(PanelTables, EveryTableMatchesItsFormAndItsComponent)
{
    // The loop below would pass quietly over a short or empty list, so the number of effects is
    // fixed here first.
    ASSERT_EQ(effectPanelTypes().size(), 28u);
    for (const EffectPanelType& type : effectPanelTypes()) {
        Component* component = db.getComponentsDatabase()->createComponent(int(type.tableID));
        ASSERT_NE(component, nullptr) << type.name;
        // The effects all go into the same rack in turn and stay there while the later ones are
        // checked.
        korvane_test::insertIntoRack(db, component);
        EXPECT_EQ(component->getComponentName(), type.name);
        for (int view = 0; view < 3; ++view) {
            const PanelTable& table = type.views[size_t(view)];
            const std::string where = std::string(type.name) + " view " + std::to_string(view);
            if (table.formID == 0)
                continue; // the component answers with another view's panel
            EXPECT_EQ(formOf(component, view), table.formID) << where;
            // A new form for each view, so controls of an earlier panel cannot satisfy a lookup
            // here.
            XGL::Form form;
            // The manager must be set before create, which needs it to find the form by its ID.
            form.setResourceManager(&resources);
            ASSERT_TRUE(form.create(table.formID)) << where;
            // The header controls.
            for (int32_t id : {table.presetNameEdit, table.presetMenu, table.toSmall, table.toMid, table.toBig, table.deleteSwitch,
                               table.onOffSwitch, table.onOffLamp})
                if (id >= 0) {
                    // A negative ID marks a header control this view lacks; it is skipped before
                    // the cast to unsigned.
                    EXPECT_NE(form.getControl(uint32_t(id)), nullptr) << where << " control " << id;
                }
            // Each view has to show the on/off state in at least one way, through a switch or a
            // lamp.
            EXPECT_TRUE(table.onOffSwitch >= 0 || table.onOffLamp >= 0) << where;
            if (view == 0) {
                EXPECT_TRUE(table.bindings.empty()) << where;
            }
            for (const PanelBinding& b : table.bindings) {
                XGL::Control* control = form.getControl(uint32_t(b.controlID));
                // Ends the test here, because the casts below would also give null for a missing
                // control and report it as a wrong class.
                ASSERT_NE(control, nullptr) << where << " control " << b.controlID;
                // A switch binding needs a switch control, and any other kind of binding is
                // expected on a selector control.
                const bool rightClass = b.kind == ePanelControl::eSwitch
                                            ? dynamic_cast<VANE::GUI::VaneSwitchControl*>(control) != nullptr
                                            : dynamic_cast<VANE::GUI::VaneSelectorControl*>(control) != nullptr;
                EXPECT_TRUE(rightClass) << where << " " << b.parameter;
                // Parameters are bound by name, so a misspelt entry would compile and show up only
                // in a lookup like this one.
                EXPECT_NE(component->getAudio()->findParameterByName(b.parameter), nullptr)
                    << where << " " << b.parameter;
            }
        }
    }
}

}  // namespace EffectPanelTables_test
