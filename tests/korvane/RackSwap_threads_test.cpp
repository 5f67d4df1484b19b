// The hand-over between a compiling thread and the audio thread: the swap
// fade around it, and the rack's background worker.
#include "EngineFixture.h"
#include "support/WaitUntil.h"

#include "src/components/Framework/BackgroundWorkComponent_COMP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace RackSwap_threads_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// The swap fade with audio running, counted in frames whatever the host's
// blocks: the fade-out reaches 0 on the frame its countdown runs out and is
// silent after it; the new lists start at 0 and fade in over as many frames.
class SwapFade : public ::testing::Test {
protected:
    // Starts a compile on another thread; returns once it waits for the swap.
    void startCompile()
    {
        m_db.startAudio();
        m_compile = std::thread([this] { m_db.rack().onStructureChange(true); });
        while (!rack().isSwapPending())
            std::this_thread::yield();
    }
    void finishCompile() { m_compile.join(); }
    void SetUp() override
    {
        m_uSetUpSwaps = rack().getSelfSwapCount() + 3;
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        insertIntoRack(m_db, new GainStageComponent());
    }
    AUDIO::Rack& rack() { return m_db.audioRack(); }
    void settle()
    {
        HostBlock block(1024);
        block.run(rack());
    }
    TestDatabase m_db;
    std::thread m_compile;
    uint32_t m_uSetUpSwaps = 0; // the compiles before the test's own
};

TEST_F(SwapFade, With512FrameBlocks)
{
    settle();
    startCompile();
    HostBlock first(512); // the fade is 441 frames at 44.1 kHz
    first.run(rack());
    EXPECT_EQ(first.out(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(first.out(0)[220], 0.5f * 221.0f / 441.0f);
    EXPECT_FLOAT_EQ(first.out(0)[440], 0.5f / 441.0f);
    EXPECT_EQ(first.out(0)[441], 0.0f);
    EXPECT_EQ(first.out(0)[511], 0.0f);
    finishCompile();
    EXPECT_EQ(rack().getSelfSwapCount(), m_uSetUpSwaps); // only the set-up compiles swapped themselves
    HostBlock second(512);
    second.run(rack());
    EXPECT_EQ(second.out(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(second.out(0)[220], 0.5f * 220.0f / 441.0f);
    EXPECT_EQ(second.out(0)[441], 0.5f);
    EXPECT_EQ(second.out(0)[511], 0.5f);
    EXPECT_EQ(rack().getSwapCountdown(), 0);
}

TEST_F(SwapFade, With64FrameStretchesTheFadeOutTakesSeven)
{
    settle();
    startCompile();
    HostBlock block(64);
    float last = 0.5f;
    for (int stretch = 1; stretch <= 7; ++stretch) {
        block.run(rack());
        EXPECT_LE(block.out(0)[0], last + 1e-6f) << stretch;
        last = block.out(0)[63];
        EXPECT_GT(last, stretch < 7 ? 0.0f : -1.0f) << stretch;
    }
    EXPECT_NEAR(last, 0.0f, 1e-6f);
    finishCompile();
    block.run(rack());
    EXPECT_EQ(block.out(0)[0], 0.0f);
}

TEST_F(SwapFade, ACompileDuringAFadeInFadesOutFromTheGainReached)
{
    settle();
    startCompile();
    HostBlock block(441);
    block.run(rack()); // faded out; parked
    finishCompile();
    HostBlock half(220);
    half.run(rack()); // halfway into the fade-in
    const float reached = half.out(0)[219];
    startCompile();
    HostBlock next(64);
    next.run(rack());
    EXPECT_NEAR(next.out(0)[0], reached, 0.5f / 441.0f + 1e-6f); // no jump
    HostBlock rest(256);
    rest.run(rack()); // the rest of the fade-out
    finishCompile();
}

// A tape deck with file work for the background worker.
struct DeckData : HostInAudioData {
    bool m_bPendingOpen = false;
};
struct DeckAU : AudioComponentAU<DeckAU, DeckData> {
    static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
    DeckData& internalCopy() { return m_aInternalCopy; }
};
struct Deck : Component, COMP::BackgroundWorkComponent {
    bool isFix() const override { return true; }
    unsigned long getComponentsTableID() const override { return 69000; }
    ComponentAudio* createAudio() override { return new DeckAU(); }
    bool isBackgroundWorkPending(const ComponentAudioData* data) const override
    {
        const bool pending =
            std::atomic_ref<const bool>(static_cast<const DeckData*>(data)->m_bPendingOpen).load();
        m_iLooks.fetch_add(1);
        return pending;
    }
    void doBackgroundWork() override { m_iWork.fetch_add(1); }
    mutable std::atomic<int> m_iLooks{0};
    std::atomic<int> m_iWork{0};
};

template <class Condition>
bool waitFor(Condition condition)
{
    return test_support::waitUntil(std::chrono::seconds(2), condition,
                                   test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
}

TEST(AudioRackWorker, RunsTheDecksWorkOnlyWhenOneIsPending)
{
    TestDatabase db;
    auto* deck1 = new Deck();
    auto* deck2 = new Deck();
    insertIntoRack(db, deck1);
    insertIntoRack(db, deck2);
    db.rack().setFixComponent(DB::Rack::eSlotTapeDeck1, deck1);
    db.rack().setFixComponent(DB::Rack::eSlotTapeDeck2, deck2);
    db.rack().doBackgroundThreadRun();
    ASSERT_TRUE(waitFor([&] { return deck2->m_iLooks.load() == 1; }));
    EXPECT_EQ(deck1->m_iWork.load(), 0); // it only read the flags
    std::atomic_ref<bool>(static_cast<DeckData*>(deck2->getAudioDataPointer())->m_bPendingOpen).store(true);
    db.rack().doBackgroundThreadRun();
    ASSERT_TRUE(waitFor([&] { return deck2->m_iWork.load() == 1; }));
    EXPECT_EQ(deck1->m_iWork.load(), 1); // both decks, first then second
    db.rack().setFixComponent(DB::Rack::eSlotTapeDeck1, nullptr);
    db.rack().setFixComponent(DB::Rack::eSlotTapeDeck2, nullptr);
}

} // namespace

}  // namespace RackSwap_threads_test
