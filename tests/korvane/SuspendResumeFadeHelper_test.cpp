// The on/off cross-fade: gains per slice from the fade state, and the faded
// buffer function around a unit's doBuffer.
#include "ComponentHarness.h"

#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace SuspendResumeFadeHelper_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// A unit whose wet signal is a constant 1, so the faded output shows the
// gains directly: output = g x 1 + h x input.
struct OneAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    int m_iCalls = 0;
    bool m_bSawNullInput = false;
};

struct OneAU {
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<OneAudioData*>(data);
        ++d->m_iCalls;
        for (int c = 0; c < 2; ++c) {
            if (d->m_pInputs[c] == nullptr)
                d->m_bSawNullInput = true;
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = 1.0f + 0.0f * (d->m_pInputs[c] ? d->m_pInputs[c][i] : 0.0f);
        }
        return 7;
    }
};

using Faded = SuspendResumeFadeHelper<OneAudioData, OneAU>;

class DoFaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 128; ++i) {
            m_in0[i] = -0.5f;
            m_in1[i] = 0.25f;
        }
        m_data.m_pInputs[0] = m_in0;
        m_data.m_pInputs[1] = m_in1;
    }
    OneAudioData m_data;
    AudioSystemData m_system;
    float m_in0[128];
    float m_in1[128];
};

TEST_F(DoFaded, RunningCallsTheUnitOnly)
{
    EXPECT_EQ(Faded::doFaded(&m_data, &m_system, 64, 1.0f, 1.0f), 7);
    EXPECT_EQ(m_data.m_pOutputs[0][63], 1.0f);
    EXPECT_EQ(m_data.m_pOutputs[1][0], 1.0f);
}

TEST_F(DoFaded, BypassCopiesTheInputAndDoesNotRunTheUnit)
{
    EXPECT_EQ(Faded::doFaded(&m_data, &m_system, 128, 0.0f, 0.0f), 0);
    EXPECT_EQ(m_data.m_iCalls, 0);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(m_data.m_pOutputs[0][i], -0.5f);
        ASSERT_EQ(m_data.m_pOutputs[1][i], 0.25f);
    }
}

TEST_F(DoFaded, ConstantHalfGainMixesWetAndDryEqually)
{
    Faded::doFaded(&m_data, &m_system, 16, 0.5f, 0.5f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(m_data.m_pOutputs[0][i], 0.5f - 0.25f);
        EXPECT_FLOAT_EQ(m_data.m_pOutputs[1][i], 0.5f + 0.125f);
    }
}

TEST_F(DoFaded, SingleFrameUsesTheStartGain)
{
    Faded::doFaded(&m_data, &m_system, 1, 0.3f, 0.9f);
    EXPECT_FLOAT_EQ(m_data.m_pOutputs[0][0], 0.3f * 1.0f + (1.0f - 0.3f) * -0.5f);
}

TEST_F(DoFaded, RampsRunFromStartToEndGainAccumulatedInSinglePrecision)
{
    const float start = 0.25f;
    const float end = 0.75f;
    Faded::doFaded(&m_data, &m_system, 5, start, end);
    float g = start;
    float h = 1.0f - start;
    const float gStep = (end - start) / 4.0f;
    const float hStep = ((1.0f - end) - (1.0f - start)) / 4.0f;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_data.m_pOutputs[0][i], g * 1.0f + h * -0.5f) << i;
        g += gStep;
        h += hStep;
    }
    EXPECT_FLOAT_EQ(m_data.m_pOutputs[1][4], 0.75f + 0.25f * 0.25f);
}

// A ramp that starts or ends at full gain is a ramp, not the running
// unit alone: the frame at 0.5 gets half of the dry input.
TEST_F(DoFaded, ARampFromOrToFullGainFades)
{
    for (const auto& [start, end, halfFrame] : {std::tuple{1.0f, 0.5f, 4}, std::tuple{0.5f, 1.0f, 0}}) {
        std::fill_n(m_data.m_pOutputs[0], 5, 9.0f);
        Faded::doFaded(&m_data, &m_system, 5, start, end);
        EXPECT_EQ(m_data.m_pOutputs[0][halfFrame], 0.5f * 1.0f + 0.5f * -0.5f) << start << " " << end;
        EXPECT_EQ(m_data.m_pOutputs[0][4 - halfFrame], 1.0f) << start << " " << end;
    }
}

TEST_F(DoFaded, MissingInputRunsTheUnitUnfadedOnSilence)
{
    m_data.m_pInputs[1] = nullptr;
    EXPECT_EQ(Faded::doFaded(&m_data, &m_system, 32, 0.0f, 0.0f), 7);
    EXPECT_EQ(m_data.m_iCalls, 1);
    EXPECT_FALSE(m_data.m_bSawNullInput);
    EXPECT_EQ(m_data.m_pOutputs[0][31], 1.0f); // unfaded, not bypassed
    EXPECT_EQ(m_data.m_pInputs[1], nullptr);   // the data keeps its state
}

// A unit that takes its signal elsewhere and says so: the helper gives it
// what it gives a unit that reads its inputs, for every feed and gain, and
// leaves its connections as they were.
struct HostReadingData : OneAudioData {
    static constexpr bool kReadsInputs = false;
};

TEST_F(DoFaded, AUnitThatReadsNoInputsRunsAsOneThatDoes)
{
    using HostReading = SuspendResumeFadeHelper<HostReadingData, OneAU>;
    struct tFeed {
        bool first;
        bool second;
    };
    struct tGains {
        float start;
        float end;
    };
    for (const tFeed feed : {tFeed{true, true}, tFeed{false, false}, tFeed{true, false}, tFeed{false, true}}) {
        for (const tGains gains : {tGains{1.0f, 1.0f}, tGains{0.5f, 0.5f}, tGains{0.0f, 0.0f}, tGains{0.25f, 0.75f}}) {
            OneAudioData reads;
            HostReadingData ignores;
            for (OneAudioData* d : {&reads, static_cast<OneAudioData*>(&ignores)}) {
                d->m_pInputs[0] = feed.first ? m_in0 : nullptr;
                d->m_pInputs[1] = feed.second ? m_in1 : nullptr;
                for (int c = 0; c < 2; ++c)
                    std::fill_n(d->m_pOutputs[c], 128, 9.0f);
            }
            const int expected = Faded::doFaded(&reads, &m_system, 24, gains.start, gains.end);
            const int result = HostReading::doFaded(&ignores, &m_system, 24, gains.start, gains.end);
            const std::string where = std::to_string(feed.first) + std::to_string(feed.second) + " " +
                                      std::to_string(gains.start) + ".." + std::to_string(gains.end);
            EXPECT_EQ(result, expected) << where;
            EXPECT_EQ(ignores.m_iCalls, reads.m_iCalls) << where;
            EXPECT_EQ(ignores.m_pInputs[0], reads.m_pInputs[0]) << where;
            EXPECT_EQ(ignores.m_pInputs[1], reads.m_pInputs[1]) << where;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    ASSERT_EQ(ignores.m_pOutputs[c][i], reads.m_pOutputs[c][i]) << where << " " << c << " " << i;
        }
    }
}

// Layouts beyond two in and two out: the unit writes 1 to every output and
// notes whether it met a null input.
template <int N, int M>
struct LayoutData : ComponentAudioDataBase<N, M> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    bool m_bSawNullInput = false;
};

template <int N, int M>
struct LayoutAU {
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<LayoutData<N, M>*>(data);
        for (int c = 0; c < N; ++c)
            d->m_bSawNullInput = d->m_bSawNullInput || d->m_pInputs[c] == nullptr;
        for (int c = 0; c < M; ++c)
            std::fill_n(d->m_pOutputs[c], frames, 1.0f);
        return 0;
    }
};

TEST(DoFadedLayouts, FourInputsWithTwoFedSeeSilenceAndFadeTheFirstPair)
{
    LayoutData<4, 2> data;
    std::vector<float> in(128, -0.5f);
    data.m_pInputs[0] = in.data();
    data.m_pInputs[1] = in.data();
    AudioSystemData system;
    SuspendResumeFadeHelper<LayoutData<4, 2>, LayoutAU<4, 2>>::doFaded(&data, &system, 16, 0.5f, 0.5f);
    EXPECT_FALSE(data.m_bSawNullInput);
    EXPECT_FLOAT_EQ(data.m_pOutputs[0][0], 0.5f * 1.0f + 0.5f * -0.5f); // faded, not run unfaded
    EXPECT_EQ(data.m_pInputs[2], nullptr); // the data keeps its connections
    // Nothing fed at all: the unit runs unfaded on silence everywhere.
    LayoutData<4, 2> unfed;
    SuspendResumeFadeHelper<LayoutData<4, 2>, LayoutAU<4, 2>>::doFaded(&unfed, &system, 16, 0.0f, 0.0f);
    EXPECT_FALSE(unfed.m_bSawNullInput);
    EXPECT_EQ(unfed.m_pOutputs[1][15], 1.0f);
}

TEST(DoFadedLayouts, ABypassedFourOutputComponentWritesOutputsZeroAndOneOnly)
{
    LayoutData<2, 4> data;
    std::vector<float> in(128, 0.25f);
    data.m_pInputs[0] = in.data();
    data.m_pInputs[1] = in.data();
    for (int c = 2; c < 4; ++c)
        std::fill_n(data.m_pOutputs[c], 128, 9.0f); // what doBuffer wrote before the bypass
    AudioSystemData system;
    SuspendResumeFadeHelper<LayoutData<2, 4>, LayoutAU<2, 4>>::doFaded(&data, &system, 64, 0.0f, 0.0f);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(data.m_pOutputs[0][i], 0.25f);
        ASSERT_EQ(data.m_pOutputs[1][i], 0.25f);
        ASSERT_EQ(data.m_pOutputs[2][i], 9.0f);
        ASSERT_EQ(data.m_pOutputs[3][i], 9.0f);
    }
}

TEST_F(DoFaded, FramesBeyondOneControlPeriodAreLimitedToTheBuffers)
{
    EXPECT_EQ(Faded::doFaded(&m_data, &m_system, 0, 1.0f, 1.0f), 0);
    EXPECT_EQ(m_data.m_iCalls, 0);
    Faded::doFaded(&m_data, &m_system, 4096, 0.0f, 0.0f); // ASan would report an overrun
    EXPECT_EQ(m_data.m_pOutputs[0][127], -0.5f);
}

// --- Gains per slice ---

// One gain stage whose data the audio thread would process: plugged in,
// working on its internal copy.
class FadeGainRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_gain = new GainStageComponent();
        configureComponent(m_gain, m_db, true);
        m_gain->setPluggedIn();
        m_data = &m_gain->unit()->internalCopy();
        m_onOff = m_gain->getAudio()->findParameterByName("On/Off");
    }
    void TearDown() override { delete m_gain; }

    void slice(int frames)
    {
        FadeGains::compute(m_gain, m_data, m_db.getSampleRate(), frames, m_start, m_end);
    }

    FakeDatabase m_db;
    GainStageComponent* m_gain = nullptr;
    ComponentAudioData* m_data = nullptr;
    ParameterBase* m_onOff = nullptr;
    float m_start = -1.0f;
    float m_end = -1.0f;
};

TEST_F(FadeGainRules, FadeLengthFollowsTheSampleRate)
{
    EXPECT_EQ(FadeGains::getFadeLength(44100.0f), 4410u);
    EXPECT_EQ(FadeGains::getFadeLength(48000.0f), 4800u);
    EXPECT_EQ(FadeGains::getFadeLength(96000.0f), 9600u);
    EXPECT_EQ(FadeGains::getFadeLength(0.0f), 0u);
    EXPECT_EQ(FadeGains::getFadeLength(std::nanf("")), 0u);
}

TEST_F(FadeGainRules, RunningGivesUnityGains)
{
    slice(128);
    EXPECT_EQ(m_start, 1.0f);
    EXPECT_EQ(m_end, 1.0f);
}

TEST_F(FadeGainRules, SwitchOnTakes35SlicesAndEndsAtOne)
{
    m_onOff->setValue(false);
    m_data->setFadeCounter(0);
    slice(128); // suspends
    ASSERT_TRUE(m_gain->isSuspended());
    EXPECT_EQ(m_start, 0.0f);
    m_onOff->setValue(true);
    EXPECT_EQ(m_data->getFadeCounter(), 4410u);
    slice(128);
    EXPECT_FALSE(m_gain->isSuspended()); // resumed on the first slice
    EXPECT_EQ(m_start, 0.0f);
    EXPECT_EQ(m_end, 128.0f / 4410.0f);
    int slices = 1;
    float lastEnd = m_end;
    while (m_data->getFadeCounter() != 0) {
        slice(128);
        ++slices;
        EXPECT_NEAR(m_start, lastEnd, 1e-6f);
        lastEnd = m_end;
    }
    EXPECT_EQ(slices, 35);
    EXPECT_NEAR(m_start, 1.0f - 58.0f / 4410.0f, 1e-6f);
    EXPECT_EQ(m_end, 1.0f);
    slice(128);
    EXPECT_EQ(m_start, 1.0f);
}

TEST_F(FadeGainRules, SwitchOffTakes35SlicesThenSuspends)
{
    m_onOff->setValue(false);
    slice(128);
    EXPECT_EQ(m_start, 1.0f);
    EXPECT_EQ(m_end, 1.0f - 128.0f / 4410.0f);
    for (int i = 1; i < 35; ++i)
        slice(128);
    EXPECT_NEAR(m_start, 58.0f / 4410.0f, 1e-6f);
    EXPECT_EQ(m_end, 0.0f);
    EXPECT_EQ(m_data->getFadeCounter(), 0u);
    EXPECT_FALSE(m_gain->isSuspended());
    slice(128);
    EXPECT_TRUE(m_gain->isSuspended());
    EXPECT_EQ(m_start, 0.0f);
    EXPECT_EQ(m_end, 0.0f);
}

TEST_F(FadeGainRules, SwitchingBackDuringAFadeReversesWithoutResume)
{
    m_onOff->setValue(false);
    slice(1323); // 30 ms
    EXPECT_EQ(m_data->getFadeCounter(), 3087u);
    m_onOff->setValue(true);
    EXPECT_EQ(m_data->getFadeCounter(), 1323u);
    slice(128);
    EXPECT_NEAR(m_start, 0.7f, 1e-6f);
    EXPECT_FALSE(m_gain->isSuspended());
}

TEST_F(FadeGainRules, DirectSuspendBypassesAtOnceWhileTheCounterRunsDown)
{
    m_gain->suspend();
    EXPECT_EQ(m_data->getFadeCounter(), 4410u);
    slice(128);
    EXPECT_EQ(m_start, 0.0f);
    EXPECT_EQ(m_end, 0.0f);
    EXPECT_EQ(m_data->getFadeCounter(), 4410u - 128u);
    m_gain->resume(); // an ordinary fade-in from the gain the counter had reached
    slice(128);
    EXPECT_GT(m_start, 0.0f);
    EXPECT_FALSE(m_gain->isSuspended());
}

TEST_F(FadeGainRules, SwitchedOnDuringTheRunDownOfADirectSuspendResumes)
{
    m_gain->suspend(); // bypassed at once, the counter runs down from 4410
    slice(1323);
    ASSERT_EQ(m_data->getFadeCounter(), 3087u);
    m_onOff->setValue(true); // host automation or a controller switches it on
    EXPECT_EQ(m_data->getFadeCounter(), 1323u);
    slice(128);
    EXPECT_FALSE(m_gain->isSuspended());
    EXPECT_NEAR(m_start, 0.7f, 1e-6f); // the fade-in continues from the reached gain
    EXPECT_NEAR(m_end, 0.7f + 128.0f / 4410.0f, 1e-6f);
    // Also when the counter has already run out.
    m_gain->suspend();
    m_data->setFadeCounter(0);
    m_data->setOn(true);
    slice(128);
    EXPECT_FALSE(m_gain->isSuspended());
    EXPECT_EQ(m_start, 1.0f);
    EXPECT_EQ(m_end, 1.0f);
}

TEST_F(FadeGainRules, SampleRateDropDuringAFadeKeepsGainsInRange)
{
    m_db.m_fSampleRate = 96000.0f;
    m_onOff->setValue(false);
    EXPECT_EQ(m_data->getFadeCounter(), 9600u);
    slice(128);
    m_db.m_fSampleRate = 22050.0f; // fade length now 2205 < counter
    slice(128);
    EXPECT_LE(m_start, 1.0f);
    EXPECT_GE(m_end, 0.0f);
    EXPECT_LE(m_data->getFadeCounter(), 2205u);
    m_onOff->setValue(true); // reversal with the counter above the new length
    EXPECT_LE(m_data->getFadeCounter(), 2205u);
    slice(128);
    EXPECT_GE(m_start, 0.0f);
    EXPECT_LE(m_end, 1.0f);
}

TEST_F(FadeGainRules, ACountdownNeverOverwritesAFadeStartedMeanwhile)
{
    m_data->setFadeCounter(1000);
    EXPECT_FALSE(m_data->replaceFadeCounter(872, 744)); // the other thread changed it to 1000
    EXPECT_EQ(m_data->getFadeCounter(), 1000u);
    EXPECT_TRUE(m_data->replaceFadeCounter(1000, 872));
    EXPECT_EQ(m_data->getFadeCounter(), 872u);
}

// The on flag and the counter share one word: writing either keeps the
// other, at every counter up to the largest.
TEST_F(FadeGainRules, TheOnFlagAndTheCounterKeepEachOther)
{
    for (const uint32_t counter : {0u, 1u, 4410u, 0x80000000u, 0xFFFFFFFFu}) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::to_string(counter) + (on ? " on" : " off"));
            m_data->setOn(on);
            m_data->setFadeCounter(counter);
            EXPECT_EQ(m_data->isOn(), on);
            EXPECT_EQ(m_data->getFadeCounter(), counter);
            m_data->setOn(!on);
            EXPECT_EQ(m_data->getFadeCounter(), counter);
            EXPECT_TRUE(m_data->replaceFadeCounter(counter, counter / 2));
            EXPECT_EQ(m_data->isOn(), !on);
            EXPECT_EQ(m_data->getFadeCounter(), counter / 2);
            // Steady only on with no fade left.
            EXPECT_EQ(m_data->isOnAndSteady(), !on && counter / 2 == 0);
        }
    }
}

// The state table: (on, suspended, counter) and the gains of the next call.
struct tStateCase {
    const char* name;
    bool on;
    bool suspended;
    uint32_t counter;
    float start;
    float end;
    bool suspendedAfter;
    bool fullGain; // the rack takes the call at full gain without computing
};

void PrintTo(const tStateCase& c, std::ostream* os)
{
    *os << c.name;
}

class FadeStateTable : public FadeGainRules, public ::testing::WithParamInterface<tStateCase> {};

TEST_P(FadeStateTable, GainsFollowTheState)
{
    const tStateCase& c = GetParam();
    if (c.suspended)
        m_gain->suspend();
    m_data->setOn(c.on);
    m_data->setFadeCounter(c.counter);
    EXPECT_EQ(FadeGains::playsAtFullGain(m_gain, m_data), c.fullGain);
    slice(128);
    EXPECT_NEAR(m_start, c.start, 1e-6f);
    EXPECT_NEAR(m_end, c.end, 1e-6f);
    EXPECT_EQ(m_gain->isSuspended(), c.suspendedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    States, FadeStateTable,
    ::testing::Values(tStateCase{"running", true, false, 0, 1.0f, 1.0f, false, true},
                      tStateCase{"fading_out", false, false, 2205, 0.5f, 0.5f - 128.0f / 4410.0f, false, false},
                      tStateCase{"off_about_to_be_bypassed", false, false, 0, 0.0f, 0.0f, true, false},
                      tStateCase{"bypassed", false, true, 0, 0.0f, 0.0f, true, false},
                      tStateCase{"fade_in_pending", true, true, 4410, 0.0f, 128.0f / 4410.0f, false, false},
                      tStateCase{"fading_in", true, false, 2205, 0.5f, 0.5f + 128.0f / 4410.0f, false, false},
                      // Suspended directly while on (a rate change): resumed
                      // by the next slice, not skipped.
                      tStateCase{"on_but_suspended", true, true, 0, 1.0f, 1.0f, false, false}),
    [](const ::testing::TestParamInfo<tStateCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace SuspendResumeFadeHelper_test
