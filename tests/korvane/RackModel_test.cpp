// The rack model: the chain and its queries, the fixed slots, the append
// rule, the sample-rate walk, recompilation.
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace RackModel_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// A component of a given type, fixed or not, that refuses successors when
// asked to; with audio false its unit has no buffer function.
class TypedComponent : public Component {
public:
    // With the defaults a component is neither fixed nor refusing, so a test spells out just the
    // flags it depends on.
    TypedComponent(unsigned long tableID, bool fixed = false, bool refusesSuccessors = false)
        : m_uTableID(tableID), m_bFixed(fixed), m_bRefusesSuccessors(refusesSuccessors)
    {
    }
    unsigned long getComponentsTableID() const override { return m_uTableID; }
    bool isFix() const override { return m_bFixed; }
    // The candidate is ignored: the answer is the same whichever component wants to follow.
    bool acceptsAsNextComponent(const Component*) const override { return !m_bRefusesSuccessors; }

private:
    unsigned long m_uTableID;
    bool m_bFixed;
    bool m_bRefusesSuccessors;
};

struct SilentData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};
struct SilentAU : CompAudioBase<SilentAU, SilentData> {}; // neither buffer nor controller rate

// Has a unit, but one without a buffer function, unlike a plain TypedComponent, which supplies no
// unit of its own.
class SilentComponent : public TypedComponent {
public:
    using TypedComponent::TypedComponent;
    ComponentAudio* createAudio() override { return new SilentAU(); }
};

// The counterpart to SilentComponent: its gain stage unit is one that the searches for a buffer
// function stop at.
class AudioComponent : public TypedComponent {
public:
    using TypedComponent::TypedComponent;
    ComponentAudio* createAudio() override { return new GainStageAU(); }
};

// A rack model without Database: the chain only (it never compiles).
class RackQueries : public ::testing::Test {
protected:
    // A null successor means the end of the chain, so calls made in sequence give the chain in
    // that same order. The component is returned for the test to keep as a handle.
    Component* append(Component* component)
    {
        m_rack.linkBefore(component, nullptr);
        return component;
    }
    // Tests delete a heap component themselves once they have unlinked it; what is still linked
    // they leave to the rack.
    DB::Rack m_rack;
};

TEST_F(RackQueries, AnEmptyChain)
{
    // Never linked, so it stands for a component the rack doesn't know. The lookups answer -1 or
    // null for it.
    TypedComponent outside(13000);
    EXPECT_EQ(m_rack.getComponentList(), nullptr);
    EXPECT_EQ(m_rack.getNumComponents(), 0);
    EXPECT_EQ(m_rack.getNumNonFixComponents(), 0);
    EXPECT_EQ(m_rack.getComponentAt(0, false), nullptr);
    EXPECT_EQ(m_rack.getOrderNumber(&outside), -1);
    EXPECT_EQ(m_rack.getOccurrenceNumber(&outside), -1);
    EXPECT_EQ(m_rack.getOccurrenceNumber(nullptr), -1);
    EXPECT_EQ(m_rack.getPrevComponent(nullptr, false), nullptr);
    EXPECT_EQ(m_rack.findPlaceToAppend(&outside), nullptr);
}

TEST_F(RackQueries, PositionsOccurrencesAndSearches)
{
    // 16 components; type 13000 at 10, 12 and 15; fixed ones at 0 and 1.
    std::vector<Component*> chain;
    for (int i = 0; i < 16; ++i) {
        const bool tremolo = i == 10 || i == 12 || i == 15;
        // The other types are 20000 + i and so differ from each other; 13000 is the one type that
        // repeats, which keeps the occurrence counts below unambiguous.
        chain.push_back(append(new TypedComponent(tremolo ? 13000 : 20000 + i, i < 2)));
    }
    // Shares type 13000 with three linked components, so a lookup that compared types instead of
    // objects would wrongly find it.
    TypedComponent outside(13000);
    EXPECT_EQ(m_rack.getNumComponents(), 16);
    EXPECT_EQ(m_rack.getNumNonFixComponents(), 14);
    EXPECT_EQ(m_rack.getOrderNumber(chain[12]), 12);
    EXPECT_EQ(m_rack.getPositionInRack(chain[12], false), 12);
    // Index 12 less the two fixed components ahead of it gives 10.
    EXPECT_EQ(m_rack.getPositionInRack(chain[12], true), 10);
    EXPECT_EQ(m_rack.getPositionInRack(chain[1], true), 0); // fixed: not counted
    // An outsider gets 0 here, the same as the head of the chain, so this result can't serve as a
    // membership test; getOrderNumber tells the two apart with -1.
    EXPECT_EQ(m_rack.getPositionInRack(&outside, false), 0);
    EXPECT_EQ(m_rack.getOrderNumber(&outside), -1);
    // Of 16 components 14 are not fixed, so their indices run from 0 to 13, and 13 is chain[15].
    EXPECT_EQ(m_rack.getComponentAt(13, true), chain[15]); // the last non-fixed one
    EXPECT_EQ(m_rack.getComponentAt(14, true), nullptr);
    EXPECT_EQ(m_rack.getComponentAt(3, false), chain[3]);
    EXPECT_EQ(m_rack.getComponent(0), chain[0]);
    EXPECT_EQ(m_rack.getComponent(15), chain[15]);
    // Occurrences count from 1: type 13000 stands at 10, 12 and 15, which makes chain[12] the
    // second. findOccurrence uses the same counting, so 3 finds chain[15] and 4 finds nothing.
    EXPECT_EQ(m_rack.getOccurrenceNumber(chain[12]), 2);
    EXPECT_EQ(m_rack.getOccurrenceNumber(&outside), -1);
    EXPECT_EQ(m_rack.findOccurrence(static_cast<DB::ComponentsTable>(13000), 3), chain[15]);
    EXPECT_EQ(m_rack.findOccurrence(static_cast<DB::ComponentsTable>(13000), 4), nullptr);
    // Index 11 holds another type, so the search has to move: "below" goes towards the end and
    // reaches 12, "before" goes towards the head and reaches 10.
    EXPECT_EQ(m_rack.findComponentAtOrBelow(11, static_cast<DB::ComponentsTable>(13000)), chain[12]);
    EXPECT_EQ(m_rack.findComponentAtOrBefore(11, static_cast<DB::ComponentsTable>(13000)), chain[10]);
    EXPECT_EQ(m_rack.findComponentAtOrBelow(16, static_cast<DB::ComponentsTable>(13000)), nullptr);
    EXPECT_TRUE(m_rack.isComponentInRack(chain[7]));
}

TEST_F(RackQueries, NeighboursWithAndWithoutABufferFunction)
{
    Component* first = append(new AudioComponent(13000));
    Component* silent = append(new SilentComponent(59000));
    Component* bare = append(new TypedComponent(57000)); // no audio unit at all
    Component* last = append(new AudioComponent(14000));
    // The component named bare is left out on purpose, so that the walk also meets one without a
    // unit.
    for (Component* c : {first, silent, last})
        c->createComponentParts();
    EXPECT_EQ(m_rack.getNextComponent(first, false), silent);
    // With true the walk passes two unsuitable neighbours in a row, one with a silent unit and one
    // with none.
    EXPECT_EQ(m_rack.getNextComponent(first, true), last);
    EXPECT_EQ(m_rack.getPrevComponent(last, true), first);
    EXPECT_EQ(m_rack.getPrevComponent(bare, false), silent);
    EXPECT_EQ(m_rack.getPrevComponent(first, false), nullptr);
    EXPECT_EQ(m_rack.getNextComponent(last, true), nullptr);
}

TEST_F(RackQueries, AppendingGoesBeforeTheFirstFixedComponentThatRefuses)
{
    Component* in = append(new TypedComponent(2000, true));
    Component* deck2 = append(new TypedComponent(70000, true, true));
    Component* out = append(new TypedComponent(3000, true, true));
    TypedComponent user(13000);
    // The first component is fixed too but accepts successors, so it is passed over; of the two
    // that refuse, the earlier one wins.
    EXPECT_EQ(m_rack.findPlaceToAppend(&user), deck2);
    // Unlinking comes before deleting, since the neighbours would otherwise still point at freed
    // memory.
    m_rack.unlink(deck2);
    delete deck2;
    EXPECT_EQ(m_rack.findPlaceToAppend(&user), out);
    m_rack.unlink(out);
    delete out;
    // Null is also what linkBefore takes for the end of the chain, so the result can be handed
    // straight to it.
    EXPECT_EQ(m_rack.findPlaceToAppend(&user), nullptr); // the end of the chain
    EXPECT_EQ(m_rack.getComponentList(), in);
}

TEST_F(RackQueries, LinkingAndUnlinkingKeepBothEnds)
{
    Component* a = append(new TypedComponent(13000));
    Component* c = append(new TypedComponent(14000));
    Component* b = new TypedComponent(15000);
    // One insertion in the middle and one at the head turn a, c into head, a, b, c.
    m_rack.linkBefore(b, c);
    Component* head = new TypedComponent(16000);
    m_rack.linkBefore(head, a);
    EXPECT_EQ(m_rack.getComponentList(), head);
    EXPECT_EQ(head->getNext(), a);
    EXPECT_EQ(a->getNext(), b);
    EXPECT_EQ(b->getNext(), c);
    m_rack.unlink(c);
    EXPECT_EQ(b->getNext(), nullptr);
    // The removed component's own link is cleared as well, not just those of its former
    // neighbours.
    EXPECT_EQ(c->getPrevItem(), nullptr);
    m_rack.unlink(head);
    EXPECT_EQ(m_rack.getComponentList(), a);
    EXPECT_EQ(a->getPrevItem(), nullptr);
    delete c;
    delete head;
}

TEST_F(RackQueries, FixedSlotsAndIDs)
{
    TypedComponent panel(6000, true);
    EXPECT_EQ(m_rack.getZOVuruzi(false), nullptr);
    m_rack.setFixComponent(DB::Rack::eSlotZOVuruzi, &panel);
    m_rack.setFixComponent(DB::Rack::eSlotStompdesk2, &panel);
    // With true the getter answers null until the components are flagged as present; with false it
    // reads the slot regardless.
    EXPECT_EQ(m_rack.getZOVuruzi(true), nullptr); // the fixed components are not all there yet
    EXPECT_EQ(m_rack.getZOVuruzi(false), &panel);
    EXPECT_EQ(m_rack.getStompdesk2(true), nullptr);
    m_rack.setFixComponentsPresent(true);
    EXPECT_EQ(m_rack.getZOVuruzi(true), &panel);
    EXPECT_EQ(m_rack.getStompdesk2(true), &panel);
    EXPECT_EQ(m_rack.getPlayer(), nullptr);
    // The panel is a local and ends before the fixture's rack does, so both slots are emptied
    // first to leave no dangling pointer.
    m_rack.setFixComponent(DB::Rack::eSlotZOVuruzi, nullptr);
    m_rack.setFixComponent(DB::Rack::eSlotStompdesk2, nullptr);
    // The counter moves in steps of 100 and returns the value after the step, so a new rack's
    // first ID is 100.
    EXPECT_EQ(m_rack.incrementID(), 100);
    EXPECT_EQ(m_rack.incrementID(), 200);
}

TEST(RackModel, TheSampleRateWalkKeepsEveryComponentsState)
{
    TestDatabase db;
    auto* running = new GainStageComponent();
    auto* suspended = new GainStageComponent();
    insertIntoRack(db, running);
    insertIntoRack(db, suspended);
    // One component is suspended and the other gets a distinctive gain before the change, so that
    // a walk which resumed or reset them would show.
    suspended->suspend();
    running->unit()->m_pGain->setValue(0.75f);
    db.rack().setSampleRate(96000.0f, 128);
    EXPECT_FALSE(running->isSuspended());
    EXPECT_TRUE(suspended->isSuspended());
    EXPECT_EQ(running->getAudioDataPointer()->getFadeCounter(), 0u);
    // The data pointer is fetched again after the walk, not kept from before it.
    EXPECT_FLOAT_EQ(static_cast<GainStageAudioData*>(running->getAudioDataPointer())->gain(), 0.75f);
    EXPECT_EQ(db.stompdesk().m_fSampleRate, 96000.0f);
}

TEST(RackModel, StructureChangesCompileUnlessSuppressed)
{
    TestDatabase db;
    auto* gain = new GainStageComponent();
    insertIntoRack(db, gain);
    // Cleared after the insertion, so that finding it set further down can only be due to the
    // structure changes made here.
    db.getSoundDatabase()->setEditBufferModified(false);
    const int changes = db.ui().m_iStructureChanges;
    // The argument is a difference, not a state: each +1 needs its -1, or compiling stays
    // suppressed.
    db.rack().changeRecompilationSuppression(1);
    EXPECT_FALSE(db.rack().canCompile());
    db.rack().onStructureChange(true);
    EXPECT_EQ(db.ui().m_iStructureChanges, changes);
    db.rack().changeRecompilationSuppression(-1);
    db.rack().onStructureChange(false); // no notice to the window
    // Still the old count: lifting the suppression doesn't deliver the notice that was held back.
    EXPECT_EQ(db.ui().m_iStructureChanges, changes);
    EXPECT_TRUE(db.getSoundDatabase()->isEditBufferModified());
    db.rack().onStructureChange(true);
    EXPECT_EQ(db.ui().m_iStructureChanges, changes + 1);
}

TEST(RackModel, TheRacksComponentsGoToTheRegistryWhenItEnds)
{
    struct Counted : GainStageComponent {
        // Counts through a pointer that is null at first, so freed must be set before the object
        // can be destroyed.
        ~Counted() override { ++*freed; }
        int* freed = nullptr;
    };
    // Declared outside the inner block because the destructors write to it while the database is
    // being torn down.
    int freed = 0;
    {
        TestDatabase db;
        for (int i = 0; i < 3; ++i) {
            auto* c = new Counted();
            c->freed = &freed;
            insertIntoRack(db, c);
        }
        auto* presetVolume = new Counted(); // outside the chain between compilations
        presetVolume->freed = &freed;
        db.rack().setFixComponent(DB::Rack::eSlotPresetVolume, presetVolume);
        EXPECT_EQ(freed, 0);
    }
    // Three from the chain and one held by its slot alone; a count above 4 would mean a double
    // deletion.
    EXPECT_EQ(freed, 4);
}

} // namespace

}  // namespace RackModel_test
