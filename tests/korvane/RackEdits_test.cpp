// The rack model's edits: undo step names, one compile per outermost edit and
// per undo or redo, IDs, groups that move and go together, and where the
// preset volume and the amp analyser stand while the rack compiles.
#include "ProductRack.h"

#include <gtest/gtest.h>

#include <functional>

namespace RackEdits_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

class RackEdits : public ::testing::Test {
protected:
    // Drops the compiles of the set-up, since reading the counter resets it.
    void SetUp() override { m_db.compiles(); }
    DB::Rack& rack() { return m_db.rack(); }
    Component* find(unsigned long id, int n = 1) { return rack().findOccurrence(static_cast<DB::ComponentsTable>(id), n); }

    FixedRackDatabase m_db;
};

TEST_F(RackEdits, TheFixedComponentsStandInTheirOrder)
{
    EXPECT_EQ(m_db.chain(), kDefaultChain);
    EXPECT_TRUE(rack().areFixComponentsPresent());
    // The preset volume exists as an object but stands outside the chain except during a compile.
    EXPECT_FALSE(rack().isComponentInRack(rack().getPresetVolumeComponent()));
    EXPECT_FALSE(rack().getMetronom()->isComponentVisible());
    EXPECT_EQ(m_db.numUndos(), 0); // nothing of the set-up can be undone
    // Configured in creation order: IDs 100 to 1000.
    EXPECT_EQ(rack().getZOVuruzi(true)->getID(), 100u);
    // Ten fixed components with IDs in steps of 100 give 100 for the first and 1000 for the last.
    EXPECT_EQ(rack().getPresetVolumeComponent()->getID(), 1000u);
    // While compiling, the preset volume and then the amp analyser stand
    // right before tape deck 2.
    rack().preCompile();
    // The last three are the preset volume, the amp analyser and tape deck 2. The list is one
    // longer than the default chain, because only the preset volume is added.
    EXPECT_EQ(m_db.chain(),
              (std::vector<unsigned long>{6000, 63000, 2000, 69000, 4000, 12000, 55000, 66000, 70000, 3000}));
    // Each preCompile() needs this counterpart, which takes the preset volume out again.
    rack().postCompile();
    EXPECT_EQ(m_db.chain(), kDefaultChain);
}

TEST_F(RackEdits, EveryEditIsOneNamedStepWithOneCompile)
{
    GainStageComponent* first = m_db.addGainStage();
    EXPECT_EQ(m_db.undoName(), "insert Gain Stage");
    EXPECT_EQ(m_db.compiles(), 1);
    EXPECT_EQ(first->getID(), 1100u); // after the ten fixed components
    GainStageComponent* second = m_db.addGainStage();
    EXPECT_EQ(second->getID(), 1200u);
    // The second insertion compiled as well; its count must not reach the first case.
    m_db.compiles();

    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // The cases share one rack and run in this order, each starting from what the one before left.
    // From first, second, the move gives second, first; the insertion then puts first back in
    // front and is named a move, because first is already in the rack. Clearing comes last, since
    // it removes the components the others use.
    const Case cases[] = {
        {"move Gain Stage", [&] { rack().moveComponent(second, first); }},
        {"move Gain Stage", [&] { rack().insertComponent(first, second, false, false, true); }},
        {"append Gain Stage",
         [&] {
             rack().appendComponent(m_db.getComponentsDatabase()->createComponent(77000), true, true);
         }},
        {"remove Gain Stage", [&] { rack().removeComponent(second, false); }},
        {"Clear Rack", [&] { rack().clearRack(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned long> before = m_db.chain();
        const int undos = m_db.numUndos();
        c.edit();
        const std::vector<unsigned long> after = m_db.chain();
        EXPECT_EQ(m_db.undoName(), c.name);
        // Exactly one more step, so the inner commands of an edit do not show up as steps of their
        // own.
        EXPECT_EQ(m_db.numUndos(), undos + 1);
        EXPECT_EQ(m_db.compiles(), 1);
        ASSERT_TRUE(m_db.undoStep());
        EXPECT_EQ(m_db.chain(), before);
        EXPECT_EQ(m_db.compiles(), 1);
        // Redoing also leaves the edit in place for the next case.
        ASSERT_TRUE(m_db.redoStep());
        EXPECT_EQ(m_db.chain(), after);
        EXPECT_EQ(m_db.compiles(), 1);
        EXPECT_EQ(rack().getRecompilationSuppression(), 0);
    }
    EXPECT_EQ(m_db.chain(), kDefaultChain); // the fixed components stay
}

TEST_F(RackEdits, InsertingBeforeTapeDeck2AndUndoing)
{
    // Tape deck 2 is fixed, yet it can serve as the target, so the stage ends up between the amp
    // analyser and it.
    GainStageComponent* stage = m_db.addGainStage(rack().getSecondPlayer());
    EXPECT_EQ(rack().getNextComponent(stage, false), rack().getSecondPlayer());
    EXPECT_EQ(rack().getPrevComponent(stage, false), rack().getAmpAnalyser());
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_FALSE(rack().isComponentInRack(stage));
    ASSERT_TRUE(m_db.redoStep());
    // The old pointer is used again after the redo, so the redo must bring back the same object
    // and not a new one.
    EXPECT_EQ(rack().getNextComponent(stage, false), rack().getSecondPlayer());
}

TEST_F(RackEdits, TheCommandLayerNamesItsOwnStepsOutsideAnEdit)
{
    GainStageComponent* stage = m_db.addGainStage();
    // Called directly, with no edit around it, so the step gets the command's general name instead
    // of one with the component's name in it.
    rack().doListMoveBefore(rack().getAmpAnalyser(), stage);
    EXPECT_EQ(m_db.undoName(), "Move Component");
    rack().doListRemove(stage);
    EXPECT_EQ(m_db.undoName(), "Remove Component");
    // The control is told about the removed component, and about this one only.
    EXPECT_EQ(m_db.control().m_aRemovedComponents, std::vector<Component*>{stage});
    rack().doListInsertLast(stage, false);
    EXPECT_EQ(m_db.undoName(), "Insert Component");
    // The end of the list lies behind tape deck 2, unlike the place addGainStage() uses when it
    // gets no target.
    EXPECT_EQ(m_db.chain().back(), GainStageComponent::kTableID);
    rack().doListRemove(stage);
    rack().doComponentDestruction(stage);
    EXPECT_EQ(m_db.undoName(), "Delete Component");
}

TEST_F(RackEdits, SuppressingTwiceAndReleasingOnceCompilesNothing)
{
    // Suppression is counted: it goes to 2, back to 1, and only at 0 does the rack compile. The
    // insertion in between is remembered and leads to one compile.
    rack().suppressRecompilation(true);
    rack().suppressRecompilation(true);
    m_db.addGainStage();
    rack().suppressRecompilation(false);
    EXPECT_EQ(m_db.compiles(), 0);
    rack().suppressRecompilation(false);
    EXPECT_EQ(m_db.compiles(), 1);
}

TEST_F(RackEdits, AnUndoneCreationIsFreedWhenItsStepIsDiscarded)
{
    bool freed = false;
    // The destructor sets the flag, which shows the moment of deletion without touching the object
    // afterwards.
    struct Watched : GainStageComponent {
        bool* m_pFreed = nullptr;
        ~Watched() override { *m_pFreed = true; }
    };
    auto* watched = new Watched();
    watched->m_pFreed = &freed;
    // Made with new and not by createComponent(), so the database has to be announced by hand
    // before the insertion.
    m_db.announceDatabase(watched);
    rack().insertComponent(watched, nullptr, true, false, true);
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_FALSE(freed); // the redo may still need it
    m_db.addGainStage(); // discards the undone step
    // Deletion takes two stages: the worker has to finish with the discarded step before the rack
    // can free the component.
    m_db.undo().waitForWorker();
    m_db.rack().onStructureChange(false); // the next safe point frees it
    EXPECT_TRUE(freed);
}

TEST_F(RackEdits, TheSplitMovesAndGoesAsOneGroup)
{
    GainStageComponent* before = m_db.addGainStage();
    auto* a = static_cast<SplitAStandIn*>(m_db.getComponentsDatabase()->createComponent(SplitAStandIn::kTableID));
    rack().insertComponent(a, nullptr, true, false, true);
    // The target is Mix, so this stage stands inside the parallel path without being one of A's
    // sub-components.
    GainStageComponent* inside = m_db.addGainStage(a->getImplicitSubComponent(1)); // between B and Mix
    GainStageComponent* after = m_db.addGainStage();
    // In chain order: group[1] is B and group[3] is Mix, which the expected orders below rely on.
    const std::vector<Component*> group{a, a->getImplicitSubComponent(0), inside, a->getImplicitSubComponent(1)};
    // Lists only user components, so the orders below are independent of the fixed ones around
    // them.
    auto order = [&] {
        std::vector<Component*> user;
        for (Component* c = rack().getComponentList(); c != nullptr; c = c->getNext())
            if (!c->isFix())
                user.push_back(c);
        return user;
    };
    ASSERT_EQ(order(), (std::vector<Component*>{before, a, group[1], inside, group[3], after}));

    m_db.compiles();
    rack().moveComponent(a, rack().getSecondPlayer());
    // All four move behind after and keep their order; the stage inside goes along although it
    // does not belong to the split.
    EXPECT_EQ(order(), (std::vector<Component*>{before, after, a, group[1], inside, group[3]}));
    EXPECT_EQ(m_db.compiles(), 1);
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_EQ(order(), (std::vector<Component*>{before, a, group[1], inside, group[3], after}));

    // A target inside the group is refused: no edit, no step.
    const int undos = m_db.numUndos();
    // The targets include A itself and the stage inside, not just the split's own parts.
    for (Component* target : group)
        rack().moveComponent(a, target);
    EXPECT_EQ(m_db.numUndos(), undos);
    EXPECT_EQ(order(), (std::vector<Component*>{before, a, group[1], inside, group[3], after}));

    // Removing A takes Mix, then B, then A in one step; undo brings them back.
    m_db.compiles();
    rack().removeComponent(a, false);
    // Unlike in a move, the stage inside stays: only A and its sub-components are removed.
    EXPECT_EQ(order(), (std::vector<Component*>{before, inside, after}));
    EXPECT_EQ(m_db.undoName(), "remove Split A");
    EXPECT_EQ(m_db.compiles(), 1);
    ASSERT_TRUE(m_db.undoStep());
    // The undo also has to put the parts back around the stage that stayed, B before it and Mix
    // after it.
    EXPECT_EQ(order(), (std::vector<Component*>{before, a, group[1], inside, group[3], after}));
}

TEST_F(RackEdits, ThePresetVolumeFollowsTheLastUserComponentWhileCompiling)
{
    GainStageComponent* stage = m_db.addGainStage();
    rack().preCompile();
    EXPECT_EQ(rack().getNextComponent(stage, false), rack().getPresetVolumeComponent());
    // With a user component present the order differs from the empty rack: amp analyser, stage,
    // preset volume.
    EXPECT_EQ(rack().getNextComponent(rack().getAmpAnalyser(), false), stage);
    rack().postCompile();
    EXPECT_FALSE(rack().isComponentInRack(rack().getPresetVolumeComponent()));

    // A loop machine at the tail takes the preset volume before it.
    LoopStationStandIn::s_iNewState = HeadTailStation::eTail;
    Component* station = m_db.getComponentsDatabase()->createComponent(LoopStationStandIn::kTableID);
    // Inserted before tape deck 2, so the station becomes the last user component, behind the
    // stage.
    rack().insertComponent(station, rack().getSecondPlayer(), false, false, true);
    rack().preCompile();
    EXPECT_EQ(rack().getNextComponent(stage, false), rack().getPresetVolumeComponent());
    // While compiling, the order is stage, preset volume, station: the volume does not go behind
    // the last user component when that is a tail station.
    EXPECT_EQ(rack().getNextComponent(rack().getPresetVolumeComponent(), false), station);
    rack().postCompile();
}

} // namespace

}  // namespace RackEdits_test
