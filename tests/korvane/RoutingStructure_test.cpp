// The parallel paths in the rack model: a new split with its parts, masters
// by nesting, depth and index, drop rules, moving and removing a whole split
// with undo, and re-linking by position when a rack is loaded.
#include "RoutingRack.h"

#include <list>

namespace RoutingStructure_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

using RoutingStructure = RoutingRack;

// Builds racks from split parts and gain stages with the rack's own edit commands, then reads back
// the chain with user() and compares it by pointer, so a replaced component fails as surely as a
// misplaced one. addSplit creates only the A; its B and Mix come in with the same insert and are
// reached through the A. Position in the chain decides which A is the master, and the later tests
// rely on that for nesting, moves, removal and loading. Undo and redo are expected to bring the
// same objects back, not equal copies.
TEST_F(RoutingStructure, ANewSplitIsItsThreePartsWithEmptyPaths)
{
    auto* a = addSplit<SplitA>();
    EXPECT_EQ(m_db.undoName(), "insert Split A");
    const std::vector<Component*> parts = user();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], a);
    EXPECT_EQ(parts[1], a->getSplitBaseB());
    EXPECT_EQ(parts[2], a->getSplitBaseMix());
    EXPECT_EQ(parts[1]->getComponentsTableID(), SplitB::kTableID);
    EXPECT_EQ(parts[2]->getComponentsTableID(), SplitMix::kTableID);
    EXPECT_EQ(a->getSplitBaseB()->getMaster(), a);
    EXPECT_EQ(a->getSplitBaseMix()->getMaster(), a);
    // The same parts on every later request; other indexes have none.
    EXPECT_EQ(a->getImplicitSubComponent(0), parts[1]);
    EXPECT_EQ(a->getImplicitSubComponent(1), parts[2]);
    EXPECT_EQ(a->getImplicitSubComponent(2), nullptr);
    EXPECT_EQ(a->getImplicitSubComponent(-1), nullptr);
    // None of the parts can be switched off.
    for (Component* c : parts) {
        EXPECT_FALSE(c->canBeSuspended());
        EXPECT_EQ(c->getAudio()->findParameterByName("On/Off"), nullptr);
    }

    // One step takes out all three parts, so the insert must be a single command; the redo is
    // compared with the pointers taken before the undo.
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_TRUE(user().empty());
    ASSERT_TRUE(m_db.redoStep());
    EXPECT_EQ(user(), parts);
}

// Masters, depth and index all follow from reading the chain from the top: an A opens a level and
// its Mix closes it. Two splits that are nested and one that stands beside them tell depth and
// index apart.
TEST_F(RoutingStructure, NestedSplitsFindTheirMastersAndAreNumbered)
{
    auto* outer = addSplit<SplitA>();
    EXPECT_EQ(outer->getSplitBaseDepth(), 1);
    // A second split inside path A of the first, a third after both.
    auto* inner = addSplit<CrossOverA>(outer->getSplitBaseB());
    auto* after = addSplit<SplitA>();
    // The inner split went in before the outer B, so all three of its parts lie in the outer path
    // A.
    const std::vector<Component*> chain = {outer,
                                           inner,
                                           inner->getSplitBaseB(),
                                           inner->getSplitBaseMix(),
                                           outer->getSplitBaseB(),
                                           outer->getSplitBaseMix(),
                                           after,
                                           after->getSplitBaseB(),
                                           after->getSplitBaseMix()};
    EXPECT_EQ(user(), chain);

    struct Case {
        SplitBaseA* a;
        int depth;
        int index;
    };
    // Depth counts the splits open at that point, the A itself included, while index numbers the A
    // parts from the top. The third split is therefore back at depth 1, since the first has been
    // closed by its Mix, but has index 3.
    for (const Case& c : {Case{outer, 1, 1}, Case{inner, 2, 2}, Case{after, 1, 3}}) {
        EXPECT_EQ(c.a->getSplitBaseDepth(), c.depth) << c.index;
        EXPECT_EQ(c.a->getSplitBaseIndex(), c.index);
        EXPECT_EQ(c.a->getSplitBaseB()->getMaster(), c.a);
        EXPECT_EQ(c.a->getSplitBaseMix()->getMaster(), c.a);
        // A Mix still belongs to the split it closes, so the search from it gives its own A and
        // not the one around it.
        EXPECT_EQ(SplitBaseA::findUpperMaster(c.a->getSplitBaseMix()), c.a);
    }
    // Inside a path the master is the innermost open A.
    GainStageComponent* inPathB = m_db.addGainStage(outer->getSplitBaseMix());
    EXPECT_EQ(SplitBaseA::findUpperMaster(inPathB), outer);
    // This stage stands between the outer Mix and the third A, where no split is open.
    GainStageComponent* outside = m_db.addGainStage(after);
    EXPECT_EQ(SplitBaseA::findUpperMaster(outside), nullptr);
    EXPECT_EQ(SplitBaseA::findUpperMaster(nullptr), nullptr);

    // Everything the outer split encloses, up to its own Mix.
    std::list<Component*> enclosed;
    outer->buildListOfIncludedModules(enclosed);
    // A half-open range: places 1 to 5 of the chain, from the inner A to the outer Mix, without
    // the outer A itself.
    const std::vector<Component*> expected(chain.begin() + 1, chain.begin() + 6);
    std::vector<Component*> got(enclosed.begin(), enclosed.end());
    // The chain was written down before this stage went into path B, so the stage is taken out
    // before the two are compared.
    got.erase(std::remove(got.begin(), got.end(), inPathB), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(enclosed.back(), outer->getSplitBaseMix());
}

TEST_F(RoutingStructure, DepthAndIndexStayUnsetBeforeTheFirstCompile)
{
    Component* created = create(SplitA::kTableID);
    auto* a = static_cast<SplitA*>(created);
    EXPECT_EQ(a->getSplitBaseDepth(), -1);
    EXPECT_EQ(a->getSplitBaseIndex(), -1);
    // Not in a rack: no master to find, no drop refused.
    EXPECT_EQ(SplitBaseA::findUpperMaster(a), nullptr);
    EXPECT_TRUE(a->canBeDroppedBefore(rack().getAudioOut()));
    // The component never entered a rack, so the test has to hand it back for deletion itself.
    m_db.getComponentsDatabase()->deleteComponent(created, false, false);
}

// Asks canBeDroppedBefore about one fixed layout; the question moves nothing, so every row of the
// table sees the same order.
TEST_F(RoutingStructure, DropRulesKeepEachSplitInOnePiece)
{
    GainStageComponent* above = m_db.addGainStage();
    auto* a = addSplit<SplitA>();
    SplitBaseB* b = a->getSplitBaseB();
    SplitBaseMix* mix = a->getSplitBaseMix();
    // Inserting before B fills path A, and inserting before the Mix fills path B.
    GainStageComponent* pathA = m_db.addGainStage(b);
    GainStageComponent* pathB = m_db.addGainStage(mix);
    GainStageComponent* below = m_db.addGainStage();
    auto* next = addSplit<SplitA>();
    GainStageComponent* last = m_db.addGainStage();
    // above, A, pathA, B, pathB, Mix, below, next A..., last
    rack().moveComponent(next, below); // now: ..., Mix, next, B2, Mix2, below, last
    // The row that drops A before the next split means something only if that split follows the
    // Mix directly, so the test stops here if it doesn't.
    ASSERT_EQ(rack().getNextComponent(mix, false), next);

    struct Case {
        const char* what;
        Component* dragged;
        Component* before;
        bool allowed;
    };
    // A may not land anywhere from itself to its Mix, and B gives the same answers as its A. The
    // Mix has a rule of its own: it may shift downwards or up to just behind its B, but no higher.
    // Put before pathB, it leaves path B empty and pathB below the split; put before B, it would
    // close the split too early.
    const Case cases[] = {
        {"A above itself", a, above, true},
        {"A before itself", a, a, false},
        {"A before its successor", a, pathA, false},
        {"A into its own range", a, b, false},
        {"A before its Mix", a, mix, false},
        {"A before another split directly after its Mix", a, next, true},
        {"A below the split", a, below, true},
        {"A at the bottom", a, last, true},
        {"B follows its master's rule", b, above, true},
        {"B into the range", b, pathB, false},
        {"Mix after its B", mix, pathB, true},
        {"Mix below", mix, last, true},
        {"Mix before its B", mix, b, false},
        {"Mix into path A", mix, pathA, false},
        {"Mix above the split", mix, above, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dragged->canBeDroppedBefore(c.before), c.allowed) << c.what;

    // An ordinary component right after the Mix refuses A: the split
    // already stands there.
    rack().moveComponent(below, next);
    EXPECT_FALSE(a->canBeDroppedBefore(below));

    // Parts without master refuse every drop.
    Component* loneB = addAlone(SplitB::kTableID, above);
    Component* loneMix = addAlone(SplitMix::kTableID, above);
    EXPECT_FALSE(loneB->canBeDroppedBefore(last));
    EXPECT_FALSE(loneMix->canBeDroppedBefore(last));
}

// Moving the A alone must carry its whole range, nested split and stages included, in unchanged
// order and with the masters intact.
TEST_F(RoutingStructure, MovingASplitMovesItWholeAndUndoes)
{
    GainStageComponent* top = m_db.addGainStage();
    auto* outer = addSplit<SplitA>();
    GainStageComponent* pathA = m_db.addGainStage(outer->getSplitBaseB());
    auto* inner = addSplit<CrossOverA>(outer->getSplitBaseMix());
    GainStageComponent* bottom = m_db.addGainStage();
    const std::vector<Component*> before = user();

    // The outer split with its nested one goes above the top stage.
    rack().moveComponent(outer, top);
    EXPECT_EQ(m_db.undoName(), "move Split A");
    // Before the move the chain is top, the outer split's range, bottom. Cutting off both ends
    // leaves just that range, and top and bottom then follow it.
    std::vector<Component*> moved(before.begin() + 1, before.end() - 1);
    moved.push_back(top);
    moved.push_back(bottom);
    EXPECT_EQ(user(), moved);
    EXPECT_EQ(outer->getSplitBaseB()->getMaster(), outer);
    EXPECT_EQ(inner->getSplitBaseMix()->getMaster(), inner);
    EXPECT_EQ(SplitBaseA::findUpperMaster(pathA), outer);

    ASSERT_TRUE(m_db.undoStep());
    EXPECT_EQ(user(), before);
    ASSERT_TRUE(m_db.redoStep());
    EXPECT_EQ(user(), moved);

    // A target inside the split is no edit.
    const int undos = m_db.numUndos();
    rack().moveComponent(outer, pathA);
    EXPECT_EQ(m_db.numUndos(), undos);
    EXPECT_EQ(user(), moved);
}

TEST_F(RoutingStructure, RemovingASplitRemovesItsPartsAndKeepsThePaths)
{
    auto* a = addSplit<SplitA>();
    SplitBaseB* b = a->getSplitBaseB();
    SplitBaseMix* mix = a->getSplitBaseMix();
    GainStageComponent* pathA = m_db.addGainStage(b);
    GainStageComponent* pathB = m_db.addGainStage(mix);
    const std::vector<Component*> before = user();

    rack().removeComponent(a, true);
    EXPECT_EQ(m_db.undoName(), "remove Split A");
    // With the parts gone the two paths become one serial chain, path A's stage ahead of path B's.
    EXPECT_EQ(user(), (std::vector<Component*>{pathA, pathB}));

    ASSERT_TRUE(m_db.undoStep());
    EXPECT_EQ(user(), before);
    // Undo has to put back the very B and Mix the A had before and link them again; new parts of
    // the same type would fail here.
    EXPECT_EQ(a->getSplitBaseB(), b);
    EXPECT_EQ(a->getSplitBaseMix(), mix);
    EXPECT_EQ(mix->getMaster(), a);
    ASSERT_TRUE(m_db.redoStep());
    EXPECT_EQ(user(), (std::vector<Component*>{pathA, pathB}));
}

TEST_F(RoutingStructure, ALoadedRackRelinksEveryPartByPosition)
{
    // The chain to be saved is outer A, inner A, inner B, inner Mix, outer B, stage, outer Mix, at
    // places 0 to 6.
    auto* outer = addSplit<SplitA>();
    addSplit<CrossOverA>(outer->getSplitBaseB());
    m_db.addGainStage(outer->getSplitBaseMix());
    set(outer->getSplitBaseMix(), "Pan B", 0.25f);
    const std::vector<uint8_t> saved = saveToBytes([&](QZ::GP::Stream& s) { rack().save(s); });
    std::vector<unsigned long> types;
    for (Component* c : user())
        types.push_back(c->getComponentsTableID());

    FixedRackDatabase other(routingTypes());
    other.addGainStage(); // a different rack: the load rebuilds it
    loadFromBytes(saved, [&](QZ::GP::Stream& s) { other.rack().load(s); });
    const std::vector<Component*> loaded = userComponents(other.rack());
    // The fixed places read further down need all seven components, so a wrong count ends the test
    // here.
    ASSERT_EQ(loaded.size(), types.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i]->getComponentsTableID(), types[i]) << i;

    auto* loadedOuter = static_cast<SplitBaseA*>(loaded[0]);
    auto* loadedInner = static_cast<SplitBaseA*>(loaded[1]);
    // Read from the top, the B at place 2 and the Mix at 3 belong to the inner A, which is still
    // open there. Those at 4 and 6 are then left for the outer A.
    EXPECT_EQ(loadedOuter->getSplitBaseB(), loaded[4]);
    EXPECT_EQ(loadedOuter->getSplitBaseMix(), loaded[6]);
    EXPECT_EQ(loadedInner->getSplitBaseB(), loaded[2]);
    EXPECT_EQ(loadedInner->getSplitBaseMix(), loaded[3]);
    EXPECT_EQ(loadedOuter->getSplitBaseDepth(), 1);
    EXPECT_EQ(loadedInner->getSplitBaseDepth(), 2);
    float panB = 0.0f;
    loaded[6]->getAudio()->findParameterByName("Pan B")->getValue(panB);
    EXPECT_FLOAT_EQ(panB, 0.25f);

    // Removing a loaded split takes its own parts, never new ones.
    other.rack().removeComponent(loadedOuter, true);
    // Seven components less the outer A, B and Mix leave four. If the removal made new parts
    // instead of using the linked ones, the loaded B and Mix would stay behind.
    EXPECT_EQ(userComponents(other.rack()).size(), 4u); // the inner split and the stage
}

// Position alone decides here too: a B that stands above the first A has no master, either when
// the A is added later or after a load.
TEST_F(RoutingStructure, APartStoredBeforeAnyAStaysWithoutMaster)
{
    const std::vector<uint8_t> saved = [&] {
        Component* b = addAlone(SplitB::kTableID);
        addSplit<SplitA>();
        EXPECT_EQ(static_cast<SplitBaseB*>(b)->getMaster(), nullptr);
        return saveToBytes([&](QZ::GP::Stream& s) { rack().save(s); });
    }();
    FixedRackDatabase other(routingTypes());
    loadFromBytes(saved, [&](QZ::GP::Stream& s) { other.rack().load(s); });
    const std::vector<Component*> loaded = userComponents(other.rack());
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(static_cast<SplitBaseB*>(loaded[0])->getMaster(), nullptr);
    // The A links to the B below it at place 2 and leaves the stray one at place 0 alone.
    EXPECT_EQ(static_cast<SplitBaseA*>(loaded[1])->getSplitBaseB(), loaded[2]);
}

} // namespace

}  // namespace RoutingStructure_test
