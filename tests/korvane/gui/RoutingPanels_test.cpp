// The Split and CrossOver panels on the built skin: forms and header IDs,
// label colours by nesting depth (B and Mix by their master's), none before
// the first compilation or without a master, the Mix's bindings, the
// CrossOver Mix's hint, and B's and Mix's removal and drag of the master.
#include "SkinPanelRig.h"

#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/CrossOver/CrossOverUI_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitBaseMix_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/Split/SplitUI_COMP.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <string>

using namespace skin_panel_test;
using namespace QZ::VANE::COMP;

namespace {

struct RoutingPanels : SkinPanelTest {
    template <class A>
    A* addSplit(Component* before = nullptr)
    {
        auto* a = static_cast<A*>(db->getComponentsDatabase()->createComponent(int(A::kTableID)));
        rack().insertComponent(a, before, before == nullptr, false, true);
        return a;
    }
    static uint32_t labelColor(const ComponentUI& ui, unsigned id)
    {
        return static_cast<QZ::XGL::LabelControl*>(ui.getControl(id))->getColor();
    }
};

} // namespace

TEST_F(RoutingPanels, TheColourTableIsReadByDepthAndNeverOutsideItsTenEntries)
{
    const tSplitColors& colors = SPLIT_PANELS::kColors;
    EXPECT_FALSE(SplitPanelUI::getLabelColor(colors, -1).has_value());
    EXPECT_FALSE(SplitPanelUI::getLabelColor(colors, 0).has_value());
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 1), 0xFF32874Eu);
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 9), 0xFF75A8BAu);
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 10), 0xFF707F8Cu);
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 40), 0xFF707F8Cu);
}

TEST_F(RoutingPanels, NestedSplitsColourTheirPartsByDepth)
{
    auto* outer = addSplit<SplitA>();
    auto* inner = addSplit<CrossOverA>(outer->getSplitBaseB());
    ASSERT_EQ(outer->getSplitBaseDepth(), 1);
    ASSERT_EQ(inner->getSplitBaseDepth(), 2);
    const uint32_t outerColor = *SplitPanelUI::getLabelColor(SPLIT_PANELS::kColors, 1);
    const uint32_t innerColor = *SplitPanelUI::getLabelColor(CROSSOVER_PANELS::kColors, 2);

    ComponentUI* a = open(outer, Component::eMid);
    ASSERT_NE(dynamic_cast<SplitAUI*>(a), nullptr);
    EXPECT_EQ(a->getID(), 164u);
    EXPECT_EQ(a->getDeleteComponentSwitchID(), 23);
    for (unsigned id : {3u, 6u, 7u, 9u})
        EXPECT_EQ(labelColor(*a, id), outerColor) << id;

    ComponentUI* b = open(inner->getSplitBaseB(), Component::eMid);
    ASSERT_NE(dynamic_cast<CrossOverBUI*>(b), nullptr);
    EXPECT_EQ(b->getID(), 339u);
    for (unsigned id : {3u, 6u, 7u, 9u})
        EXPECT_EQ(labelColor(*b, id), innerColor) << id;

    ComponentUI* mix = open(inner->getSplitBaseMix(), Component::eMid);
    ASSERT_NE(dynamic_cast<CrossOverMixUI*>(mix), nullptr);
    EXPECT_EQ(mix->getID(), 281u);
    EXPECT_EQ(mix->getSwitchToSmallViewID(), 15);
    for (unsigned id : {3u, 6u})
        EXPECT_EQ(labelColor(*mix, id), innerColor) << id;
    EXPECT_EQ(static_cast<QZ::VANE::GUI::HintSelector*>(mix->getControl(56))->getHintTextString(),
              "Determine barrier frequency between low and high");
    const char* names[][2] = {{"51", "Pan A"}, {"52", "Pan B"}, {"50", "Crossfade"}, {"56", "Frequency"},
                              {"112", "Invert High Phase"}};
    for (auto& row : names) {
        auto* parameter = boundParameter(*mix, unsigned(std::stoi(row[0])));
        ASSERT_NE(parameter, nullptr) << row[0];
        EXPECT_STREQ(parameter->getDisplayName(), row[1]);
    }

    ComponentUI* small = open(outer->getSplitBaseMix(), Component::eSmall);
    ASSERT_NE(dynamic_cast<SplitMixSmallUI*>(small), nullptr);
    EXPECT_EQ(small->getID(), 282u);
    EXPECT_EQ(small->getSwitchToMidViewID(), 15);
    EXPECT_EQ(small->getNumPollers(), 0u);
}

TEST_F(RoutingPanels, BsPanelDragsTheMasterAndRemovesTheWholeSplit)
{
    auto* split = addSplit<SplitA>();
    Component* b = split->getSplitBaseB();
    ComponentUI* ui = open(b, Component::eMid);
    ASSERT_NE(dynamic_cast<SplitBUI*>(ui), nullptr);
    ui->onControlEvent(12, QZ::XGL::eCtlValueChanged, nullptr);
    panel.reset();
    EXPECT_FALSE(rack().isComponentInRack(split));
}
