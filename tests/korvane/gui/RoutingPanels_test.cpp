// The Split and CrossOver panels on the built skin: forms and header IDs,
// label colours by nesting depth (B and Mix by their master's), drawn as the
// labels' bands, none before the first compilation or without a master,
// the Mix's bindings, the CrossOver Mix's hint, and B's and Mix's removal
// of the whole structure.
#include "SkinPanelRig.h"

#include "tools/common/PanelPicture.h"

#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/CrossOver/CrossOverUI_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitBaseMix_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitUI_COMP.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <memory>
#include <string>
#include <vector>

namespace RoutingPanels_test {

using namespace skin_panel_test;
using namespace QZ::VANE::COMP;

namespace {

// Shared by all the tests here: it places whole structures in the rig's rack and reads label
// colours off an opened panel.
struct RoutingPanels : SkinPanelTest {
    // With no argument the new structure goes in without a neighbour to stand before. Passing an
    // outer structure's B nests it inside the outer one, because it lands between that A and its
    // B. Callers take B and Mix from the returned A instead of creating them.
    template <class A>
    A* addSplit(Component* before = nullptr)
    {
        auto* a = static_cast<A*>(db->getComponentsDatabase()->createComponent(int(A::kTableID)));
        rack().insertComponent(a, before, before == nullptr, false, true);
        return a;
    }
    // The cast is unchecked, so id must name a label that exists on the opened form.
    static uint32_t labelColor(const ComponentUI& ui, unsigned id)
    {
        return static_cast<QZ::XGL::LabelControl*>(ui.getControl(id))->getColor();
    }
};

} // namespace

TEST_F(RoutingPanels, TheColourTableIsReadByDepthAndNeverOutsideItsTenEntries)
{
    const tSplitColors& colors = SPLIT_PANELS::kColors;
    // Depths count from 1. Both 0 and the -1 of an A not yet compiled give an empty optional,
    // which a caller must test before dereferencing.
    EXPECT_FALSE(SplitPanelUI::getLabelColor(colors, -1).has_value());
    EXPECT_FALSE(SplitPanelUI::getLabelColor(colors, 0).has_value());
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 1), 0xFF32874Eu);
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 9), 0xFF75A8BAu);
    // Depth 10 is the last entry, and anything deeper stays on it: 40 reads the same colour as 10.
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 10), 0xFF707F8Cu);
    EXPECT_EQ(*SplitPanelUI::getLabelColor(colors, 40), 0xFF707F8Cu);
}

TEST_F(RoutingPanels, NestedSplitsColourTheirPartsByDepth)
{
    auto* outer = addSplit<SplitA>();
    // Standing before the outer B puts the CrossOver inside the Split, hence depth 2 against the
    // outer's 1.
    auto* inner = addSplit<CrossOverA>(outer->getSplitBaseB());
    ASSERT_EQ(outer->getSplitBaseDepth(), 1);
    ASSERT_EQ(inner->getSplitBaseDepth(), 2);
    const uint32_t outerColor = *SplitPanelUI::getLabelColor(SPLIT_PANELS::kColors, 1);
    const uint32_t innerColor = *SplitPanelUI::getLabelColor(CROSSOVER_PANELS::kColors, 2);

    // Each open() destroys the panel opened before it, so every check on a has to come before b is
    // opened, and likewise for the panels after it.
    ComponentUI* a = open(outer, Component::eMid);
    ASSERT_NE(dynamic_cast<SplitAUI*>(a), nullptr);
    EXPECT_EQ(a->getID(), 164u);
    EXPECT_EQ(a->getDeleteComponentSwitchID(), 23);
    for (unsigned id : {3u, 6u, 7u, 9u})
        EXPECT_EQ(labelColor(*a, id), outerColor) << id;

    // B is coloured by its master's depth, so the inner B must show the depth 2 colour.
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
    // Each row pairs a control ID, kept as text so both columns share one type, with the display
    // name of the parameter it must be bound to.
    const char* names[][2] = {{"51", "Pan A"}, {"52", "Pan B"}, {"50", "Crossfade"}, {"56", "Frequency"},
                              {"112", "Invert High Phase"}};
    for (auto& row : names) {
        auto* parameter = boundParameter(*mix, unsigned(std::stoi(row[0])));
        // Null covers both a control that is no poller and a poller without a parameter; stopping
        // here keeps the next line from dereferencing it.
        ASSERT_NE(parameter, nullptr) << row[0];
        EXPECT_STREQ(parameter->getDisplayName(), row[1]);
    }

    ComponentUI* small = open(outer->getSplitBaseMix(), Component::eSmall);
    ASSERT_NE(dynamic_cast<SplitMixSmallUI*>(small), nullptr);
    EXPECT_EQ(small->getID(), 282u);
    EXPECT_EQ(small->getSwitchToMidViewID(), 15);
    // The small Mix panel binds no parameter at all, unlike the mid one above.
    EXPECT_EQ(small->getNumPollers(), 0u);
}

TEST_F(RoutingPanels, BsPanelDragsTheMasterAndRemovesTheWholeSplit)
{
    auto* split = addSplit<SplitA>();
    Component* b = split->getSplitBaseB();
    ComponentUI* ui = open(b, Component::eMid);
    ASSERT_NE(dynamic_cast<SplitBUI*>(ui), nullptr);
    // The event goes straight to the panel's handler, as if control 12 had changed, so no mouse
    // input or window is needed.
    ui->onControlEvent(12, QZ::XGL::eCtlValueChanged, nullptr);
    panel.reset();
    // The test uses split only as an address to look up; it must not be dereferenced after the
    // removal.
    EXPECT_FALSE(rack().isComponentInRack(split));
}

// Before the first compilation gives an A its depth (-1), and for a B that
// no A encloses, the labels keep the skin's own colour.
TEST_F(RoutingPanels, APartWithoutDepthOrMasterColoursNothing)
{
    // Reference colours: the same form created plainly, with no component behind it, so nothing
    // can recolour its labels.
    auto skinColors = [&](uint32_t formID, const std::vector<unsigned>& labels) {
        QZ::XGL::Form form;
        form.setResourceManager(&resources);
        EXPECT_TRUE(form.create(formID));
        std::vector<uint32_t> colors;
        for (unsigned id : labels)
            colors.push_back(static_cast<QZ::XGL::LabelControl*>(form.getControl(id))->getColor());
        form.removeAllControls();
        return colors;
    };
    // Reads in the order of the given IDs, as skinColors does, so the two vectors compare entry by
    // entry.
    auto panelColors = [&](const ComponentUI& ui, const std::vector<unsigned>& labels) {
        std::vector<uint32_t> colors;
        for (unsigned id : labels)
            colors.push_back(labelColor(ui, id));
        return colors;
    };
    const std::vector<unsigned> labels = {3, 6, 7, 9};

    // Never inserted in the rack, so it keeps depth -1 and the test has to delete it itself.
    auto* unplaced = static_cast<SplitA*>(db->getComponentsDatabase()->createComponent(int(SplitA::kTableID)));
    ASSERT_EQ(unplaced->getSplitBaseDepth(), -1);
    ComponentUI* a = open(unplaced, Component::eMid);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(panelColors(*a, labels), skinColors(164, labels));
    // The panel goes before the component it was made by.
    panel.reset();
    Component* freed = unplaced;
    db->getComponentsDatabase()->deleteComponent(freed, false, false);

    Component* lone = db->getComponentsDatabase()->createComponent(int(SplitB::kTableID));
    ASSERT_EQ(lone->getMasterForImplictComponent(), nullptr);
    ComponentUI* b = open(lone, Component::eMid);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(panelColors(*b, labels), skinColors(52, labels));
    // Its remove control has no structure to remove.
    b->onControlEvent(12, QZ::XGL::eCtlValueChanged, nullptr);
    panel.reset();
    db->getComponentsDatabase()->deleteComponent(lone, false, false);
}

TEST_F(RoutingPanels, TheMixPanelRemovesTheWholeStructure)
{
    for (bool crossOver : {false, true}) {
        // The two branches have unrelated pointer types to the conditional operator; casting one
        // to the shared base lets the other convert.
        SplitBaseA* a = crossOver ? static_cast<SplitBaseA*>(addSplit<CrossOverA>()) : addSplit<SplitA>();
        // B and Mix are fetched now because a cannot be asked for them once the structure is
        // removed.
        Component* b = a->getSplitBaseB();
        Component* mix = a->getSplitBaseMix();
        ComponentUI* ui = open(mix, Component::eMid);
        ASSERT_NE(ui, nullptr);
        // On the Mix panel the remove control is 9, where B's panel uses 12.
        ui->onControlEvent(9, QZ::XGL::eCtlValueChanged, nullptr);
        panel.reset();
        for (Component* part : {static_cast<Component*>(a), b, mix})
            EXPECT_FALSE(rack().isComponentInRack(part)) << crossOver;
    }
}

// The depth's colour is what the labels show: the band behind their text,
// here sampled right of the text, for a Split at depth 1 and a CrossOver
// nested in it at depth 2.
TEST_F(RoutingPanels, TheLabelsShowTheirDepthsColour)
{
    auto* outer = addSplit<SplitA>();
    auto* inner = addSplit<CrossOverA>(outer->getSplitBaseB());
    struct Case {
        Component* part;
        Component::eViewMode view;
        int depth;
    };
    // Covers A, B and Mix at depth 1 and A and Mix at depth 2, with the outer Mix in its small
    // view.
    for (const Case& c : {Case{outer, Component::eMid, 1}, Case{outer->getSplitBaseB(), Component::eMid, 1},
                          Case{outer->getSplitBaseMix(), Component::eSmall, 1}, Case{inner, Component::eMid, 2},
                          Case{inner->getSplitBaseMix(), Component::eMid, 2}}) {
        ComponentUI* ui = open(c.part, c.view);
        ASSERT_NE(ui, nullptr);
        auto drawn = std::make_unique<QZ::UIA::Picture>();
        ASSERT_TRUE(korvane_tools::drawPanel(*ui, *drawn));
        // The CrossOver cases are also measured against the Split's table, so both tables must
        // agree at depth 2.
        const uint32_t expected = *SplitPanelUI::getLabelColor(SPLIT_PANELS::kColors, c.depth);
        for (unsigned id : {3u, 6u}) {
            const QZ::GP::Rect& r = ui->getControl(id)->getPosition();
            // Samples three pixels in from the right edge and two below the top. Alpha is forced
            // to full on the drawn pixel because the table's colours are opaque: 0x0032874E would
            // compare as 0xFF32874E.
            EXPECT_EQ(drawn->getPixel(r.x2 - 3, r.y1 + 2) | 0xFF000000u, expected)
                << "form " << ui->getID() << " label " << id;
        }
    }
}

}  // namespace RoutingPanels_test
