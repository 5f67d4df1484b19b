// The parameter menu and the modulator menu: their entries, their order and
// texts, what their choices do, the amount rows' slider law, and the
// connection switch's drag data and menu.
#include "AssignRig.h"

#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/gui/Assignment/ModulationSubMenu_GUI.h"
#include "src/gui/Assignment/ModulatorControlMenu_GUI.h"
#include "src/gui/Assignment/ModulatorMenuHost_GUI.h"
#include "src/gui/Assignment/RealTimeControlMenu_GUI.h"
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "xgl/src/Detail/CheckboxMenuEntry_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

#include <cmath>

namespace ModulationMenus_test {

using namespace assign_test;
using namespace QZ::VANE::GUI;
using QZ::VANE::COMP::Modulator;
using QZ::XGL::DETAIL::CommonMenuEntry;
using QZ::XGL::DETAIL::MenuEntry;
using Path = QZ::XGL::DETAIL::tMenuIndexPath;

namespace {

// Fixture with two amps in the rack, three modulators and both menus on the same database. Tests
// change connections through modulation(), rebuild a menu with setupMenuEntries(), then read or
// choose entries by index path.
struct Menus : AssignRig {
    Menus()
    {
        second = static_cast<controls_test::ZeruzStandIn*>(
            rig.db.getComponentsDatabase()->createComponent(int(controls_test::ZeruzStandIn::kTableID)));
        rig.db.rack().insertComponent(second, nullptr, true, false, true);
        // Two modulators on the first amp (sort strings "A" and "B"), one on
        // the second, which stands lower in the rack.
        const struct {
            // Two modulators on different amps share the name "Wobble", so the menu has to tell
            // them apart by the amp's number.
            Modulator* m;
            controls_test::ZeruzStandIn* owner;
            const char* name;
            const char* sort;
        } setup[] = {{&upperA, rig.amp, "Wobble", "A"}, {&upperB, rig.amp, "Sweep", "B"}, {&lower, second, "Wobble", "A"}};
        // Owner, name, ID and sort string are set before the modulator is added, so the database
        // sees it complete. upperA and lower both get the ID "MA" and differ by their owner.
        for (const auto& s : setup) {
            s.m->setOwnerComponent(s.owner);
            s.m->setName(s.name);
            s.m->setID(std::string("M") + s.sort);
            s.m->setSortString(s.sort);
            // The qualified name calls ModulationDatabase's own addModulator, not an override of
            // it.
            modulation().QZ::VANE::DB::ModulationDatabase::addModulator(s.m);
        }
        rig.db.announceDatabase(modulation());
        menu.setDatabase(&rig.db);
        targets.setDatabase(&rig.db);
    }
    ~Menus() override
    {
        // The database was given the addresses of members of this fixture, which are gone before
        // the base class is destroyed, so they are withdrawn here. A test that removes one itself
        // must put it back.
        for (Modulator* m : {&upperA, &upperB, &lower})
            modulation().QZ::VANE::DB::ModulationDatabase::removeModulator(m);
    }
    QZ::VANE::DB::ModulationDatabase& modulation() { return *rig.db.getRealTimeControlDB()->getModulationDB(); }
    // Anything that is not a CommonMenuEntry reads as "-", which is how a separator appears in the
    // expected lists.
    std::string text(QZ::XGL::PopupMenuControl& m, const Path& path)
    {
        auto* entry = dynamic_cast<CommonMenuEntry*>(m.getMenuEntry(path));
        return entry ? entry->getText() : "-";
    }
    // Reads the texts one level below the path: {} gives the top level, and {4} reads {4, 0}, {4,
    // 1} and so on.
    std::vector<std::string> texts(QZ::XGL::PopupMenuControl& m, const Path& path)
    {
        std::vector<std::string> out;
        for (int i = 0; i < m.getNumEntries(path); ++i) {
            Path p(path);
            p.push_back(i);
            out.push_back(text(m, p));
        }
        return out;
    }
    // The cast is unchecked, so the path must lead to an amount row, not to "Other..." or a plain
    // entry.
    float amountAt(QZ::XGL::PopupMenuControl& m, const Path& path)
    {
        return static_cast<ModulationSubMenu::ModMenuEntry*>(m.getMenuEntry(path))->getAmount();
    }
    // Returns the name as a copy made while the buffer is locked, or an empty string when there is
    // nothing to undo.
    std::string lastUndoName()
    {
        QZ::PM::UndoBuffer& undo = rig.undo();
        undo.lockCriticalSection();
        std::string name = undo.canUndo() ? undo.getCurrentUndoName() : "";
        undo.unlockCriticalSection();
        return name;
    }

    controls_test::ZeruzStandIn* second = nullptr;
    // Declared ahead of the menus, so they are destroyed after them.
    Modulator upperA, upperB, lower;
    RealTimeControlMenu menu;
    ModulatorControlMenu targets;
};

} // namespace

TEST_F(Menus, TheParameterMenuOffersRemoteAndModifiersByTheParametersFlags)
{
    // Without flags the menu is empty. kNoModulation wins over kModulatable: with both set, the
    // Modifiers part and its separator are gone.
    const struct {
        uint32_t flags;
        std::vector<std::string> top;
    } table[] = {
        {0, {}},
        {ParameterBase::kAutomatable, {"Remote", "  Learn", "  Clear"}},
        {ParameterBase::kAutomatable | ParameterBase::kModulatable,
         {"Remote", "  Learn", "  Clear", "-", "Modifiers", "  Clear All"}},
        {ParameterBase::kAutomatable | ParameterBase::kModulatable | ParameterBase::kNoModulation,
         {"Remote", "  Learn", "  Clear"}},
    };
    const uint32_t saved = rig.bass()->getFlags();
    for (const auto& c : table) {
        // The same menu is rebuilt for each case, and the last expects three entries after six, so
        // setupMenuEntries() must drop the old ones.
        rig.bass()->setFlags(c.flags);
        menu.setCurrentParameter(rig.bass());
        menu.setupMenuEntries();
        EXPECT_EQ(texts(menu, {}), c.top) << c.flags;
    }
    // The other tests reach Modifiers at index 4, which needs the parameter's usual flags.
    rig.bass()->setFlags(saved);
}

TEST_F(Menus, ModifiersListConnectedOnesFirstThenOthersInRackOrder)
{
    // At the top level Remote is 0, Learn 1, Clear 2, the separator 3, Modifiers 4 and Clear All
    // 5; the paths below count on this.
    menu.setCurrentParameter(rig.bass());
    menu.setupMenuEntries();
    // None connected: all directly, lower in the rack first, larger sort
    // string first; the second amp's modulator carries its number.
    EXPECT_EQ(texts(menu, {4}), (std::vector<std::string>{"Wobble 2", "Sweep", "Wobble"}));
    modulation().setModulationConnection(&upperA, rig.bass(), 0.25f);
    // Entries are built from the connections at the time of the call, so the menu is set up again
    // after the change.
    menu.setupMenuEntries();
    // Once a modulator is connected it stands directly under Modifiers, and the unconnected ones
    // move into "Other..." at {4, 1}, keeping their order.
    EXPECT_EQ(texts(menu, {4}), (std::vector<std::string>{"Wobble", "Other..."}));
    EXPECT_FLOAT_EQ(amountAt(menu, {4, 0}), 0.25f);
    EXPECT_EQ(texts(menu, {4, 1}), (std::vector<std::string>{"Wobble 2", "Sweep"}));
    // A row without a connection shows an amount of 0.
    EXPECT_FLOAT_EQ(amountAt(menu, {4, 1, 0}), 0.0f);
}

// The amp analyser's trigger drives the modifiers' automatic restarts; it is
// no modulation source a parameter could be connected to.
TEST_F(Menus, TheAmpAnalysersTriggerIsNoModifierChoice)
{
    QZ::VANE::COMP::Component* analyser = rig.db.rack().getAmpAnalyser();
    // Stopping here is harmless because the trigger has not been added yet.
    ASSERT_NE(analyser, nullptr);
    Modulator trigger;
    trigger.setOwnerComponent(analyser);
    trigger.setName("Input Trigger");
    trigger.setID("IT");
    trigger.setSortString("Z");
    modulation().QZ::VANE::DB::ModulationDatabase::addModulator(&trigger);
    menu.setCurrentParameter(rig.bass());
    menu.setupMenuEntries();
    EXPECT_EQ(texts(menu, {4}), (std::vector<std::string>{"Wobble 2", "Sweep", "Wobble"}));
    // The trigger is a local variable, so the database must let go of it before the test returns.
    // The check above is not fatal, so this line is reached even when it fails.
    modulation().QZ::VANE::DB::ModulationDatabase::removeModulator(&trigger);
}

TEST_F(Menus, RemoteChoicesAssignLearnAndClear)
{
    // Two pedals, so that choosing the second shows that the entry's index picks the pedal.
    layer().addPedal();
    layer().addPedal();
    menu.setCurrentParameter(rig.bass());
    menu.setupMenuEntries();
    ASSERT_EQ(menu.getNumEntries({0}), 2);
    menu.onMenuEntrySelection({0, 1});
    EXPECT_EQ(remote().getRemoteControlForTarget(rig.bass()), layer().getPedalAbstraction(1));
    // The check marks are set when the entries are built, so the menu is rebuilt before they are
    // read.
    menu.setupMenuEntries();
    EXPECT_TRUE(static_cast<QZ::XGL::DETAIL::CheckboxMenuEntry*>(menu.getMenuEntry({0, 1}))->isChecked());
    EXPECT_FALSE(static_cast<QZ::XGL::DETAIL::CheckboxMenuEntry*>(menu.getMenuEntry({0, 0}))->isChecked());
    menu.onMenuEntrySelection({0, 1}); // chosen again: assigned again, not toggled off
    EXPECT_EQ(remote().getRemoteControlForTarget(rig.bass()), layer().getPedalAbstraction(1));
    menu.onMenuEntrySelection({2});
    EXPECT_EQ(lastUndoName(), "Remove Remote Control");
    EXPECT_NE(remote().getRemoteControlForTarget(rig.bass()), layer().getPedalAbstraction(1));
    menu.onMenuEntrySelection({1});
    EXPECT_EQ(remote().getRemoteControlLearner(), rig.bass());
    // Learn left the parameter registered as the learner; this ends the learning before the
    // fixture goes.
    remote().setRemoteControlLearner(nullptr);
}

TEST_F(Menus, ClearAllRemovesEveryConnectionInOneStep)
{
    modulation().setModulationConnection(&upperA, rig.bass(), 0.5f);
    // The second connection has a negative amount and comes from the other amp, so clearing must
    // depend on neither sign nor owner.
    modulation().setModulationConnection(&lower, rig.bass(), -0.5f);
    menu.setCurrentParameter(rig.bass());
    menu.setupMenuEntries();
    menu.onMenuEntrySelection({5});
    float amount = 0;
    EXPECT_FALSE(modulation().findConnection(&upperA, rig.bass(), amount));
    EXPECT_FALSE(modulation().findConnection(&lower, rig.bass(), amount));
    // The undo name speaks of the target as a whole, unlike "Remove Modulation Connection", which
    // a single row leaves.
    EXPECT_EQ(lastUndoName(), "Remove Connections to Modulation Target");
}

TEST_F(Menus, TheModulatorMenuListsItsTargetsOrSaysThereAreNone)
{
    targets.setCurrentModulator(&upperB);
    targets.setupMenuEntries();
    ASSERT_EQ(targets.getNumEntries({}), 1);
    EXPECT_EQ(text(targets, {0}), "No targets assigned");
    EXPECT_EQ(targets.getMenuEntryType({0}), MenuEntry::eMenuEntryCommon);
    targets.onMenuEntrySelection({0}); // cannot be chosen: nothing happens
    modulation().setModulationConnection(&upperB, rig.treble(), 0.5f);
    modulation().setModulationConnection(&upperB, rig.bass(), -0.25f);
    targets.setupMenuEntries();
    // Sorted before comparing, so the test fixes which rows there are but not their order.
    std::vector<std::string> rows = texts(targets, {});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Zeruz Amp: Bass", "Zeruz Amp: Treble"}));
}

TEST_F(Menus, TheSliderLawIsTheSignedSquareRoot)
{
    // The slider is the root of the amount with its sign kept, and back again it is s * |s|: -0.25
    // gives -0.5, and -0.5 * 0.5 gives -0.25. Half the slider's travel thus covers the first
    // quarter of the amount, which makes small amounts easier to set.
    const struct {
        float amount;
        float slider;
    } table[] = {{0.25f, 0.5f}, {-0.25f, -0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (const auto& c : table) {
        EXPECT_FLOAT_EQ(ModulationSubMenu::amountToSlider(c.amount), c.slider) << c.amount;
        EXPECT_FLOAT_EQ(ModulationSubMenu::sliderToAmount(c.slider), c.amount) << c.slider;
    }
    // Percentages are linear and don't pass through the root: -25 is simply -25 / 100.
    EXPECT_FLOAT_EQ(ModulationSubMenu::percentToAmount(-25.0f), -0.25f);
}

TEST_F(Menus, AmountRowsWriteTheMatrixAndAStaleRowDoesNothing)
{
    modulation().setModulationConnection(&upperA, rig.bass(), 0.5f);
    menu.setCurrentParameter(rig.bass());
    menu.setupMenuEntries();
    ModulationSubMenu level(menu, {4}, 0);
    // Row 0 is the connected upperA and row 1 is "Other...", since one connection exists when the
    // menu is built.
    ASSERT_TRUE(level.applyAmount(0, -0.25f));
    float amount = 0;
    ASSERT_TRUE(modulation().findConnection(&upperA, rig.bass(), amount));
    EXPECT_FLOAT_EQ(amount, -0.25f);
    EXPECT_EQ(lastUndoName(), "Set Modulation Connection");
    // An amount of 0 removes the connection instead of storing a zero, and still counts as
    // applied. The menu isn't rebuilt, so row 0 remains usable.
    EXPECT_TRUE(level.applyAmount(0, 0.0f));
    EXPECT_FALSE(modulation().findConnection(&upperA, rig.bass(), amount));
    EXPECT_EQ(lastUndoName(), "Remove Modulation Connection");
    EXPECT_FALSE(level.isCellEditable(1, 0)); // "Other..." opens no editor
    EXPECT_TRUE(level.isCellEditable(0, 0));
    // The modulator leaves: the row names it by ID and finds nothing.
    modulation().QZ::VANE::DB::ModulationDatabase::removeModulator(&upperA);
    // Once its modulator is gone, the row reports failure; lower, which has the same ID but
    // another owner, is not taken for it.
    EXPECT_FALSE(level.applyAmount(0, 0.5f));
    // Put back because the fixture's destructor removes all three.
    modulation().QZ::VANE::DB::ModulationDatabase::addModulator(&upperA);
}

namespace {
// Records where a drag would begin instead of starting one, so a press can be tested without a
// real drag and drop.
struct SwitchProbe : DragDropConnectionSwitch {
    void startDrag(int32_t x, int32_t y) override { drags.push_back({x, y}); }
    std::vector<Point> drags;
};
} // namespace

TEST_F(Menus, TheConnectionSwitchDragsItsModulatorAndNeverToggles)
{
    DragDropConnectionSwitch::staticInit();
    SwitchProbe probe;
    probe.setModulator(&lower);
    EXPECT_TRUE(click(probe, 3, 4, kPress));
    ASSERT_EQ(probe.drags.size(), 1u);
    // The press started a drag, and the switch's value stayed at 0.
    EXPECT_EQ(probe.getValue(), 0u);
    // Over itself the switch accepts the drag, so a drop there does nothing.
    QZ::UIA::DragDropRequestEventData over;
    over.format = DragDropConnectionSwitch::getModulationConnectionDNDHandle();
    EXPECT_TRUE(probe.sendEvent(QZ::UIA::eEvtDragOver, &over));
    EXPECT_EQ(over.target, &probe);
    QZ::UIA::DragDropGetDataEventData get;
    // The request carries the format in and brings the data back, here a ConnectionData that
    // points to the switch's modulator.
    get.format = over.format;
    EXPECT_TRUE(probe.sendEvent(QZ::UIA::eEvtDragGetData, &get));
    ASSERT_NE(get.data, nullptr);
    EXPECT_EQ(static_cast<DragDropConnectionSwitch::ConnectionData*>(get.data)->m_pModulator, &lower);
    QZ::UIA::DragDropRequestEventData other;
    other.format = 0;
    // Preset to the switch, so the null below shows that an unknown format clears the target.
    other.target = &probe;
    probe.sendEvent(QZ::UIA::eEvtDragOver, &other);
    EXPECT_EQ(other.target, nullptr);
}

}  // namespace ModulationMenus_test
