// The header of every amplifier, drive pedal, Audio In, Audio Out, Split
// and CrossOver panel on the built skin, in every view: the control IDs of its view switches, delete switch, on/off
// switch and preset controls, and what its right-click menu offers from
// them. An entry of the "View" sub-menu, "delete component" and
// "switch off" are there (enabled) exactly when the panel names a control
// for them; so no panel offers its own view, big panels offer no
// "minimize", and the boosters never offer the expert view.
#include "SkinPanelRig.h"

#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"
#include "src/components/Cat/Cat_COMP.h"
#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/Demon/Demon_COMP.h"
#include "src/components/Distortion/Distortion_COMP.h"
#include "src/components/Fender/Fender_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/GainBooster/GainBooster_COMP.h"
#include "src/components/MeZone/MeZone_COMP.h"
#include "src/components/RadoZev/RadoZev_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "src/components/SansAmp/SansAmp_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitBaseMix_COMP.h"
#include "src/components/TrebleBooster/TrebleBooster_COMP.h"
#include "src/components/Zedavedo/Zedavedo_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

#include <list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>

namespace GearPanelHeaders_test {

using namespace skin_panel_test;
using namespace QZ::VANE::COMP;
using QZ::XGL::PopupMenuControl;

namespace {

// The view names kept to one letter so that each table row fits on one line.
constexpr auto S = Component::eSmall;
constexpr auto M = Component::eMid;
constexpr auto B = Component::eBig;

// One expected panel. Rows are filled by position, so the field order is part of the tables'
// meaning. The row {"Fuzz Ace", ..., M, 187, 31, 5, 1, -1, 3, 9, 51} reads: form 187, preset name
// in control 31, preset menu 5, control 1 to the small view, none to the mid view, 3 to the big
// view, 9 deletes, 51 switches on and off.
struct HeaderRow {
    // Labels the failure messages, and in the expert view test it is also part of the compared
    // result.
    const char* name;
    // Passed to createComponent and used as the key of the inserted map. Rows for components that
    // already exist put 0 here.
    unsigned long type;
    Component::eViewMode view;
    uint32_t form;
    int presetName, presetMenu, toSmall, toMid, toBig, remove, onOff;
};

// The header IDs each panel's form has (-1: none).
const HeaderRow kPedals[] = {
    {"Fuzz Ace", FuzzAce::c_uTableID, S, 56, -1, -1, -1, 3, 3, 9, 37},
    {"Fuzz Ace", FuzzAce::c_uTableID, M, 187, 31, 5, 1, -1, 3, 9, 51},
    {"Fuzz Ace", FuzzAce::c_uTableID, B, 188, 31, 5, -1, 1, -1, 9, 51},
    {"Big Fuzz Psi", BigFuzzPsi::c_uTableID, S, 190, -1, -1, -1, 3, 3, 9, 37},
    {"Big Fuzz Psi", BigFuzzPsi::c_uTableID, M, 189, 45, 9, 1, -1, 3, 53, 49},
    {"Big Fuzz Psi", BigFuzzPsi::c_uTableID, B, 138, 45, 9, -1, 1, -1, 53, 49},
    {"Cat", Cat::c_uTableID, S, 77, -1, -1, -1, 3, 3, 9, 36},
    {"Cat", Cat::c_uTableID, M, 130, 39, 20, 1, -1, 3, 9, 78},
    {"Cat", Cat::c_uTableID, B, 104, 40, 20, -1, 1, -1, 9, 47},
    {"Zedavedo", Zedavedo::c_uTableID, S, 75, -1, -1, -1, 3, -1, 9, 37},
    {"Zedavedo", Zedavedo::c_uTableID, M, 74, 31, 16, 1, -1, 3, 9, 49},
    {"Zedavedo", Zedavedo::c_uTableID, B, 71, 23, 24, -1, 1, -1, 9, 49},
    {"Distortion", Distortion::c_uTableID, S, 85, -1, -1, -1, 3, -1, 9, 37},
    {"Distortion", Distortion::c_uTableID, M, 84, 31, 5, 1, -1, 3, 9, 51},
    {"Distortion", Distortion::c_uTableID, B, 81, 26, 5, -1, 1, -1, 9, 55},
    {"MeZone", MeZone::c_uTableID, S, 317, -1, -1, -1, 3, 3, 9, 37},
    {"MeZone", MeZone::c_uTableID, M, 316, 31, 16, 1, -1, 3, 9, 49},
    {"MeZone", MeZone::c_uTableID, B, 311, 23, 24, -1, 1, -1, 9, 49},
    {"Demon", Demon::c_uTableID, S, 146, -1, -1, -1, 3, 3, 9, 37},
    {"Demon", Demon::c_uTableID, M, 113, 31, 16, 1, -1, 3, 9, 49},
    {"Demon", Demon::c_uTableID, B, 139, 23, 24, -1, 1, -1, 9, 49},
    {"TransAmp", SansAmp::c_uTableID, S, 297, -1, -1, -1, 3, 3, 9, 37},
    {"TransAmp", SansAmp::c_uTableID, M, 239, 31, 16, 1, -1, 3, 9, 49},
    {"TransAmp", SansAmp::c_uTableID, B, 69, 23, 24, -1, 1, -1, 9, 49},
    {"Treble Booster", TrebleBooster::c_uTableID, S, 50, -1, -1, -1, 3, -1, 9, 37},
    {"Treble Booster", TrebleBooster::c_uTableID, M, 49, 23, 21, 1, -1, -1, 9, 47},
    // Its big view is a second mid panel.
    {"Treble Booster", TrebleBooster::c_uTableID, B, 49, 23, 21, 1, -1, -1, 9, 47},
    {"Gain Booster", GainBooster::c_uTableID, S, 406, -1, -1, -1, 3, -1, 9, 37},
    {"Gain Booster", GainBooster::c_uTableID, M, 405, 31, 16, 1, -1, -1, 9, 49},
};

// Where a small row has 3 under both toMid and toBig, as Videdavu's does, one switch stands for
// both views and the menu has to enable "normal" and "expert" alike. With 3 and -1, as for DA Rir,
// only "normal" is enabled.
const HeaderRow kAmps[] = {
    {"Videdavu", Bassman::c_uTableID, S, 399, -1, -1, -1, 3, 3, 9, 36},
    {"Videdavu", Bassman::c_uTableID, M, 398, 40, 39, 42, -1, 31, 32, 33},
    {"Videdavu", Bassman::c_uTableID, B, 393, 40, 39, -1, 42, -1, 32, 33},
    {"DA Rir", AC30::c_uTableID, S, 61, -1, -1, -1, 3, -1, 9, 36},
    {"DA Rir", AC30::c_uTableID, M, 94, 40, 39, 42, -1, 31, 32, 33},
    {"DA Rir", AC30::c_uTableID, B, 95, 40, 39, -1, 42, -1, 32, 33},
    {"Daruz Uvi", Fender::c_uTableID, S, 183, -1, -1, -1, 3, -1, 9, 36},
    {"Daruz Uvi", Fender::c_uTableID, M, 181, 40, 39, 42, -1, 31, 32, 33},
    {"Daruz Uvi", Fender::c_uTableID, B, 182, 40, 39, -1, 42, -1, 32, 33},
    {"Zeruz Amp", Zeruz::c_uTableID, S, 289, -1, -1, -1, 3, 3, 9, 36},
    {"Zeruz Amp", Zeruz::c_uTableID, M, 298, 40, 39, 42, -1, 31, 32, 33},
    {"Zeruz Amp", Zeruz::c_uTableID, B, 290, 40, 39, -1, 42, -1, 32, 33},
    {"Rado Zev", RadoZev::c_uTableID, S, 337, -1, -1, -1, 3, -1, 9, 47},
    {"Rado Zev", RadoZev::c_uTableID, M, 336, 23, 21, 1, -1, -1, 9, 70},
    // Its big view is its small panel.
    {"Rado Zev", RadoZev::c_uTableID, B, 337, -1, -1, -1, 3, -1, 9, 47},
    {"Zedo 800", Zedo800::c_uTableID, S, 359, -1, -1, -1, 3, 3, 9, 36},
    {"Zedo 800", Zedo800::c_uTableID, M, 358, 40, 39, 42, -1, 31, 32, 33},
    {"Zedo 800", Zedo800::c_uTableID, B, 353, 40, 39, -1, 42, -1, 32, 33},
    {"Vezavadez Amp", Rectifier::c_uTableID, S, 80, -1, -1, -1, 3, -1, 9, 36},
    {"Vezavadez Amp", Rectifier::c_uTableID, M, 79, 23, 24, 1, -1, 3, 9, 33},
    {"Vezavadez Amp", Rectifier::c_uTableID, B, 76, 23, 24, -1, 1, -1, 9, 42},
    {"DadiZO", SVT::c_uTableID, S, 352, -1, -1, -1, 3, -1, 9, 36},
    {"DadiZO", SVT::c_uTableID, M, 351, 23, 21, 1, -1, 3, 9, 47},
    {"DadiZO", SVT::c_uTableID, B, 346, 23, 21, -1, 1, -1, 9, 47},
};

// Both tables, pedals first.
const std::span<const HeaderRow> kAllRows[] = {kPedals, kAmps};

// Anything that is neither S nor M reads "big". The words are compared with literal text in the
// expert view test, so a change here has to be made there too.
const char* viewName(Component::eViewMode view) { return view == S ? "small" : view == M ? "mid" : "big"; }

// What the menu offers: the three view entries' enabling, "delete
// component"'s, and whether "switch off" is there.
struct Offer {
    // The order matters: expectPanel fills an Offer by position from toSmall, toMid, toBig, remove
    // and onOff. "normal" therefore stands for the mid view and "expert" for the big one.
    bool minimize, normal, expert, remove, switchOff;
    bool operator==(const Offer&) const = default;
};

// Lets GoogleTest print both sides of a failed comparison in words, with each flag as 0 or 1,
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Offer& o)
{
    return out << "minimize " << o.minimize << ", normal " << o.normal << ", expert " << o.expert << ", delete "
               << o.remove << ", switch off " << o.switchOff;
}

// Finds an entry by its index at each level: {0, 2} is the third entry of the first sub-menu. The
// cast is unchecked and callers use the result at once, so they must have checked the entry counts
// for that path first.
const QZ::XGL::DETAIL::CommonMenuEntry* entry(const PopupMenuControl& menu, const std::list<int>& path)
{
    return static_cast<const QZ::XGL::DETAIL::CommonMenuEntry*>(menu.getMenuEntry(path));
}

// A spot of the panel over its background or a label, where the
// right-click menu opens.
std::optional<QZ::GP::Point> menuSpot(const ComponentUI& ui)
{
    int width = 0, height = 0;
    ui.getTotalSize(width, height);
    // Probes every third pixel from 2 on, row by row from the top. Any free patch of 3 by 3 pixels
    // contains a probed point, so only narrower gaps can be missed. A panel without size skips the
    // loops and ends with no spot.
    for (int y = 2; y < height; y += 3)
        for (int x = 2; x < width; x += 3) {
            const QZ::XGL::Control* over = ui.pointOverControl(QZ::GP::Point(x, y), false);
            if (over == nullptr || dynamic_cast<const QZ::XGL::LabelControl*>(over) != nullptr)
                return QZ::GP::Point(x, y);
        }
    return std::nullopt;
}

// Opens the menu at a free spot and reads it by position. An empty result means that no spot was
// found or that the menu lacks the expected shape, which keeps that case apart from a menu that
// offers nothing.
std::optional<Offer> offerOf(ComponentUI& ui)
{
    const std::optional<QZ::GP::Point> spot = menuSpot(ui);
    PopupMenuControl menu;
    // The order of the tests matters: the spot is checked before it is dereferenced, and the menu
    // is filled before its entries are counted. Three entries under {0} and six under {1} make the
    // paths {0, 0} to {0, 2} and {1, 5} valid below.
    if (!spot || !ui.fillContextMenu(menu, *spot) || menu.getNumEntries({0}) != 3 || menu.getNumEntries({1}) != 6)
        return std::nullopt;
    Offer offer{};
    offer.minimize = entry(menu, {0, 0})->isEnabled();
    offer.normal = entry(menu, {0, 1})->isEnabled();
    offer.expert = entry(menu, {0, 2})->isEnabled();
    // Pins the text, since the entry is found only by its place. It has to be an EXPECT: ASSERT
    // returns without a value and does not compile in a function that returns one.
    EXPECT_EQ(entry(menu, {1, 5})->getText(), "delete component");
    offer.remove = entry(menu, {1, 5})->isEnabled();
    // This entry is recorded by its presence, not by its enabling. The empty path counts the top
    // level, and the count is tested first so that {2} is read only when a third entry exists.
    offer.switchOff = menu.getNumEntries({}) == 3 && entry(menu, {2})->getText() == "switch off";
    return offer;
}

struct GearPanelHeaders : SkinPanelTest {
    ComponentUI* openRow(const HeaderRow& row)
    {
        // Only the first row of a type adds a map entry and so creates a component. The later rows
        // find it there and just open it in another view, so the three Fuzz Ace rows share one
        // component in the rack.
        auto [at, made] = inserted.try_emplace(row.type, nullptr);
        if (made) {
            at->second = db->getComponentsDatabase()->createComponent(int(row.type));
            korvane_test::insertIntoRack(*db, at->second);
        }
        return open(at->second, row.view);
    }
    // Checks one row; the panel stays open.
    ComponentUI* expectRow(const HeaderRow& row) { return expectPanel(openRow(row), row); }
    // Kept apart from expectRow so that a panel whose component was not created from a row's type
    // can be checked the same way. The panel is returned even when its menu fails.
    ComponentUI* expectPanel(ComponentUI* ui, const HeaderRow& row)
    {
        // A missing panel is reported and left at that, so the caller's loop goes on with the
        // remaining rows.
        if (ui == nullptr) {
            ADD_FAILURE() << "no panel";
            return nullptr;
        }
        EXPECT_EQ(ui->getID(), row.form);
        EXPECT_EQ(ui->getPresetNameTextEditID(), row.presetName);
        EXPECT_EQ(ui->getPresetButtonMenuID(), row.presetMenu);
        EXPECT_EQ(ui->getSwitchToSmallViewID(), row.toSmall);
        EXPECT_EQ(ui->getSwitchToMidViewID(), row.toMid);
        EXPECT_EQ(ui->getSwitchToBigViewID(), row.toBig);
        EXPECT_EQ(ui->getDeleteComponentSwitchID(), row.remove);
        EXPECT_EQ(ui->getOnOffSwitchID(), row.onOff);
        // The same for every row, so the tables have no column for it.
        EXPECT_EQ(ui->getOnOffLamp(), -1);
        const std::optional<Offer> offer = offerOf(*ui);
        if (!offer) {
            ADD_FAILURE() << "no right-click menu";
            return ui;
        }
        // The expected offer comes from the table, not from the panel's own answers. Fuzz Ace's
        // mid row, with 1, -1, 3, 9 and 51, gives minimize 1, normal 0, expert 1, delete 1, switch
        // off 1.
        const Offer expected{row.toSmall >= 0, row.toMid >= 0, row.toBig >= 0, row.remove >= 0, row.onOff >= 0};
        EXPECT_EQ(*offer, expected);
        return ui;
    }
    // The component made for each type, by table ID. GoogleTest builds a new fixture for each
    // test, so the map starts empty every time. It holds plain pointers and deletes nothing.
    std::map<unsigned long, Component*> inserted;
};

} // namespace

TEST_F(GearPanelHeaders, EveryPanelHasItsHeaderAndItsMenuOffersExactlyWhatTheHeaderHas)
{
    for (std::span<const HeaderRow> rows : kAllRows) {
        for (const HeaderRow& row : rows) {
            // The checks sit in helpers shared by all rows, so without this trace a failure would
            // not tell which panel and view it belongs to.
            SCOPED_TRACE(testing::Message() << row.name << " " << viewName(row.view));
            expectRow(row);
        }
    }
}

// The pedal panels that do not offer the expert view although it is not
// their own: the small panels of the Zedavedo, the Distortion and both
// boosters, and the boosters' mid panels.
TEST_F(GearPanelHeaders, TheExpertViewIsOfferedByEveryPedalPanelButTheseSix)
{
    // Holds std::string, not const char*, so that the comparison goes by text and not by address.
    std::set<std::pair<std::string, std::string>> withoutExpert;
    for (const HeaderRow& row : kPedals) {
        // Goes by the row's view, not by its form, so the Treble Booster's big row is left out
        // although it shows the mid form 49.
        if (row.view == B)
            continue;
        ComponentUI* ui = openRow(row);
        ASSERT_NE(ui, nullptr) << row.name;
        const std::optional<Offer> offer = offerOf(*ui);
        ASSERT_TRUE(offer.has_value()) << row.name;
        if (!offer->expert)
            withoutExpert.insert({row.name, viewName(row.view)});
    }
    const std::set<std::pair<std::string, std::string>> expected = {
        {"Zedavedo", "small"},       {"Distortion", "small"},   {"Treble Booster", "small"},
        {"Gain Booster", "small"},   {"Treble Booster", "mid"}, {"Gain Booster", "mid"},
    };
    // Equality works both ways: a panel that loses the expert view fails the test, and so does one
    // that gains it.
    EXPECT_EQ(withoutExpert, expected);
}

// Control 3 of a small panel opens the mid view, also where it names the
// big view as well, and its hint reads "Maximize".
TEST_F(GearPanelHeaders, ControlThreeOfEverySmallPanelOpensTheMidView)
{
    for (std::span<const HeaderRow> rows : kAllRows) {
        for (const HeaderRow& row : rows) {
            if (row.view != S)
                continue;
            SCOPED_TRACE(row.name);
            ComponentUI* ui = openRow(row);
            ASSERT_NE(ui, nullptr);
            // Gives null both when there is no control 3 and when it is of another class, so the
            // one check below covers both.
            auto* toMid = dynamic_cast<QZ::VANE::GUI::HintSwitch*>(ui->getControl(3));
            ASSERT_NE(toMid, nullptr);
            EXPECT_EQ(toMid->getHintTextString(), "Maximize");
            // Reports the change to the panel directly, with no mouse event. For Videdavu, whose
            // small panel names 3 for both mid and big, the mid view has to win.
            ui->onControlEvent(3, QZ::XGL::eCtlValueChanged, nullptr);
            EXPECT_EQ(ui->getComponent()->getViewMode(), M);
        }
    }
}

// The fixed ends and the parallel structures: Audio In and Audio Out can
// be neither deleted nor switched off; a Split's or CrossOver's A deletes
// the structure, B has no header control, the Mix switches between its two
// views.
TEST_F(GearPanelHeaders, FixedAndRoutingPanelsOfferWhatTheirHeadersHave)
{
    // Split and CrossOver are both handled through SplitBaseA, which leads to their B and Mix
    // parts.
    auto* split = static_cast<SplitBaseA*>(db->getComponentsDatabase()->createComponent(int(SplitA::kTableID)));
    rack().insertComponent(split, nullptr, true, false, true);
    auto* crossOver = static_cast<SplitBaseA*>(db->getComponentsDatabase()->createComponent(int(CrossOverA::kTableID)));
    rack().insertComponent(crossOver, nullptr, true, false, true);
    // The type is 0 because expectPanel never reads it. A row of -1 throughout, such as Split B's,
    // still needs a menu with its three view entries and six component entries, but with the
    // tested ones disabled and no "switch off".
    const std::pair<Component*, HeaderRow> panels[] = {
        {rack().getAudioIn(), {"Audio In", 0, S, 11, -1, -1, -1, 3, -1, -1, -1}},
        {rack().getAudioIn(), {"Audio In", 0, M, 246, -1, -1, 1, -1, -1, -1, -1}},
        {rack().getAudioOut(), {"Audio Out", 0, S, 14, -1, -1, -1, 1, -1, -1, -1}},
        {rack().getAudioOut(), {"Audio Out", 0, M, 13, -1, -1, 1, -1, -1, -1, -1}},
        {rack().getAudioOut(), {"Audio Out", 0, B, 13, -1, -1, 1, -1, -1, -1, -1}},
        {split, {"Split A", 0, M, 164, -1, -1, -1, -1, -1, 23, -1}},
        {split->getSplitBaseB(), {"Split B", 0, M, 52, -1, -1, -1, -1, -1, -1, -1}},
        {split->getSplitBaseMix(), {"Split Mix", 0, S, 282, -1, -1, -1, 15, -1, -1, -1}},
        {split->getSplitBaseMix(), {"Split Mix", 0, M, 54, -1, -1, 15, -1, -1, -1, -1}},
        {split->getSplitBaseMix(), {"Split Mix", 0, B, 282, -1, -1, -1, 15, -1, -1, -1}},
        {crossOver, {"CrossOver A", 0, M, 338, -1, -1, -1, -1, -1, 23, -1}},
        {crossOver->getSplitBaseB(), {"CrossOver B", 0, M, 339, -1, -1, -1, -1, -1, -1, -1}},
        {crossOver->getSplitBaseMix(), {"CrossOver Mix", 0, S, 340, -1, -1, -1, 15, -1, -1, -1}},
        {crossOver->getSplitBaseMix(), {"CrossOver Mix", 0, M, 281, -1, -1, 15, -1, -1, -1, -1}},
    };
    for (const auto& [component, row] : panels) {
        SCOPED_TRACE(testing::Message() << row.name << " " << viewName(row.view));
        // Bypasses openRow, which would create a component from the type instead of using the one
        // in the rack.
        expectPanel(open(component, row.view), row);
    }
}

}  // namespace GearPanelHeaders_test
