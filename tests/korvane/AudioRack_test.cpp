// Compiling the audio rack: the three lists, the aligned block, plugging out
// and in, the hand-over to the audio thread, splits, failures, the worker.
#include "EngineFixture.h"

#include "src/components/Framework/ControllerRateComponentAU_COMP.h"
#include "src/components/Framework/SplitBaseNumbering_COMP.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace AudioRack_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// A unit with a controller-rate function and no buffer function.
struct TickData : ComponentAudioDataBase<2, 2> {
    // Nothing to register here, so the units built on this data compile without touching the
    // time-info manager. FailingTempoData below overrides the same hook to make a compile fail.
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};
struct TickAU : ControllerRateComponentAU<TickAU, TickData> {
    static void onControlRate(ComponentAudioData*, AudioSystemData*) {}
};
struct TickComponent : Component {
    unsigned long getComponentsTableID() const override { return 59000; }
    ComponentAudio* createAudio() override { return new TickAU(); }
};

// Wants MIDI and nothing else.
struct MidiOnlyAU : CompAudioBase<MidiOnlyAU, TickData> {};
// Creates the same kind of audio unit as IdleComponent below; what differs is the answer of
// wantsMIDI(). The MIDI list therefore depends on the component, not on its unit.
struct MidiOnlyComponent : Component {
    unsigned long getComponentsTableID() const override { return 68000; }
    bool wantsMIDI() const override { return true; }
    ComponentAudio* createAudio() override { return new MidiOnlyAU(); }
};

// Neither list: no slot.
struct IdleComponent : Component {
    unsigned long getComponentsTableID() const override { return 57000; }
    ComponentAudio* createAudio() override { return new MidiOnlyAU(); }
};

// Counts its recompilations and its removal notice.
struct CountingComponent : GainStageComponent {
    // The recompile count lives in the unit because onRecompile() is a hook of the unit, while the
    // removal notice goes to the component and is counted there.
    struct AU : GainStageAU {
        void onRecompile() override { ++m_iRecompiles; }
        int m_iRecompiles = 0;
    };
    ComponentAudio* createAudio() override { return new AU(); }
    void onCompilationRemovalFinished() override { ++m_iRemovals; }
    // The cast holds because createAudio() above makes nothing but this AU.
    int recompiles() const { return static_cast<AU*>(getAudio())->m_iRecompiles; }
    int m_iRemovals = 0;
};

TEST(AudioRackCompile, ThreeListsInRackOrderAndOneAlignedBlock)
{
    TestDatabase db;
    auto* gain = new GainStageComponent();
    auto* tick = new TickComponent();
    auto* midi = new MidiOnlyComponent();
    auto* idle = new IdleComponent();
    auto* out = new HostOutComponent();
    for (Component* c : std::vector<Component*>{gain, tick, idle, midi, out})
        insertIntoRack(db, c);
    AUDIO::Rack& rack = db.audioRack();
    // Taken after the last insertion: a compile fills the other of two records and swaps to it, so
    // a reference taken earlier could name lists that are no longer active.
    const AUDIO::Rack::CallLists& lists = rack.getActiveCallLists();
    // The size checks are ASSERTs because the indexing after them would read past the end of a
    // shorter list.
    ASSERT_EQ(lists.m_aBufferList.size(), 2u);
    EXPECT_EQ(lists.m_aBufferList[0].getComponent(), gain);
    EXPECT_EQ(lists.m_aBufferList[1].getComponent(), out);
    ASSERT_EQ(lists.m_aControllerRateList.size(), 1u);
    EXPECT_EQ(lists.m_aControllerRateList[0].getComponent(), tick);
    ASSERT_EQ(lists.m_aMidiList.size(), 1u);
    EXPECT_EQ(lists.m_aMidiList[0].getComponent(), midi);

    // S counts every component; slots follow one another from a 32-byte
    // boundary 1 to 32 bytes in, for the listed components only.
    int64_t sizes = 0;
    // The idle component is part of the sum although it gets no slot, so the needed size may
    // exceed what the slots take up.
    for (Component* c : std::vector<Component*>{gain, tick, idle, midi, out})
        sizes += c->getAudio()->getComponentAudioDataSize();
    EXPECT_EQ(rack.getNeededMemorySize(), sizes);
    // The 32 extra bytes pay for moving the first slot up to a boundary, which costs 32 bytes at
    // worst.
    EXPECT_EQ(rack.getActiveBlockSize(), sizes + 32);
    const auto address = reinterpret_cast<uintptr_t>(rack.getActiveBlock());
    const int first = lists.m_aBufferList[0].getOffset();
    // With address % 32 == 16 the first slot starts 16 bytes in. With an address already on a
    // boundary the result is 32, not 0, so the offset is never zero.
    EXPECT_EQ(first, static_cast<int>(32 - address % 32));
    EXPECT_EQ((address + static_cast<uintptr_t>(first)) % 32, 0u);
    // One run of slots serves all three lists: tick follows gain although they are in different
    // lists, and midi follows tick directly because idle, inserted between them, leaves no gap.
    EXPECT_EQ(lists.m_aControllerRateList[0].getOffset(), first + gain->getAudio()->getComponentAudioDataSize());
    EXPECT_EQ(lists.m_aMidiList[0].getOffset(),
              lists.m_aControllerRateList[0].getOffset() + tick->getAudio()->getComponentAudioDataSize());
    EXPECT_FALSE(idle->isPluggedIn());
    EXPECT_EQ(idle->getAudioDataPointer(), nullptr);
    // Compared with the block's own address plus the offset, which proves that the component works
    // on its slot and not on its unit's internal copy.
    EXPECT_EQ(midi->getAudioDataPointer(), reinterpret_cast<ComponentAudioData*>(rack.getActiveBlock() +
                                                                                 lists.m_aMidiList[0].getOffset()));
}

TEST(AudioRackCompile, ARackWithoutListedComponentsGetsEmptyListsAndTheWholeBlock)
{
    TestDatabase db;
    auto* idle = new IdleComponent();
    insertIntoRack(db, idle);
    AUDIO::Rack& rack = db.audioRack();
    EXPECT_TRUE(rack.getActiveCallLists().m_aBufferList.empty());
    EXPECT_TRUE(rack.getActiveCallLists().m_aControllerRateList.empty());
    EXPECT_TRUE(rack.getActiveCallLists().m_aMidiList.empty());
    EXPECT_EQ(rack.getActiveBlockSize(), idle->getAudio()->getComponentAudioDataSize() + 32);
}

TEST(AudioRackCompile, AnEmptyRackGets32BytesAndWithoutDatabaseNothingHappens)
{
    TestDatabase db;
    // No insertion has compiled this rack, so the test asks for it. The block is then 0 bytes of
    // data plus the 32 for alignment.
    db.rack().onStructureChange(true);
    EXPECT_EQ(db.audioRack().getActiveBlockSize(), 32);
    AUDIO::Rack alone;
    alone.compile();
    EXPECT_EQ(alone.getActiveBlockSize(), 0);
    EXPECT_EQ(alone.getNeededMemorySize(), 0);
    EXPECT_EQ(alone.getComponentList(), nullptr);
}

TEST(AudioRackCompile, TheSameSizeUsesTheAllocationAgain)
{
    TestDatabase db;
    insertIntoRack(db, new GainStageComponent());
    uint8_t* first = db.audioRack().getActiveBlock();
    db.rack().onStructureChange(true); // the other record
    // The first record keeps its block while the second is filled, so the two addresses must
    // differ.
    EXPECT_NE(db.audioRack().getActiveBlock(), first);
    db.rack().onStructureChange(true); // back to the first: same size, same allocation
    EXPECT_EQ(db.audioRack().getActiveBlock(), first);
}

TEST(AudioRackCompile, StayingComponentsArePluggedInAgainAndLeavingOnesAreTold)
{
    TestDatabase db;
    auto* staying = new CountingComponent();
    auto* leaving = new CountingComponent();
    insertIntoRack(db, staying);
    insertIntoRack(db, leaving);
    // Once for its own insertion and once for that of the other component; the compile after the
    // unlink below makes it three.
    EXPECT_EQ(staying->recompiles(), 2);
    // A value set before the next compile, so that reading it back from the new slot proves that
    // the state moved along.
    staying->unit()->m_pGain->setValue(0.3f);
    bool leftPluggedIn = true;
    {
        // Taken out of the chain: once the rack has swapped, it is told.
        AUDIO::RackBlocker blocker;
        db.audioRack().block(blocker, eRackStructureEdit);
        db.rack().unlink(leaving);
    }
    // Unlinking has compiled nothing yet. This call does, and the leaving component gets its
    // notice here, exactly once.
    db.rack().onStructureChange(true);
    leftPluggedIn = leaving->isPluggedIn();
    EXPECT_FALSE(leftPluggedIn);
    EXPECT_EQ(leaving->m_iRemovals, 1);
    EXPECT_EQ(staying->m_iRemovals, 0);
    EXPECT_EQ(staying->recompiles(), 3);
    EXPECT_TRUE(staying->isPluggedIn());
    // Its state came across through the internal copy.
    EXPECT_FLOAT_EQ(static_cast<GainStageAudioData*>(staying->getAudioDataPointer())->gain(), 0.3f);
    EXPECT_EQ(db.log().take().back(), "refresh automation");
    // No longer in the chain, so the test itself hands the component back to the components
    // database.
    Component* gone = leaving;
    db.getComponentsDatabase()->deleteComponent(gone, false, false);
}

TEST(AudioRackCompile, LiveOrInternalAudioData)
{
    TestDatabase db;
    auto* gain = new GainStageComponent();
    insertIntoRack(db, gain);
    AUDIO::RackBlocker blocker;
    EXPECT_EQ(db.audioRack().getComponentAudioData(gain, blocker), gain->getAudioDataPointer());
    // Plugging out switches the lookup from the slot in the rack's block to the unit's internal
    // copy; the component itself stays in the chain.
    gain->setPluggedOut();
    EXPECT_EQ(db.audioRack().getComponentAudioData(gain, blocker), &gain->unit()->internalCopy());
    gain->setPluggedIn();
}

// A split's A, B and Mix parts by signal-flow mode.
struct SplitPart : TickComponent, COMP::SplitBaseNumbering {
    // Mode 1 is an A part, 3 a B part and 2 a Mix. Depth and index start at -1, which the
    // numbering does not hand out, so a part still at -1 was left alone.
    explicit SplitPart(int mode) : m_iMode(mode) {}
    int getSignalFlowMode() const override { return m_iMode; }
    void setSplitBaseDepth(int depth) override { m_iDepth = depth; }
    void setSplitBaseIndex(int index) override { m_iIndex = index; }
    int m_iMode;
    int m_iDepth = -1;
    int m_iIndex = -1;
};

TEST(AudioRackCompile, SplitsAreNumberedByDepthAndIndex)
{
    TestDatabase db;
    // A1 A2 B2 Mix2 B1 Mix1 A3 B3 Mix3
    std::vector<SplitPart*> parts;
    // An A part goes one level deeper and a Mix comes back up, while the index counts A parts and
    // does not go back. The seventh part follows two Mixes, so it is at depth 1 again but has
    // index 3.
    for (int mode : {1, 1, 3, 2, 3, 2, 1, 3, 2}) {
        parts.push_back(new SplitPart(mode));
        insertIntoRack(db, parts.back());
    }
    EXPECT_EQ(parts[0]->m_iDepth, 1);
    EXPECT_EQ(parts[0]->m_iIndex, 1);
    EXPECT_EQ(parts[1]->m_iDepth, 2);
    EXPECT_EQ(parts[1]->m_iIndex, 2);
    EXPECT_EQ(parts[6]->m_iDepth, 1);
    EXPECT_EQ(parts[6]->m_iIndex, 3);
    EXPECT_EQ(parts[2]->m_iDepth, -1); // B parts are not numbered
}

TEST(AudioRackCompile, WithoutAudioTheCompilingThreadSwapsAtOnce)
{
    TestDatabase db;
    const uint32_t before = db.audioRack().getSelfSwapCount();
    insertIntoRack(db, new GainStageComponent());
    EXPECT_EQ(db.audioRack().getSelfSwapCount(), before + 1);
    EXPECT_FALSE(db.audioRack().isSwapPending());
    // 441 samples are 10 ms at 44.1 kHz. The negative count stands for the fade-in, which has yet
    // to be rendered.
    EXPECT_EQ(db.audioRack().getSwapCountdown(), -441); // the next stretch fades in
}

TEST(AudioRackCompile, WithAudioOnButNobodyRenderingTheCompileSwapsAtOnce)
{
    TestDatabase db;
    db.startAudio(); // nobody renders: no fade-out would ever come
    const uint32_t before = db.audioRack().getSelfSwapCount();
    insertIntoRack(db, new GainStageComponent());
    EXPECT_EQ(db.audioRack().getSelfSwapCount(), before + 1);
    // Zero timeouts tell this case from a compile that waited for the audio thread in vain and
    // then forced the swap.
    EXPECT_EQ(db.audioRack().getSwapTimeoutCount(), 0u);
    EXPECT_NE(db.audioRack().getActiveCallLists().m_aBufferList.size(), 0u);
}

// An audio unit whose data would not fit into a block (its size is a signed
// 32-bit count).
struct HugeAU : GainStageAU {
    // 0x7FFFFFE0 is 2147483616. The 32 bytes for alignment alone bring it to 2147483648, one more
    // than a signed 32-bit count can hold, before the other components are added.
    int getComponentAudioDataSize() const override { return 0x7FFFFFE0; }
};
struct HugeComponent : GainStageComponent {
    ComponentAudio* createAudio() override { return new HugeAU(); }
};

TEST(AudioRackCompile, AnAllocationFailureKeepsThePreviousListsRunning)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    insertIntoRack(db, new GainStageComponent());
    auto* second = new HugeComponent();
    // The exception leaves the new component linked into the chain but without a slot, which is
    // why it is taken out again at the end.
    EXPECT_THROW(insertIntoRack(db, second), std::bad_alloc);
    // The rack still runs the lists it had: in, gain, out.
    AUDIO::Rack& rack = db.audioRack();
    EXPECT_EQ(rack.getActiveCallLists().m_aBufferList.size(), 3u);
    EXPECT_FALSE(second->isPluggedIn());
    EXPECT_FALSE(rack.isSwapPending());
    HostBlock block(1024);
    block.run(rack);
    // Sample 1023 lies well past the 441-sample fade-in, so the constant input must arrive
    // exactly.
    EXPECT_EQ(block.out(0)[1023], 0.5f);
    // Taking it out again compiles normally.
    removeFromRack(db, second);
    EXPECT_EQ(rack.getActiveCallLists().m_aBufferList.size(), 3u);
}

// Registration at the time-info manager fails: the lists still change over
// whole and the error reaches the editor.
struct FailingTempoData : HostInAudioData {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override { throw std::bad_alloc(); }
};
struct FailingTempoAU : AudioComponentAU<FailingTempoAU, FailingTempoData> {
    static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
};
struct FailingTempoComponent : Component {
    unsigned long getComponentsTableID() const override { return 23000; }
    ComponentAudio* createAudio() override { return new FailingTempoAU(); }
};

TEST(AudioRackCompile, AFailureDuringTheHandOverStillLeavesCompleteLists)
{
    TestDatabase db;
    auto* gain = new GainStageComponent();
    insertIntoRack(db, gain);
    auto* failing = new FailingTempoComponent();
    EXPECT_THROW(insertIntoRack(db, failing), std::bad_alloc);
    AUDIO::Rack& rack = db.audioRack();
    EXPECT_FALSE(rack.isSwapPending());
    // Unlike a failed allocation, this error comes after the new lists are built. They take over
    // with both components, the failing one included, instead of leaving the previous lists in
    // charge.
    ASSERT_EQ(rack.getActiveCallLists().m_aBufferList.size(), 2u);
    EXPECT_TRUE(failing->isPluggedIn());
    EXPECT_TRUE(gain->isPluggedIn());
    HostBlock block(256);
    block.run(rack); // nothing dangles
}

} // namespace

}  // namespace AudioRack_test
