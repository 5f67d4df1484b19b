// The LFO: its free and synced rates, waveforms, restarts, host lock, texts
// and parameters, alone and in the product's rack.
#include "ModifierRig.h"

#include "src/components/Modulators/LFO/LFOAU_COMP.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace LFO_test {

using namespace korvane_test;
using QZ::VANE::COMP::LFOAudioData;

namespace {

using LoneLFO = LoneModifier<LFOAudioData>;

// Checks the rate law of the free mode, 0.01 Hz at the bottom of the knob and doubling every tenth
// of its travel: 0.5 gives 0.01 * 2^5 = 0.32 Hz and 1.0 gives 10.24 Hz. The tolerance is relative,
// 0.2 % of the expected rate, so the slow end is held as tightly as the fast one.
TEST(LFO, FreeRateIsTenOctavesOverTheKnob)
{
    for (float v : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        LoneLFO lfo;
        lfo.data.setSpeed(v);
        const float expected = 0.01f * std::exp2(10.0f * v);
        EXPECT_NEAR(lfo.data.getOscillator().getFrequency(), expected, expected * 2e-3f) << v;
    }
}

TEST(LFO, WorkedExampleAt44100)
{
    // Knob 0.5 is 0.32 Hz, and a cycle spans 2 units of phase, so the increment per sample is 2 *
    // 0.32 / 44100 = 1.4513e-5. One tick advances 128 samples: 128 * 1.4513e-5 = 0.0018576.
    LoneLFO lfo;
    lfo.data.setSpeed(0.5f);
    EXPECT_NEAR(lfo.data.getOscillator().getIncrement(), 1.4513e-5f, 0.0002e-5f);
    lfo.tick();
    EXPECT_NEAR(lfo.data.getOscillator().getPhase(), 0.0018576f, 1e-7f);
    // A whole cycle (phase 0 .. 2) takes about 1077 ticks.
    int ticks = 1;
    // The count starts at 1 for the tick already made above. The limit of 2000 ends the loop if
    // the phase never turns negative, and the check below then fails instead of the test hanging.
    while (lfo.data.getOscillator().getPhase() > 0.0f && ticks < 2000) {
        lfo.tick();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 1077 / 2 + 1, 2) << "the phase wraps from 1 to -1 half way";
}

TEST(LFO, SyncedQuarterAt120BeatsIsOneCyclePerBeat)
{
    LoneLFO lfo;
    lfo.data.setTempoSync(true);
    lfo.data.setSpeed(0.75f);
    EXPECT_NEAR(lfo.data.getOscillator().getCyclesPerBeat(), 1.0f, 1e-5f);
    // 120 beats a minute are 2 beats a second; one cycle per beat and 2 units of phase per cycle
    // make 2 * 2 units a second, spread over 44100 samples.
    EXPECT_NEAR(lfo.data.getOscillator().getIncrement(), 2.0f * 2.0f / 44100.0f, 1e-9f);
    // A tempo of 0 or not a number keeps the last valid one.
    for (float tempo : {0.0f, NAN, -5.0f}) {
        QZ::AB::TimeInfo info = hostTime(tempo, 0.0, false);
        lfo.data.onTimeInfoChanged(&info);
        EXPECT_NEAR(lfo.data.getOscillator().getIncrement(), 4.0f / 44100.0f, 1e-9f) << tempo;
    }
    QZ::AB::TimeInfo faster = hostTime(240.0f, 0.0, false);
    lfo.data.onTimeInfoChanged(&faster);
    EXPECT_NEAR(lfo.data.getOscillator().getIncrement(), 8.0f / 44100.0f, 1e-9f);
}

TEST(LFO, WaveformsFromThePosition)
{
    struct Case {
        int waveform;
        float position;
        float value;
    };
    // The edges matter here: the square is already low at 0.5 and still low at 1.0, and the
    // sawtooth climbs as 2p, drops to -1 at exactly 0.5 and climbs back to 0 as 2p - 2.
    const Case cases[] = {
        {LFOAudioData::eSine, 0.25f, 1.0f},      {LFOAudioData::eSine, 1.0f, 0.0f},
        {LFOAudioData::eTriangle, 0.125f, 0.5f}, {LFOAudioData::eTriangle, 0.5f, 0.0f},
        {LFOAudioData::eTriangle, 0.875f, -0.5f}, {LFOAudioData::eTriangle, 1.0f, 0.0f},
        {LFOAudioData::eSquare, 0.0f, 1.0f},     {LFOAudioData::eSquare, 0.5f, -1.0f},
        {LFOAudioData::eSquare, 1.0f, -1.0f},    {LFOAudioData::eSawtooth, 0.25f, 0.5f},
        {LFOAudioData::eSawtooth, 0.5f, -1.0f},  {LFOAudioData::eSawtooth, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LFOAudioData::waveformValue(c.waveform, c.position), c.value, 1e-6f)
            << c.waveform << " at " << c.position;
}

TEST(LFO, PhasePlusOffsetZeroIsPositionOneAndPolarityNegatesBeforeTheClamp)
{
    // No sample rate yet: the increment is 0 and the phase stays at 0.
    LFOAudioData data;
    QZ::VANE::COMP::Modulator modulator;
    std::vector<QZ::VANE::COMP::Modulator*> list{&modulator};
    data.setModulators(&list);
    // The offset knob is centred, so 0.5 means no offset.
    data.setPhaseOffset(0.5f);
    data.setWaveform(LFOAudioData::eSquare);
    data.onControlRate();
    // The square tells the two ends of the cycle apart: position 0 would give 1, position 1 gives
    // -1. Phase 0 must therefore count as the end of a cycle, not its start.
    EXPECT_EQ(modulator.getValue(), -1.0f);
    data.setPolarity(true);
    data.onControlRate();
    EXPECT_EQ(modulator.getValue(), 1.0f);
    data.setWaveform(LFOAudioData::eSawtooth);
    data.onControlRate();
    EXPECT_EQ(modulator.getValue(), 0.0f);
}

// The random waveform holds its value through a cycle and draws a new one when the position drops
// from near 1 back to near 0, so value changes can be matched one to one with wraps.
TEST(LFO, RandomDrawsOnlyWhenThePositionFalls)
{
    LoneLFO lfo;
    lfo.data.setSpeed(1.0f); // 10.24 Hz: a wrap every 33.6 ticks
    lfo.data.setWaveform(LFOAudioData::eRandom);
    float last = lfo.tick();
    EXPECT_EQ(last, 0.0f) << "0 until the first wrap";
    std::set<float> seen;
    int changes = 0;
    int wraps = 0;
    float lastPhase = lfo.data.getOscillator().getPhase();
    for (int i = 0; i < 400; ++i) {
        const float value = lfo.tick();
        const float phase = lfo.data.getOscillator().getPhase();
        // With offset 0 the position falls when the phase passes 0.
        if (lastPhase < 0.0f && phase >= 0.0f)
            ++wraps;
        if (value != last)
            ++changes;
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 1.0f);
        seen.insert(value);
        last = value;
        lastPhase = phase;
    }
    // 401 ticks at 33.6 a cycle hold 11 full wraps. The count of distinct values is allowed to be
    // a little lower, as a draw may repeat an earlier one.
    EXPECT_GE(wraps, 11);
    EXPECT_EQ(changes, wraps);
    EXPECT_GE(seen.size(), 10u);
}

TEST(LFO, TwoInstancesDrawTheirOwnSequences)
{
    LoneLFO a;
    LoneLFO b;
    a.data.initData();
    b.data.initData();
    for (LoneLFO* lfo : {&a, &b}) {
        lfo->data.setSpeed(1.0f);
        lfo->data.setWaveform(LFOAudioData::eRandom);
    }
    // Speed, waveform and number of ticks are the same for both, so only the draws can differ.
    // Both give 0 for about the first 33 ticks, which leaves some 167 that can count; the bound of
    // 100 leaves room below that.
    int different = 0;
    for (int i = 0; i < 200; ++i)
        different += a.tick() != b.tick() ? 1 : 0;
    EXPECT_GT(different, 100);
}

TEST(LFO, PhaseWrapEndsForAnyIncrement)
{
    LoneLFO lfo;
    // At this size subtracting 2 no longer changes a float, so a wrap made by repeated subtraction
    // would never end. The phase must still land in [-1, 1).
    lfo.data.setRate(1e-30f, 128); // an absurd rate: increment around 1e31
    lfo.data.setSpeed(1.0f);
    for (int i = 0; i < 3; ++i) {
        lfo.tick();
        const float phase = lfo.data.getOscillator().getPhase();
        EXPECT_GE(phase, -1.0f);
        EXPECT_LT(phase, 1.0f);
    }
    // A rate of 0 or not finite keeps the last valid one.
    LoneLFO kept;
    kept.data.setRate(0.0f, 0);
    kept.data.setRate(NAN, 128);
    kept.data.setSpeed(0.5f);
    EXPECT_NEAR(kept.data.getOscillator().getIncrement(), 1.4513e-5f, 0.0002e-5f);
}

TEST(LFO, HostPositionMovesThePhaseOnlyWhileNotTriggered)
{
    LoneLFO lfo;
    lfo.data.setTempoSync(true);
    lfo.data.setSpeed(0.75f); // one cycle per beat
    // Beat 10.25 is a quarter into a cycle, and 0.25 * 2 = 0.5. Beat 10.75 gives 1.5, which wraps
    // to -0.5.
    QZ::AB::TimeInfo info = hostTime(120.0f, 10.25, true);
    lfo.data.onTimeInfoChanged(&info);
    EXPECT_NEAR(lfo.data.getOscillator().getPhase(), 0.5f, 1e-4f);
    info = hostTime(120.0f, 10.75, true);
    lfo.data.onTimeInfoChanged(&info);
    EXPECT_NEAR(lfo.data.getOscillator().getPhase(), -0.5f, 1e-4f);

    lfo.data.setTrigger(true);
    EXPECT_TRUE(lfo.data.getOscillator().isTriggered());
    EXPECT_EQ(lfo.data.getOscillator().getPhase(), 0.0f);
    info = hostTime(120.0f, 11.25, true);
    lfo.data.onTimeInfoChanged(&info);
    EXPECT_EQ(lfo.data.getOscillator().getPhase(), 0.0f) << "a restart holds against the host";

    // Setting the speed lifts the restart's hold even though the value is the same as before.
    lfo.data.setSpeed(0.75f);
    lfo.data.onTimeInfoChanged(&info);
    EXPECT_NEAR(lfo.data.getOscillator().getPhase(), 0.5f, 1e-4f) << "moving Rate follows the host again";

    // A stopped transport leaves the phase where it is.
    info = hostTime(120.0f, 11.75, false);
    lfo.data.onTimeInfoChanged(&info);
    EXPECT_NEAR(lfo.data.getOscillator().getPhase(), 0.5f, 1e-4f);
}

// The input detector and the "Trigger" parameter act as one gate: a restart comes only when that
// gate goes from closed to open, whichever of the two opens it.
TEST(LFO, RestartNeedsARisingEdgeSharedWithTheAutoTrigger)
{
    ProductDatabase db;
    auto* lfo = insertComponent<QZ::VANE::COMP::LFO>(db);
    auto* data = liveData<LFOAudioData>(lfo);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(param(lfo, "at")->getNormedValue(), 1.0f) << "auto trigger is on by default";

    for (int i = 0; i < 20; ++i)
        data->onControlRate();
    ASSERT_GT(data->getOscillator().getPhase(), 0.01f);
    setInputTrigger(db, 1.0f);
    data->onControlRate();
    const float onePeriod = 128.0f * data->getOscillator().getIncrement();
    EXPECT_NEAR(data->getOscillator().getPhase(), onePeriod, 1e-7f) << "restarted, then one period on";
    for (int i = 0; i < 20; ++i)
        data->onControlRate();
    // The gate is still open: pressing and releasing "Trigger" does nothing.
    param(lfo, "tR")->setValue(true);
    param(lfo, "tR")->setValue(false);
    // One period after the restart plus 20 more make 21; a restart by the press would have left
    // the phase at 0.
    EXPECT_NEAR(data->getOscillator().getPhase(), 21.0f * onePeriod, 1e-6f);

    setInputTrigger(db, 0.0f);
    // The LFO has to run once with the quiet input to see the gate close; without this the press
    // below would not be a rising edge. The press itself restarts at once, with no further tick.
    data->onControlRate();
    param(lfo, "tR")->setValue(true);
    EXPECT_EQ(data->getOscillator().getPhase(), 0.0f) << "a press while the detector is quiet restarts";
}

TEST(LFO, TextsAndParameters)
{
    ProductDatabase db;
    auto* lfo = insertComponent<QZ::VANE::COMP::LFO>(db);
    expectParameters(lfo, 510051011,
                     {{"Pwr"}, {"p"}, {"ts"}, {"tR", false, true, true, true}, {"w"}, {"rt"}, {"sp"},
                      {"at", true, false, true}});
    EXPECT_EQ(textOf(lfo, "sp", 0.5f), "0.0 Degree");
    EXPECT_EQ(textOf(lfo, "sp", 1.0f), "180.0 Degree");
    EXPECT_EQ(textOf(lfo, "sp", 0.25f), "-90.0 Degree");
    const char* names[] = {"Sine", "Triangle", "Square", "Sawtooth", "Random"};
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(textOf(lfo, "w", w / 4.0f), names[w]);
    // In free mode the text ignores the value passed in, 0.9 here, and shows the LFO's current
    // rate. That is why the parameter is set before each of the next two texts.
    EXPECT_EQ(textOf(lfo, "rt", 0.9f), "0.32 Hz") << "the rate in effect now";
    param(lfo, "rt")->setValue(1.0f);
    EXPECT_EQ(textOf(lfo, "rt", 1.0f), "10.24 Hz");
    param(lfo, "rt")->setValue(0.0f);
    EXPECT_EQ(textOf(lfo, "rt", 0.0f), "0.01 Hz");
    param(lfo, "ts")->setValue(true);
    // When synced, the text does follow the value passed in: the parameter stays at 0 through
    // these four checks.
    EXPECT_EQ(textOf(lfo, "rt", 0.0f), "32/1.");
    EXPECT_EQ(textOf(lfo, "rt", 0.5f), "1/1.");
    EXPECT_EQ(textOf(lfo, "rt", 0.75f), "1/4");
    EXPECT_EQ(textOf(lfo, "rt", 1.0f), "1/32.");
    std::string text;
    // With no unit to read a rate from, the text falls back to zero rather than using the null
    // pointer.
    QZ::VANE::COMP::LFOAU::rateStringizer(0.5f, text, nullptr);
    EXPECT_EQ(text, "0.0 Hz");
}

} // namespace

}  // namespace LFO_test
