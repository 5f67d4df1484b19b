// The step sequencer and the analog sequencer: their shared clock (timing,
// host re-sync, bad tempos and rates), gates, glides, coefficients, texts and
// parameters.
#include "ModifierRig.h"

#include "src/components/Modulators/StepSequencer/StepSequencerAU_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2AU_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"
#include "src/components/Modulators/StepNames_COMP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace StepSequencers_test {

using namespace korvane_test;
using QZ::VANE::COMP::StepSequencer2AudioData;
using QZ::VANE::COMP::StepSequencerAudioData;

namespace {

// Sixteenths at 120 beats per minute, 44.1 kHz, 128 frames per tick.
template <class D>
struct Sixteenths : LoneModifier<D> {
    // The length is the number of steps in a quarter note, so 4 means sixteenths. At 120 beats per
    // minute such a step lasts 0.125 s, which is 5512.5 frames or 43 whole ticks.
    Sixteenths() { this->data.setNoteLength(4); }
    // The host puts the pattern at step k; the next tick plays it. (A host
    // position on the current step changes nothing, so it first moves away.)
    void startAt(int step)
    {
        // Positions are in quarter notes, so step k lies at k / 4. The detour of five steps also
        // leaves the target when the pattern is only 4 steps long: for step 3 it goes to 8, which
        // is step 0 there, and then back to 3. The transport has to be marked as running, or the
        // position would be ignored.
        for (int at : {(step + 5) % 16, step}) {
            QZ::AB::TimeInfo info = hostTime(120.0f, at / 4.0, true);
            this->data.onTimeInfoChanged(&info);
        }
    }
};

TEST(StepSequencer, TimingAt120BeatsInSixteenths)
{
    Sixteenths<StepSequencerAudioData> seq;
    // Lengths are cut down to whole ticks: 5512.5 / 128 = 43.07 gives a step of 43, and half of
    // that gives a gate of 21. The step note is the step rate, 8 steps per second, as a MIDI note
    // number with 440 Hz at 69.
    seq.data.setWidth(0.5f);
    EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 43);
    EXPECT_EQ(seq.data.getGateTicks(), 21);
    EXPECT_NEAR(seq.data.getClock().getStepNote(), 12.0 * std::log2(8.0 / 440.0) + 69.0, 1e-4);

    // A tempo, rate or period of 0 or not finite keeps the last timing.
    for (float tempo : {0.0f, NAN, INFINITY, -120.0f}) {
        // The transport stands still here, so the tempo is the only thing that could change the
        // timing.
        QZ::AB::TimeInfo info = hostTime(tempo, 0.0, false);
        seq.data.onTimeInfoChanged(&info);
        EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 43) << tempo;
    }
    // Each call has one bad argument, and no valid call comes between them, so a single check
    // after the three is enough.
    seq.data.setRate(0.0f, 128);
    seq.data.setRate(44100.0f, 0);
    seq.data.setRate(NAN, 128);
    EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 43);
    // A valid tempo still gets through after the refused ones: twice the tempo halves 43.07 ticks
    // to 21.53, cut to 21.
    QZ::AB::TimeInfo faster = hostTime(240.0f, 0.0, false);
    seq.data.onTimeInfoChanged(&faster);
    EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 21);
}

TEST(StepSequencer, AttackAndDecayCoefficients)
{
    // Attack and decay start from the same coefficient at 0 and part from there: at 0.5 decay has
    // 0.87986 against 0.84135, and the larger one is the slower move. The analog sequencer's
    // single slide setting follows the attack curve.
    const struct {
        float v;
        double attack;
        double decay;
    } cases[] = {{0.0f, 0.23627, 0.23627}, {0.5f, 0.84135, 0.87986}, {1.0f, 0.99081, 0.99484}};
    for (const auto& c : cases) {
        Sixteenths<StepSequencerAudioData> seq;
        seq.data.setAttack(c.v);
        seq.data.setDecay(c.v);
        EXPECT_NEAR(seq.data.getAttackCoefficient(), c.attack, 2e-5) << c.v;
        EXPECT_NEAR(seq.data.getDecayCoefficient(), c.decay, 2e-5) << c.v;
        Sixteenths<StepSequencer2AudioData> analog;
        analog.data.setAttack(c.v);
        EXPECT_NEAR(analog.data.getCoefficient(), c.attack, 2e-5) << c.v;
    }
}

// The modulator over one step of the sequencer started at step `from`.
std::vector<float> runSteps(Sixteenths<StepSequencerAudioData>& seq, int from, int ticks)
{
    // No tick runs between the placement and the loop, so out[0] is the first tick of step `from`
    // and, at 43 ticks to a step, out[43] is the first tick of the step after it.
    seq.startAt(from);
    std::vector<float> out;
    for (int i = 0; i < ticks; ++i)
        out.push_back(seq.tick());
    return out;
}

TEST(StepSequencer, GateOpensForTheWidthAndLegatoHoldsIntoAStepThatIsOn)
{
    Sixteenths<StepSequencerAudioData> seq;
    seq.data.setWidth(0.5f);
    // With attack and decay at 0 the output settles well within the gate. An open gate then gives
    // 1 plus the offset and a closed one the offset alone, so the output swings between 0.5 and
    // -0.5.
    seq.data.setAttack(0.0f);
    seq.data.setDecay(0.0f);
    seq.data.setBias(0.5f); // offset -0.5
    seq.data.setStep(0, true);
    seq.data.setStep(1, true);
    // Step 0 has ticks 0 to 42 and step 1 has ticks 43 to 85. Ticks 20 and 63 are the last ones of
    // the two gates.
    std::vector<float> out = runSteps(seq, 0, 86);
    EXPECT_NEAR(out[20], 0.5f, 1e-3f) << "open through the 21 gate ticks";
    EXPECT_NEAR(out[42], -0.5f, 1e-3f) << "closed for the rest of the step";
    EXPECT_NEAR(out[63], 0.5f, 1e-3f);

    seq.data.setCont(true);
    out = runSteps(seq, 0, 86);
    // The first ticks are left out because the attack is still settling. Tick 63 is the last gate
    // tick of step 1 (43 + 21 - 1), so the gate has to stay open from step 0 up to there.
    for (int i = 10; i < 64; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], 0.5f, 1e-3f) << "legato holds across the boundary, tick " << i;
    EXPECT_NEAR(out[85], -0.5f, 1e-3f) << "the following step is off: its gate closes after the width";
}

// Legato looks at the next higher index and does not wrap to the start of the pattern: step 0 is
// off here, and yet the gate stays open while step 4 is on. The width keeps its default, which
// closes the gate before tick 42 when nothing holds it.
TEST(StepSequencer, LegatoOnTheLastStepLooksAtTheStepBehindThePattern)
{
    Sixteenths<StepSequencerAudioData> seq;
    seq.data.setAttack(0.0f);
    seq.data.setDecay(0.0f);
    seq.data.setBias(0.5f);
    seq.data.setCont(true);
    seq.data.setNumSteps(4);
    seq.data.setStep(3, true);
    seq.data.setStep(4, true); // "Step 5", hidden beyond the pattern
    std::vector<float> out = runSteps(seq, 3, 43);
    EXPECT_NEAR(out[42], 0.5f, 1e-3f) << "the hidden step keeps the gate open";
    seq.data.setStep(4, false);
    out = runSteps(seq, 3, 43);
    EXPECT_NEAR(out[42], -0.5f, 1e-3f);
    // With 16 steps the step after the last is never on.
    seq.data.setNumSteps(16);
    seq.data.setStep(15, true);
    out = runSteps(seq, 15, 43);
    EXPECT_NEAR(out[42], -0.5f, 1e-3f);
}

TEST(StepSequencer, HostPositionPicksTheStepOnUnsignedValues)
{
    Sixteenths<StepSequencerAudioData> seq;
    seq.tick();
    EXPECT_EQ(seq.data.getStep(), 1) << "the first tick moves from step 0 to step 1";
    // A host position does not play its step at once. It leaves the sequencer one step before it,
    // and the next tick moves on: 16.4 is cut to 16, 16 modulo 16 is 0, so the stored step is -1
    // until that tick.
    QZ::AB::TimeInfo info = hostTime(120.0f, 4.1, true); // sixteenth 16.4: step 0
    seq.data.onTimeInfoChanged(&info);
    EXPECT_EQ(seq.data.getStep(), -1);
    seq.tick();
    EXPECT_EQ(seq.data.getStep(), 0);
    info = hostTime(120.0f, -0.25, true); // sixteenth -1 reads as 2^32 - 1: step 15
    seq.data.onTimeInfoChanged(&info);
    EXPECT_EQ(seq.data.getStep(), 14);
    seq.tick();
    EXPECT_EQ(seq.data.getStep(), 15);
    // Without a running transport the clock runs on its own.
    info = hostTime(120.0f, 2.0, false);
    // Position 2.0 is sixteenth 8, so a position that was used would have left step 7 here.
    seq.data.onTimeInfoChanged(&info);
    EXPECT_EQ(seq.data.getStep(), 15);
    // Fewer steps: the position is taken modulo the pattern.
    seq.data.setNumSteps(3);
    info = hostTime(120.0f, 2.0, true); // sixteenth 8: step 2
    seq.data.onTimeInfoChanged(&info);
    seq.tick();
    EXPECT_EQ(seq.data.getStep(), 2);
}

TEST(StepSequencer, AllStepsOffSettleAtTheOffset)
{
    Sixteenths<StepSequencerAudioData> seq;
    seq.data.setBias(0.5f);
    float out = 0.0f;
    // 200 ticks pass through more than four steps. The comparison after them is exact: the output
    // has to land on the offset, not just come near it.
    for (int i = 0; i < 200; ++i)
        out = seq.tick();
    EXPECT_EQ(out, -0.5f);
}

TEST(StepSequencer, NoteLengthsReadBackAsRadioButtonsAndStepButtonsStayInRange)
{
    ProductDatabase db;
    auto* seq = insertComponent<QZ::VANE::COMP::StepSequencer>(db);
    auto* data = liveData<StepSequencerAudioData>(seq);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getNoteLength(), 1) << "quarters until a length is chosen";
    param(seq, "8")->setValue(1);
    EXPECT_EQ(data->getNoteLength(), 2);
    param(seq, "16")->setValue(1);
    EXPECT_EQ(data->getNoteLength(), 4);
    // The parameters are read back from the audio data, which now holds length 4, so "8" shows 0
    // although it was set to 1 above.
    param(seq, "8")->updateInternalValue();
    param(seq, "16")->updateInternalValue();
    EXPECT_EQ(param(seq, "8")->getNormedValue(), 0.0f);
    EXPECT_EQ(param(seq, "16")->getNormedValue(), 1.0f);
    EXPECT_EQ(data->getClock().getTicksPerStep(), 43);

    EXPECT_EQ(data->getNumSteps(), 16);
    param(seq, "is")->setValue(true);
    EXPECT_EQ(data->getNumSteps(), 16) << "already at 16";
    // Letting a step button go leaves the count alone; only the press changes it.
    param(seq, "is")->setValue(false);
    param(seq, "ds")->setValue(true);
    EXPECT_EQ(data->getNumSteps(), 15);
    param(seq, "ns")->updateInternalValue();
    int steps = 0;
    param(seq, "ns")->getValue(steps);
    EXPECT_EQ(steps, 15);
    // A float is a position from 0 to 1 across the range, so 0.0 is its lower end, 1 step, and not
    // a count of 0.
    param(seq, "ns")->setValue(0.0f);
    EXPECT_EQ(data->getNumSteps(), 1);
    // "ds" is still held from above, so it is let go first to make the next true a new press.
    param(seq, "ds")->setValue(false);
    param(seq, "ds")->setValue(true);
    EXPECT_EQ(data->getNumSteps(), 1) << "never below 1";
}

TEST(StepSequencer, TextsAndParameters)
{
    ProductDatabase db;
    auto* seq = insertComponent<QZ::VANE::COMP::StepSequencer>(db);
    std::vector<ModifierParam> params = {{"Pwr"}};
    for (int i = 1; i <= 16; ++i)
        params.push_back({QZ::VANE::COMP::StepNames::id(i - 1)});
    for (const char* id : {"w", "a", "d", "o", "c"})
        params.push_back({id});
    for (const char* id : {"4", "8", "16", "32"})
        params.push_back({id, true, true, false});
    for (const char* id : {"ns", "is", "ds"})
        params.push_back({id});
    expectParameters(seq, 510051013, params);
    // The numbers are padded to a fixed width, so the leading spaces are part of the expected
    // text.
    EXPECT_EQ(textOf(seq, "w", 0.5f), " 50 %");
    EXPECT_EQ(textOf(seq, "a", 0.5f), "   69 ms");
    EXPECT_EQ(textOf(seq, "a", 0.0f), "    4 ms");
    EXPECT_EQ(textOf(seq, "d", 0.5f), "   92 ms");
    EXPECT_EQ(textOf(seq, "d", 1.0f), " 2197 ms");
    EXPECT_EQ(textOf(seq, "o", 0.5f), "-0.50");
    EXPECT_EQ(textOf(seq, "s3", 1.0f), "on");
    EXPECT_STREQ(param(seq, "s16")->getDisplayName(), "Step 16");
    EXPECT_EQ(seq->getAudio()->getModulators().front()->getID(), "S");
    EXPECT_EQ(seq->getAudio()->getModulators().front()->getName(), "Step Sequencer");
}

TEST(AnalogSequencer, GlidesBetweenStepLevels)
{
    Sixteenths<StepSequencer2AudioData> seq;
    float out = 0.0f;
    for (int i = 0; i < 100; ++i)
        out = seq.tick();
    EXPECT_EQ(out, 0.0f) << "default levels are 0";

    seq.data.setAttack(0.0f);
    seq.data.setStepValue(0, 1.0f);
    seq.startAt(0);
    // A slide of 0 has the coefficient 0.23627. As the share of the distance kept per tick, it
    // leaves 0.23627^4, about 0.3 %, after four ticks.
    for (int i = 0; i < 4; ++i)
        out = seq.tick();
    EXPECT_NEAR(out, 1.0f, 0.01f) << "slide 0: within 1 % after 4 ticks";

    // Slide 1 with alternating ends never reaches either.
    seq.data.setAttack(1.0f);
    for (int i = 0; i < 16; ++i)
        seq.data.setStepValue(i, i % 2 == 0 ? 1.0f : 0.0f);
    float highest = -1.0f;
    float lowest = 1.0f;
    // 43 * 64 ticks are four passes through the 16 steps. The first two are dropped because the
    // output still carries the level reached before the slide was changed.
    for (int i = 0; i < 43 * 64; ++i) {
        out = seq.tick();
        if (i < 43 * 32)
            continue; // settling
        highest = std::max(highest, out);
        lowest = std::min(lowest, out);
    }
    EXPECT_LT(highest, 0.6f);
    EXPECT_GT(lowest, -0.6f);
}

TEST(AnalogSequencer, ANewSampleRateRetimesTheSteps)
{
    Sixteenths<StepSequencer2AudioData> seq;
    EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 43);
    // Tempo and note length stay as they were: a sixteenth is now 6000 frames, 46.875 ticks of 128
    // or 93.75 ticks of 64, each cut down.
    seq.data.setRate(48000.0f, 128);
    EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 46);
    seq.data.setRate(48000.0f, 64);
    EXPECT_EQ(seq.data.getClock().getTicksPerStep(), 93);
}

TEST(AnalogSequencer, TextsAndParameters)
{
    ProductDatabase db;
    auto* seq = insertComponent<QZ::VANE::COMP::StepSequencer2>(db);
    std::vector<ModifierParam> params = {{"Pwr"}};
    for (int i = 1; i <= 16; ++i)
        params.push_back({QZ::VANE::COMP::StepNames::id(i - 1)});
    params.push_back({"a"});
    for (const char* id : {"4", "8", "16", "32"})
        params.push_back({id, true, true, false});
    params.push_back({"ns"});
    params.push_back({"is", true, false});
    params.push_back({"ds", true, false});
    expectParameters(seq, 510051014, params);
    // The range 0 to 1 is shown as -1 to +1: 0.75 * 2 - 1 = +0.50.
    EXPECT_EQ(textOf(seq, "s1", 0.75f), "+0.50");
    EXPECT_EQ(textOf(seq, "s1", 0.0f), "-1.00");
    EXPECT_EQ(textOf(seq, "a", 0.5f), "   69 ms");
    // Parameter ids count from one and the data's steps from zero, so "s2" is step value 1.
    param(seq, "s2")->setValue(1.0f);
    EXPECT_EQ(liveData<StepSequencer2AudioData>(seq)->getStepValue(1), 1.0f);
    EXPECT_EQ(seq->getAudio()->getModulators().front()->getName(), "Analog Sequencer");
    EXPECT_EQ(seq->getBigUIID(), 0u);
}

} // namespace

}  // namespace StepSequencers_test
