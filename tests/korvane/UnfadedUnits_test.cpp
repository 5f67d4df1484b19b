// The rack's direct call of a unit at full gain: a unit whose inputs are all
// fed (or that reads none) runs without its fade helper; every other unit,
// and every unit that fades or is bypassed, goes through the helper as
// before.
#include "EngineFixture.h"

#include "src/components/Framework/FadeGains_COMP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UnfadedUnits_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// Doubles the first pair and adds the second pair (when it has one) to it;
// counts its runs.
template <int N, bool ReadsInputs>
struct DoublerData : ComponentAudioDataBase<N, 2> {
    static constexpr bool kReadsInputs = ReadsInputs;
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};
template <int N, bool ReadsInputs>
struct DoublerAU : AudioComponentAU<DoublerAU<N, ReadsInputs>, DoublerData<N, ReadsInputs>> {
    static inline int s_iRuns = 0;
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        ++s_iRuns;
        auto* d = static_cast<DoublerData<N, ReadsInputs>*>(data);
        for (int c = 0; c < 2; ++c) {
            // A unit that reads no inputs doubles the host's.
            const float* in = ReadsInputs ? d->m_pInputs[c] : system->m_ppInputs[c] + system->m_iOffset;
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = 2.0f * in[i] + (N > 2 ? d->m_pInputs[2 + c][i] : 0.0f);
        }
        return frames;
    }
};
template <int N, bool ReadsInputs>
struct DoublerComponent : Component {
    unsigned long getComponentsTableID() const override { return 91000 + N + (ReadsInputs ? 0 : 100); }
    ComponentAudio* createAudio() override { return new DoublerAU<N, ReadsInputs>(); }
};
using Doubler = DoublerComponent<2, true>;
using FourInputDoubler = DoublerComponent<4, true>;
using HostDoubler = DoublerComponent<2, false>;

int allRuns()
{
    return DoublerAU<2, true>::s_iRuns + DoublerAU<4, true>::s_iRuns + DoublerAU<2, false>::s_iRuns;
}

// The entry of component in the active buffer list.
const COMP::ComponentCallData* entryOf(AUDIO::Rack& rack, const Component* component)
{
    for (const COMP::ComponentCallData& entry : rack.getActiveCallLists().m_aBufferList) {
        if (entry.getComponent() == component)
            return &entry;
    }
    return nullptr;
}

struct tRackCase {
    const char* name;
    // Builds the rack; returns the doubler under test.
    Component* (*build)(TestDatabase& db);
    bool direct;  // the rack calls the doubler without its helper
    float left;   // the host's output for inputs 0.5 and -0.25
    float right;
};

class UnfadedUnits : public ::testing::TestWithParam<tRackCase> {};

TEST_P(UnfadedUnits, TheRackCallsAUnitDirectlyOnlyWhileEveryInputItReadsIsFed)
{
    const tRackCase& c = GetParam();
    TestDatabase db;
    Component* doubler = c.build(db);
    const COMP::ComponentCallData* entry = entryOf(db.audioRack(), doubler);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getUnfadedFunction() != nullptr, c.direct);

    HostBlock block(128);
    // Past the compile's own fade-in first.
    for (int i = 0; i < 8; ++i)
        block.run(db.audioRack());
    ASSERT_EQ(db.audioRack().getSwapCountdown(), 0);
    const int runs = allRuns();
    for (int frames : {32, 32, 64})
        block.run(db.audioRack(), 0, frames);
    EXPECT_EQ(allRuns() - runs, 3); // one run a piece, on either path
    EXPECT_EQ(block.out(0)[0], c.left);
    EXPECT_EQ(block.out(1)[63], c.right);
}

INSTANTIATE_TEST_SUITE_P(
    Racks, UnfadedUnits,
    ::testing::Values(
        tRackCase{"Fed",
                  [](TestDatabase& db) -> Component* {
                      insertIntoRack(db, new HostInComponent());
                      insertIntoRack(db, new HostOutComponent());
                      Component* d = new Doubler();
                      insertIntoRack(db, d);
                      return d;
                  },
                  true, 1.0f, -0.5f},
        // Nothing feeds the first unit: it reads the helper's silence.
        tRackCase{"FirstUnitReadsSilence",
                  [](TestDatabase& db) -> Component* {
                      insertIntoRack(db, new HostOutComponent());
                      Component* d = new Doubler();
                      insertIntoRack(db, d);
                      return d;
                  },
                  false, 0.0f, 0.0f},
        // Its predecessor went away: the connections restored with its
        // state aim at the old block; the compile clears them, and the
        // entry does not keep the call of the fed unit.
        tRackCase{"FirstAfterItsFeedWasRemoved",
                  [](TestDatabase& db) -> Component* {
                      Component* in = new HostInComponent();
                      insertIntoRack(db, in);
                      insertIntoRack(db, new HostOutComponent());
                      Component* d = new Doubler();
                      insertIntoRack(db, d);
                      removeFromRack(db, in);
                      return d;
                  },
                  false, 0.0f, 0.0f},
        tRackCase{"FirstUnitThatReadsNoInputs",
                  [](TestDatabase& db) -> Component* {
                      insertIntoRack(db, new HostOutComponent());
                      Component* d = new HostDoubler();
                      insertIntoRack(db, d);
                      return d;
                  },
                  true, 1.0f, -0.5f},
        // Inputs beyond the predecessor's outputs read the silence buffer,
        // connected at the compile: fed.
        tRackCase{"FourInputsAfterTwoOutputs",
                  [](TestDatabase& db) -> Component* {
                      insertIntoRack(db, new HostInComponent());
                      insertIntoRack(db, new HostOutComponent());
                      Component* d = new FourInputDoubler();
                      insertIntoRack(db, d);
                      return d;
                  },
                  true, 1.0f, -0.5f}),
    [](const ::testing::TestParamInfo<tRackCase>& info) { return std::string(info.param.name); });

// A fed unit keeps its direct call while it fades and is bypassed, but the
// rack uses it only at full gain: the fade-out mixes, the bypass passes the
// input without running the unit, the fade-in mixes again.
TEST(UnfadedUnitsSwitched, AFedUnitFadesAndIsBypassedThroughItsHelper)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    Component* doubler = new Doubler();
    insertIntoRack(db, doubler);
    ASSERT_NE(entryOf(db.audioRack(), doubler)->getUnfadedFunction(), nullptr);
    ComponentAudioData* live = doubler->getAudioDataPointer();
    const uint32_t fade = COMP::FadeGains::getFadeLength(db.getSampleRate());
    ASSERT_GT(fade, 256u);

    HostBlock block(128);
    // Past the compile's own fade-in first.
    for (int i = 0; i < 8; ++i)
        block.run(db.audioRack());
    ASSERT_EQ(db.audioRack().getSwapCountdown(), 0);
    ASSERT_EQ(block.out(0)[0], 1.0f);
    live->switchOnOff(false, fade);
    block.run(db.audioRack());
    // The first slice starts at full gain and ends below it.
    EXPECT_EQ(block.out(0)[0], 1.0f);
    EXPECT_GT(block.out(0)[127], 0.5f);
    EXPECT_LT(block.out(0)[127], 1.0f);

    // The slice after the fade's last one suspends the unit.
    for (uint32_t done = 128; done <= fade + 128; done += 128)
        block.run(db.audioRack());
    ASSERT_TRUE(doubler->isSuspended());
    int runs = allRuns();
    block.run(db.audioRack());
    EXPECT_EQ(allRuns(), runs); // bypassed: the unit does not run
    EXPECT_EQ(block.out(0)[0], 0.5f);
    EXPECT_EQ(block.out(1)[127], -0.25f);

    live->switchOnOff(true, fade);
    runs = allRuns();
    block.run(db.audioRack());
    EXPECT_EQ(allRuns(), runs + 1);
    EXPECT_EQ(block.out(0)[0], 0.5f);
    EXPECT_GT(block.out(0)[127], 0.5f);
    EXPECT_LT(block.out(0)[127], 1.0f);
}

} // namespace
} // namespace UnfadedUnits_test
