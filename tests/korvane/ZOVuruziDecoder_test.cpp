// The audio-signal foot controller's decoder, driven by a synthesised
// controller tone (pilot f, pedal at 2f, switches at 4f..32f) and by set
// filter states where exact thresholds matter.
#include "FootEventSink.h"
#include "HeapCallCounter.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziAudioData_COMP.h"
#include "src/database/FootControllerEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ZOVuruziDecoder_test {

namespace {

using QZ::VANE::COMP::AudioSystemData;
using QZ::VANE::COMP::ZOVuruziAudioData;

// Drives the decoder one control period at a time and checks the flags, events and outputs it
// leaves. The fixture feeds a guitar sine and the tone to two inputs, calls process and then, for
// model 1, onControlRate, so the signal goes in before the decisions are taken. Tests that need a
// confirmed controller either run periods until the tone is found or write filter levels and flags
// directly and call onControlRate alone. The tests without the fixture build their own decoders
// for the preferences and the filter bank.
constexpr float kRate = 44100.0f;
// A period lasts 128 / 44100 s, about 2.9 ms, so two seconds are 689.06 periods, counted as 689.
constexpr int kPeriod = 128;

using EventSink = korvane_test::FootEventSink;

// The controller's tone: pilot amplitude, pedal amplitude, switches held
// (bit k: switch k + 1, sent at 32f / 2^k).
struct Tone {
    float f = 116.0f;
    float pilot = 0.1f;
    float pedal = 0.05f;
    unsigned switches = 0;
    double phase = 0.0;
    // Every partial is taken from the one running phase, so pedal and switches stay locked to the
    // pilot across periods. The switch factor halves with each bit: 32 for bit 0, 4 for bit 3.
    float next()
    {
        const double w = 2.0 * std::numbers::pi * f / kRate;
        phase += w;
        float x = pilot * static_cast<float>(std::sin(phase)) + pedal * static_cast<float>(std::sin(2.0 * phase));
        for (int k = 0; k < 4; ++k)
            if (switches & (1u << k))
                x += 0.05f * static_cast<float>(std::sin(std::ldexp(32.0, -k) * phase));
        return x;
    }
};

class ZOVuruziDecoder : public ::testing::Test {
protected:
    ZOVuruziDecoder()
    {
        m_aData.setDatabase(&m_aDb);
        m_aDb.setIInstrument(&m_aSink);
        m_aData.setSampleRate(kRate, kPeriod);
        m_aData.m_bActive = true;
    }
    ~ZOVuruziDecoder() override
    {
        // The sink is declared after the database and so is destroyed before it; detaching it here
        // keeps the database from holding a pointer to a dead sink.
        m_aDb.setIInstrument(nullptr);
        m_aData.setDatabase(nullptr);
    }
    // One control period: the guitar (a quiet 440 Hz) on one input, the tone
    // on the other; the outputs are kept.
    void period(bool toneOnRight = true, int model = 1, int skipped = 0)
    {
        float guitar[kPeriod], tone[kPeriod];
        for (int n = 0; n < kPeriod; ++n) {
            // The sample count runs on from period to period, so the guitar has no jump at the
            // period borders.
            guitar[n] = 0.2f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * m_iSample++ / kRate));
            tone[n] = m_bTone ? m_aTone.next() : 0.0f;
        }
        float* inputs[2] = {toneOnRight ? guitar : tone, toneOnRight ? tone : guitar};
        AudioSystemData system;
        system.m_ppInputs = inputs;
        system.m_iNumInputChannels = 2;
        system.m_iFrames = kPeriod;
        system.m_iSkipped = skipped;
        m_aData.process(&system, kPeriod, model);
        // The outputs are copied while this period's local input buffers still exist, so a test
        // can compare them after the call.
        std::copy_n(m_aData.m_pOutputs[0], kPeriod, m_aOut[0]);
        std::copy_n(m_aData.m_pOutputs[1], kPeriod, m_aOut[1]);
        std::copy_n(guitar, kPeriod, m_aGuitar);
        // Periods of another model run process alone, so no control-rate decision is taken in
        // them.
        if (model == 1)
            m_aData.onControlRate();
    }
    // Returns the zero-based period in which the tone was found, so 0 is a success and callers
    // test for at least 0. A limit of 4000 periods is about 11.6 s of signal.
    int confirmAfter(int maxPeriods)
    {
        for (int p = 0; p < maxPeriods; ++p) {
            period();
            if (m_aData.m_bToneFoundLeft)
                return p;
        }
        return -1;
    }
    // A confirmed controller with steady, set levels (no filtering).
    void setConfirmed(float pilotLevel)
    {
        // Element 19 is the pilot level that the other levels are divided by. Writing it directly
        // lets a test call onControlRate with exact numbers.
        m_aData.m_aFilterState[19] = pilotLevel;
        // The period is in samples: 44100 / 116 = 380.17, cut to 380.
        m_aData.m_iPilotPeriod = 380; // 116 Hz
        m_aData.m_fPilotFrequency = 116.0f;
        m_aData.m_bLevelCheck = true;
        m_aData.m_bToneFoundLeft = true;
    }

    korvane_test::TestDatabase m_aDb;
    EventSink m_aSink;
    ZOVuruziAudioData m_aData;
    Tone m_aTone;
    bool m_bTone = true;
    long m_iSample = 0;
    float m_aOut[2][kPeriod];
    float m_aGuitar[kPeriod];
};

} // namespace

TEST_F(ZOVuruziDecoder, ATwoSecondStablePilotConfirmsTheController)
{
    const int T = m_aData.m_iTwoSeconds;
    EXPECT_EQ(T, 689);
    int checkStart = -1;
    int confirmed = -1;
    for (int p = 0; p < 4 * T && confirmed < 0; ++p) {
        period();
        if (checkStart < 0 && m_aData.m_bLevelCheck)
            checkStart = p;
        if (m_aData.m_bToneFoundLeft)
            confirmed = p;
    }
    ASSERT_GE(checkStart, 0);
    // Counted from the period in which the level check began, the confirmation comes 690 periods
    // later, just over two seconds.
    EXPECT_EQ(confirmed - checkStart, T + 1);
    // The tone is on the second input here, yet m_bToneFoundLeft is the flag that reports it.
    EXPECT_FALSE(m_aData.m_bToneFoundRight);
    EXPECT_NEAR(m_aData.m_fPilotFrequency, 116.0f, 1.0f);
    // The guitar reaches both outputs untouched.
    for (int n = 0; n < kPeriod; ++n)
        EXPECT_EQ(m_aOut[0][n], m_aGuitar[n]);
}

TEST_F(ZOVuruziDecoder, TheSwitchesOfTheToneBecomeEvents)
{
    ASSERT_GE(confirmAfter(4000), 0);
    // Drops whatever was sent while the controller was being found, so the list below starts with
    // the switch.
    m_aSink.clear();
    m_aTone.switches = 0x2; // switch 2 at 16f
    for (int p = 0; p < 400; ++p)
        period();
    m_aTone.switches = 0;
    for (int p = 0; p < 400; ++p)
        period();
    std::vector<std::pair<int, float>> switchEvents;
    // The pedal partial keeps sounding throughout and may send events of its own, which would
    // upset the exact list.
    for (auto e : m_aSink.m_aEvents)
        if (e.first != ZOVuruziAudioData::ePedal)
            switchEvents.push_back(e);
    // Bit 1 sounds at 16 * 116 = 1856 Hz and is reported as index 1. Holding it for 400 periods
    // must give a single on, and releasing it a single off.
    EXPECT_EQ(switchEvents, (std::vector<std::pair<int, float>>{{1, 1.0f}, {1, 0.0f}}));
}

TEST_F(ZOVuruziDecoder, SwitchHysteresisAtItsExactEdges)
{
    // A gain of 8 is a power of two, so scaling does not round and 0.0225f times 8 is the float
    // 0.18f itself. That is what lets the test sit exactly on an edge.
    setConfirmed(0.125f); // g = 8
    m_aData.m_aFilterState[2] = 0.0225f; // s = 0.18 exactly: stays off
    m_aData.onControlRate();
    EXPECT_FALSE(m_aData.m_bSwitch[0]);
    // 0.023 * 8 = 0.184, just above the switch-on edge.
    m_aData.m_aFilterState[2] = 0.023f;
    m_aData.onControlRate();
    EXPECT_TRUE(m_aData.m_bSwitch[0]);
    m_aData.m_aFilterState[2] = 0.015f; // s = 0.12 exactly: stays on
    m_aData.onControlRate();
    EXPECT_TRUE(m_aData.m_bSwitch[0]);
    // 0.0149 * 8 = 0.1192, just below the switch-off edge. Between 0.12 and 0.18 the switch keeps
    // its state.
    m_aData.m_aFilterState[2] = 0.0149f;
    m_aData.onControlRate();
    EXPECT_FALSE(m_aData.m_bSwitch[0]);
}

TEST_F(ZOVuruziDecoder, PedalDeadBandsAndClamps)
{
    setConfirmed(0.125f);
    // Cleared so that the first call below already judges the pedal.
    m_aData.m_iPedalHold = 0;
    // p = (0.032 - 8 L) * 0.92 + 1.
    const auto levelFor = [](float p) { return (0.032f - (p - 1.0f) / 0.92f) / 8.0f; };
    m_aData.m_aFilterState[15] = levelFor(0.502f); // inside 0.0025 of 0.5
    m_aData.onControlRate();
    EXPECT_TRUE(m_aSink.m_aEvents.empty());
    // 0.51 is 0.01 away from the resting 0.5, beyond the narrow band, so it is sent and becomes
    // the value the next one is compared with.
    m_aData.m_aFilterState[15] = levelFor(0.51f);
    m_aData.onControlRate();
    ASSERT_EQ(m_aSink.m_aEvents.size(), 1u);
    EXPECT_NEAR(m_aSink.m_aEvents[0].second, 0.51f, 1e-4);
    // Switch activity widens the band to 0.015.
    m_aData.m_aFilterState[5] = 0.01f; // s = 0.08 > 0.07
    // Again a step of 0.01, now from 0.51, but within the widened band, so the event count stays
    // at 1.
    m_aData.m_aFilterState[15] = levelFor(0.52f);
    m_aData.onControlRate();
    EXPECT_EQ(m_aSink.m_aEvents.size(), 1u);
    m_aData.m_aFilterState[5] = 0.0f;
    // The ends are sent once each.
    m_aData.m_aFilterState[15] = levelFor(1.2f);
    // 1.2 is clamped to 1, and the second call must add no event. The level behind it is negative,
    // (0.032 - 0.2174) / 8 = -0.023, which is possible because the state is set by hand.
    m_aData.onControlRate();
    m_aData.onControlRate();
    EXPECT_TRUE(m_aData.m_bPedalOver);
    ASSERT_EQ(m_aSink.m_aEvents.size(), 2u);
    EXPECT_EQ(m_aSink.m_aEvents[1].second, 1.0f);
    m_aData.m_aFilterState[15] = levelFor(-0.2f);
    m_aData.onControlRate();
    EXPECT_TRUE(m_aData.m_bPedalUnder);
    EXPECT_EQ(m_aSink.m_aEvents.back().second, 0.0f);
}

TEST_F(ZOVuruziDecoder, CalibrationSetsOffsetAndRange)
{
    setConfirmed(0.125f);
    m_aData.m_bCalibrate = true;
    // The lowest and highest levels come second and third, so both extremes have to be tracked
    // while the calibration runs.
    for (float level : {0.02f, 0.01f, 0.05f}) {
        m_aData.m_aFilterState[15] = level;
        m_aData.onControlRate();
    }
    m_aData.m_bCalibrate = false;
    // The result is worked out in the first control period after the flag has been cleared.
    m_aData.onControlRate();
    EXPECT_FALSE(m_aData.m_bCalibrating);
    // The lowest level times the gain plus a small margin: 0.08 + 0.003 = 0.083.
    EXPECT_NEAR(m_aData.m_fCalOffset, 8.0f * 0.01f + 0.003f, 1e-6);
    // The pilot level over the spread 0.05 - 0.01, widened a little: 3.125 * 1.006 = 3.14375.
    EXPECT_NEAR(m_aData.m_fCalRange, 0.125f / 0.04f * 1.006f, 1e-4);
    // No movement: the spread counts as 0.01.
    m_aData.m_bCalibrate = true;
    // The level is still 0.05, so the new run sees a spread of zero. The minimum of 0.01 avoids a
    // division by zero and gives 12.5 * 1.006 = 12.575, and it shows that the earlier extremes
    // were forgotten.
    m_aData.onControlRate();
    m_aData.m_bCalibrate = false;
    m_aData.onControlRate();
    EXPECT_NEAR(m_aData.m_fCalRange, 0.125f / 0.01f * 1.006f, 1e-3);
}

TEST_F(ZOVuruziDecoder, LockRangeAndOverload)
{
    struct Case {
        int pilotPeriod;
        float level;
        bool valid;
    };
    for (Case k : {Case{380, 0.1f, true}, Case{464, 0.1f, false} /* 95 Hz */, Case{300, 0.1f, false} /* 147 Hz */,
                   Case{380, 0.25f, false}, Case{380, 0.0125f, false}}) {
        // A new decoder for each case keeps the smoothed frequency and flags of one from reaching
        // the next.
        ZOVuruziAudioData d;
        d.setSampleRate(kRate, kPeriod);
        d.m_bActive = true;
        d.m_fPilotSmoothing = 1.0f; // follow at once
        d.m_iPilotPeriod = k.pilotPeriod;
        d.m_aFilterState[19] = k.level;
        d.onControlRate();
        EXPECT_EQ(d.m_bLevelCheck, k.valid) << k.pilotPeriod << " " << k.level;
        // Both 0.25 and 0.0125 are refused as pilot levels, but just the upper one counts as
        // overload, its bound included.
        EXPECT_EQ(d.m_bOverload, k.level >= 0.25f);
    }
    ZOVuruziAudioData low;
    low.setSampleRate(kRate, kPeriod);
    low.m_bActive = true;
    low.m_fPilotSmoothing = 1.0f;
    low.m_iPilotPeriod = 464;
    low.onControlRate();
    // A period of 464 samples is 95 Hz, whose 32nd multiple would be 3041 Hz. The expected 3200 Hz
    // is 32 * 100, so the filter tuning stops at a pilot of 100 Hz.
    EXPECT_NEAR(low.m_fOmega, 2.0f * std::numbers::pi_v<float> * 3200.0f / kRate, 1e-6);
}

TEST_F(ZOVuruziDecoder, LosingThePilotResetsAndCentresThePedal)
{
    setConfirmed(0.125f);
    m_aData.m_bSwitch[2] = true;
    m_aData.m_aFilterState[19] = 0.0f;
    m_aData.onControlRate();
    EXPECT_FALSE(m_aData.m_bToneFoundLeft);
    EXPECT_FALSE(m_aData.m_bSwitch[2]);
    // The list is exact: the held switch is cleared without an event of its own, and the pedal's
    // return to the middle is the one thing sent.
    EXPECT_EQ(m_aSink.m_aEvents, (std::vector<std::pair<int, float>>{{ZOVuruziAudioData::ePedal, 0.5f}}));
}

TEST_F(ZOVuruziDecoder, TheAutomaticSearchSwapsInputsWithTheOutputMuted)
{
    m_aData.m_bAutoSelect = true;
    m_bTone = false;
    const int T = m_aData.m_iTwoSeconds;
    // Without a tone each input is given T + 1 periods, so this length holds exactly three swaps,
    // and the odd count leaves the right channel selected.
    for (int p = 0; p < 3 * (T + 1); ++p)
        period();
    EXPECT_EQ(m_aData.m_uToggleCount, 3u);
    EXPECT_TRUE(m_aData.m_bRightChannel);
    for (int n = 0; n < kPeriod; ++n)
        EXPECT_EQ(m_aOut[0][n], 0.0f);
    // With the tone on the right, the search confirms it there and the
    // guitar comes back once the mute has run out.
    m_bTone = true;
    // Back to the selection from before the three swaps.
    m_aData.m_bRightChannel = false;
    for (int p = 0; p < 6 * T && !m_aData.m_bToneFoundLeft; ++p)
        period();
    ASSERT_TRUE(m_aData.m_bToneFoundLeft);
    // About four more seconds, for the mute to run out after the confirmation.
    for (int p = 0; p < 2 * T; ++p)
        period();
    EXPECT_EQ(m_aOut[0][5], m_aGuitar[5]);
    EXPECT_EQ(m_aOut[1][5], m_aGuitar[5]);
}

TEST_F(ZOVuruziDecoder, RoutingByModelAndFlags)
{
    struct Case {
        int model;
        bool active, both, right;
        bool out0Left, out1Left;
    };
    for (Case k : {Case{2, true, true, false, true, false}, Case{2, true, false, true, false, false},
                   Case{2, false, false, false, true, true}, Case{1, false, false, true, true, false}}) {
        m_aData.m_bAutoSelect = false;
        m_aData.m_bActive = k.active;
        m_aData.m_bBothChannels = k.both;
        m_aData.m_bRightChannel = k.right;
        period(false, k.model); // guitar on the right input, the tone on the left
        // One sample stands for the period: an output that differs from the guitar on the right
        // input is taken to carry the left one.
        const bool left0 = m_aOut[0][7] != m_aGuitar[7];
        const bool left1 = m_aOut[1][7] != m_aGuitar[7];
        EXPECT_EQ(left0, k.out0Left) << k.model << k.active << k.both << k.right;
        EXPECT_EQ(left1, k.out1Left) << k.model << k.active << k.both << k.right;
    }
    // The model 2 periods skip onControlRate, and the single model 1 case runs with the decoder
    // inactive.
    EXPECT_TRUE(m_aSink.m_aEvents.empty());
    // With the USB controller the automatic search passes both inputs.
    m_aData.m_bAutoSelect = true;
    period(false, 2);
    EXPECT_NE(m_aOut[0][7], m_aGuitar[7]);
    EXPECT_EQ(m_aOut[1][7], m_aGuitar[7]);
}

TEST_F(ZOVuruziDecoder, AHostSkipFreezesTheFilterBankForWholePilotCycles)
{
    period(true, 1, 1000);
    const int P = static_cast<int>(kRate / 116.0f); // 380
    // 1000 % 380 = 240 leaves 140 samples to the end of a pilot cycle, so skip and hold together
    // make 1140, three whole cycles. This period has used 128 of them, and 12 remain.
    EXPECT_EQ(m_aData.m_iSampleHold, P - 1000 % P - kPeriod);
    EXPECT_EQ(m_aData.m_iPedalHold, ZOVuruziAudioData::kPedalHoldPeriods);
}

TEST_F(ZOVuruziDecoder, NonFiniteInputResetsTheFilterBank)
{
    // Fills the filter states first, so that the zeros after the reset mean something.
    for (int p = 0; p < 50; ++p)
        period();
    EXPECT_GT(m_aData.getPilotLevel(), 0.0f);
    m_aData.filterSample(std::nanf(""));
    for (float s : m_aData.m_aFilterState)
        EXPECT_EQ(s, 0.0f);
    m_aData.filterSample(INFINITY);
    period();
    // The period after the infinite sample feeds ordinary signal again, so the states need to be
    // finite here, not zero.
    for (float s : m_aData.m_aFilterState)
        EXPECT_TRUE(std::isfinite(s));
}

TEST(ZOVuruziPreferences, DefaultsAndWrittenOnlyWhenChanged)
{
    using QZ::GP::Registry;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-zovuruzi"));
    {
        ZOVuruziAudioData d;
        EXPECT_FLOAT_EQ(d.m_fCalOffset, 0.032f);
        EXPECT_FLOAT_EQ(d.m_fCalRange, 0.92f);
    }
    float v = 0.0f;
    // The default of 5 serves as a marker: either nothing is found or the marker comes back, so
    // the unchanged decoder above stored no range.
    EXPECT_FALSE(Registry::get("StompdeskCalRange", 5.0f, v, Registry::eGetApplication) && v != 5.0f);
    {
        ZOVuruziAudioData d;
        d.m_fCalRange = 2.5f;
    }
    // The changed value was written when the decoder left its scope. The default is 0 this time,
    // so 2.5 can come from the registry alone.
    Registry::get("StompdeskCalRange", 0.0f, v, Registry::eGetApplication);
    EXPECT_EQ(v, 2.5f);
    ZOVuruziAudioData again;
    EXPECT_EQ(again.m_fCalRange, 2.5f);
    // Clears the stored range so that it cannot become the starting value of a later run.
    Registry::removeAll(Registry::eSetApplication);
    Registry::deInit();
}

// At 11025 Hz the top band (32 times the pilot) lies beyond what its filter
// can follow: that band rests, every state stays finite and the pilot, the
// pedal and the other switches are still read.
TEST(ZOVuruziFilterBank, AtLowRatesTheTopBandRestsAndEverythingStaysFinite)
{
    ZOVuruziAudioData d;
    d.setSampleRate(11025.0f, kPeriod);
    // The samples go straight to filterSample with no control period to tune the bank, so the top
    // band's frequency is set by hand: 3712 Hz, about 2.12 radians per sample.
    d.m_fOmega = 2.0f * std::numbers::pi_v<float> * 32.0f * 116.0f / 11025.0f;
    for (int n = 0; n < 3 * 11025; ++n) {
        const double p = 2.0 * std::numbers::pi * 116.0 * n / 11025.0;
        d.filterSample(static_cast<float>(0.1 * std::sin(p) + 0.05 * std::sin(2.0 * p) + 0.05 * std::sin(32.0 * p) +
                                          0.05 * std::sin(16.0 * p)));
    }
    for (float state : d.m_aFilterState)
        EXPECT_TRUE(std::isfinite(state));
    // The input does contain the 32f partial, so an exact zero shows that the band is resting and
    // not merely quiet.
    EXPECT_EQ(d.getSwitchEnvelope(0), 0.0f);
    // The same ratio to the pilot that turns a switch on in the hysteresis test; the 8f band below
    // has no partial and must stay low.
    EXPECT_GT(d.getSwitchEnvelope(1) / d.getPilotLevel(), 0.18f);
    EXPECT_LT(d.getSwitchEnvelope(2) / d.getPilotLevel(), 0.07f);
    EXPECT_GT(d.getPilotLevel(), 0.05f);
}

// The decoder runs on the audio thread: decoding, switch and pedal events
// included, it neither allocates nor frees.
TEST_F(ZOVuruziDecoder, DecodingAndItsEventsNeitherAllocateNorFree)
{
    // Finding the controller happens before the counter exists, so allocations during the search
    // are not counted.
    ASSERT_GE(confirmAfter(4000), 0);
    m_aSink.clear();
    m_aSink.m_aEvents.reserve(1024); // the sink's own record needs no growth
    long calls = 0;
    {
        korvane_test::HeapCallCounter counter;
        m_aTone.switches = 0x2;
        for (int p = 0; p < 200; ++p)
            period();
        m_aTone.switches = 0;
        // A quieter pedal partial moves the pedal, so its events fall inside the counted stretch
        // too.
        m_aTone.pedal = 0.02f;
        for (int p = 0; p < 200; ++p)
            period();
        // Read while the counter is still alive; the checks, which may allocate, come after its
        // scope.
        calls = counter.calls();
    }
    EXPECT_EQ(calls, 0);
    // Shows that events really were sent, so the zero above was not measured on an idle decoder.
    EXPECT_GE(m_aSink.events().size(), 3u); // the switch on and off, pedal moves
}

}  // namespace ZOVuruziDecoder_test
