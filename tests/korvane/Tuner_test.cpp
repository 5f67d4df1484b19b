// The tuner: reference tone on the tool bus, silent mode, the measurement's
// read-outs, the strobe, its parameters and its block.
#include "ComponentHarness.h"
#include "ChunkFuzz.h"
#include "ProductEngine.h"

#include "src/components/Tuner/TunerAudioData_COMP.h"
#include "src/components/Tuner/TunerComponentAU_COMP.h"
#include "src/components/Tuner/TunerComponent_COMP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tuner_test {

using namespace korvane_test;
using QZ::VANE::COMP::TunerAudioData;
using QZ::VANE::COMP::TunerComponent;

namespace {

// The wave starts at phase 0 on each call, so a second buffer doesn't continue the first one.
// Amplitude 0.3 and 44.1 kHz apply unless a test passes its own values.
std::vector<float> sine(double f, int frames, double amplitude = 0.3, double sr = 44100.0)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * f * i / sr));
    return out;
}

float peakOf(const std::vector<float>& v, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

// A tuner's audio data fed by buffers of its own, 44.1 kHz, period 128.
struct TunerRig {
    TunerRig()
    {
        d.setSampleRate(44100.0f, 128);
        // The input pointers lead into this rig's own arrays, so a rig must stay where it was
        // built: a copy's m_pInputs would still point into the first one.
        for (int c = 0; c < 4; ++c)
            d.m_pInputs[c] = in[c];
        d.setToolBus(bus[0], bus[1]);
    }
    // Feeds the measured channels (2 and 3) with signal / 2 each.
    void run(const std::vector<float>& signal)
    {
        // Only whole blocks are fed and a shorter rest is dropped: 44100 samples make 344 blocks,
        // 44032 samples. A signal under 128 samples feeds nothing.
        for (size_t at = 0; at + 128 <= signal.size(); at += 128) {
            for (int i = 0; i < 128; ++i)
                in[2][i] = in[3][i] = signal[at + static_cast<size_t>(i)] * 0.5f;
            // The bus is cleared before every block, so after run() it holds what the last block
            // left there and no sum over earlier blocks.
            std::fill_n(bus[0], 128, 0.0f);
            std::fill_n(bus[1], 128, 0.0f);
            d.process(128);
            // The control-rate step follows each block's process(), once per 128 samples; the
            // strobe test counts its movement in these steps.
            d.onControlRate();
        }
    }
    TunerAudioData d;
    float in[4][128] = {};
    float bus[2][128] = {};
};

class Tuner : public ::testing::Test {
protected:
    TunerComponent* tuner() { return static_cast<TunerComponent*>(m_db.getSoundDatabase()->getRack()->getTuner()); }
    ParameterBase* param(const char* id) { return tuner()->getAudio()->findParameterByID(id); }
    // The same signal goes into both channels. The database keeps its state between runs, so a
    // second run in one test meets the tuner as the first one left it.
    StereoRun run(const std::vector<float>& input) { return runRack(m_db, input, input); }

    ProductDatabase m_db;
};

} // namespace

TEST_F(Tuner, IsAFixedVisibleComponentWithoutOnOff)
{
    ASSERT_NE(tuner(), nullptr);
    EXPECT_EQ(tuner()->getComponentsTableID(), 4000u);
    EXPECT_TRUE(tuner()->isFix());
    EXPECT_FALSE(tuner()->canBeSuspended());
    EXPECT_TRUE(tuner()->isComponentVisible());
    EXPECT_EQ(param("Pwr"), nullptr);
    EXPECT_EQ(tuner()->getViewMode(), Component::eBig);
    // Each variable starts at a value other than the one expected, so a getValue() that wrote
    // nothing would fail the checks.
    int pitch = 0, reference = 0, drop = 1;
    param("TP")->getValue(pitch);
    param("rf")->getValue(reference);
    param("dp")->getValue(drop);
    EXPECT_EQ(pitch, 69);
    EXPECT_EQ(reference, 440);
    EXPECT_EQ(drop, 0);
}

TEST_F(Tuner, TheForkSoundsOnBothChannelsPastTheChain)
{
    param("Fo")->setValue(true);
    const StereoRun out = run(std::vector<float>(44100 / 2, 0.0f));
    const float gain = m_db.hostGain();
    // The first 0.1 s is left out. The tone's own peak is 0.0798, and it reaches the output scaled
    // by the host gain. With silent input there is nothing else to hear.
    EXPECT_NEAR(peakOf(out.left, 4410), 0.0798f * gain, 0.0005f);
    EXPECT_NEAR(peakOf(out.right, 4410), 0.0798f * gain, 0.0005f);
    // 440 Hz: sign changes of the left channel over the last 0.25 s.
    int crossings = 0;
    // A 440 Hz tone changes sign twice per period, so 11025 samples, a quarter of a second, hold
    // 440 x 2 x 0.25 = 220 changes. Two either way allow for where the window cuts the wave.
    for (size_t i = out.left.size() - 11025; i < out.left.size(); ++i)
        crossings += (out.left[i - 1] < 0.0f) != (out.left[i] < 0.0f) ? 1 : 0;
    EXPECT_NEAR(crossings, 220, 2);
}

TEST_F(Tuner, SilentModeLeavesOnlyTheTone)
{
    const std::vector<float> input = sine(300.0, 22050, 0.5);
    param("sM")->setValue(true);
    // Three states are compared with one input: silent mode alone gives nothing, silent mode with
    // the fork gives the tone's peak, and both off gives the input's 0.5 again. The last run shows
    // that the silence came from the mode and not from the input.
    EXPECT_LT(peakOf(run(input).left, 4410), 1e-6f);
    param("Fo")->setValue(true);
    const StereoRun out = run(input);
    EXPECT_NEAR(peakOf(out.left, 4410), 0.0798f * m_db.hostGain(), 0.0005f);
    param("sM")->setValue(false);
    param("Fo")->setValue(false);
    EXPECT_NEAR(peakOf(run(input).left, 4410), 0.5f * m_db.hostGain(), 0.01f);
}

TEST_F(Tuner, FreqReadsTheInputInATuningOf440)
{
    param("rf")->setValue(442);
    run(sine(442.0, 44100));
    float freq = 0.0f;
    param("F")->getValue(freq);
    EXPECT_NEAR(freq, 440.0f, 440.0f * 0.005f);
    param("F")->setValue(0.25f); // an output: writing does nothing
    param("F")->getValue(freq);
    EXPECT_NEAR(freq, 440.0f, 440.0f * 0.005f);
    // Silence closes the gate: 0.
    run(std::vector<float>(22050, 0.0f));
    param("F")->getValue(freq);
    EXPECT_EQ(freq, 0.0f);
}

// A plucked string: six harmonics of falling weight, each dying away faster
// than the one below, after a 2 ms attack.
std::vector<float> pluck(double f, int frames, double sr)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = i / sr;
        double v = 0.0;
        // Harmonic k has weight 1 / k and decays at 0.7 + 0.5k per second: 1.2 for the
        // fundamental, 3.7 for the sixth. The wave therefore changes shape while its pitch stays
        // at f.
        for (int k = 1; k <= 6; ++k)
            v += std::sin(2.0 * M_PI * k * f * t) / k * std::exp(-t * (0.7 + 0.5 * k));
        out[static_cast<size_t>(i)] = static_cast<float>(0.4 * v * std::min(1.0, t / 0.002));
    }
    return out;
}

// One row of the table below. hostRate is the rate at which the note is generated; doubleRate
// doubles the rack's rate but not the note's.
struct tPitchCase {
    double frequency;
    float hostRate;
    bool doubleRate;
    bool plucked;
};

class TunerPitch : public ::testing::TestWithParam<tPitchCase> {
protected:
    ProductDatabase m_db;
};

// The display names the note to the cent, so a held note reads within half a
// cent of its pitch, at the host's rate and with x2 on.
TEST_P(TunerPitch, AHeldNoteReadsWithinHalfACent)
{
    const tPitchCase c = GetParam();
    // x2 runs the rack at twice the host's rate, as the audio class sets it.
    m_db.getSoundDatabase()->setHiResolutionMode(c.doubleRate);
    // The rack gets the doubled rate, for example 88200 for a 44100 host, while the note is still
    // made at the host's rate. Using the rack's rate for both would shift the pitch the test
    // compares with.
    m_db.setSampleRate(c.hostRate * (c.doubleRate ? 2.0f : 1.0f));
    // One and a half seconds of signal: 66150 frames at 44.1 kHz, 144000 at 96 kHz.
    const int frames = static_cast<int>(1.5f * c.hostRate);
    const std::vector<float> note =
        c.plucked ? pluck(c.frequency, frames, c.hostRate) : sine(c.frequency, frames, 0.3, c.hostRate);
    runRack(m_db, note, note);
    float freq = 0.0f;
    m_db.getSoundDatabase()->getRack()->getTuner()->getAudio()->findParameterByID("F")->getValue(freq);
    // The ratio is turned into cents, 1200 to the octave, so the limit is equally strict for low
    // and high notes: half a cent is about 0.13 Hz at 440 Hz but 0.02 Hz at 82.41 Hz. A reading of
    // 0 gives minus infinity and fails.
    EXPECT_NEAR(1200.0 * std::log2(freq / c.frequency), 0.0, 0.5) << freq << " Hz";
}

// The first six rows are three pairs that differ only in x2, so a failure in one half of a pair
// points to the rate handling. The others mix rates, pitches and wave shapes with x2 on.
INSTANTIATE_TEST_SUITE_P(
    Table, TunerPitch,
    ::testing::Values(tPitchCase{110.0, 44100.0f, false, true}, tPitchCase{110.0, 44100.0f, true, true},
                      tPitchCase{440.0, 44100.0f, false, false}, tPitchCase{440.0, 44100.0f, true, false},
                      tPitchCase{82.41, 96000.0f, false, true}, tPitchCase{82.41, 96000.0f, true, true},
                      tPitchCase{196.0, 44100.0f, true, false}, tPitchCase{110.0, 96000.0f, true, false},
                      tPitchCase{440.0, 96000.0f, true, true}, tPitchCase{1000.0, 96000.0f, true, false}),
    [](const ::testing::TestParamInfo<tPitchCase>& info) {
        const tPitchCase& c = info.param;
        // Test names must be unique and free of dots, so the frequency is cut to a whole number:
        // 82.41 at 96 kHz with x2 becomes 82Hz_96000_x2_plucked. Rows that differ only after the
        // decimal point would clash.
        return std::to_string(static_cast<int>(c.frequency)) + "Hz_" + std::to_string(static_cast<int>(c.hostRate)) +
               (c.doubleRate ? "_x2" : "") + (c.plucked ? "_plucked" : "_sine");
    });

TEST_F(Tuner, HidingAndShowingResetsTheDetector)
{
    // A second of a steady note gives the detector a state that the reset has to clear.
    run(sine(196.0, 44100));
    tuner()->suspend();
    EXPECT_FALSE(tuner()->isComponentVisible());
    tuner()->resume();
    EXPECT_TRUE(tuner()->isComponentVisible());
    // The audio thread starts the detector afresh at its next block.
    run(std::vector<float>(128, 0.0f));
    // getAudioData() asks for a blocker, and this one lives to the end of the test, covering the
    // reads of the detector below.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* d = static_cast<TunerAudioData*>(tuner()->getAudioData(blocker));
    // These are the detector's starting values: 10 as the frequency and 0 as the confirmed one.
    // Silence was fed after the reset, so the earlier 196 Hz can't have been measured again.
    EXPECT_EQ(d->getDetector().getFrequency(), 10.0f);
    EXPECT_EQ(d->getDetector().getDetector().fConfirmed, 0.0f);
}

TEST_F(Tuner, StrobeAndCentsButtonsActOnPressOnly)
{
    int strobe = 0, cents = 0;
    param("str")->setValue(1);
    param("str")->getValue(strobe);
    param("cnt")->getValue(cents);
    EXPECT_EQ(strobe, 1);
    EXPECT_EQ(cents, 0);
    param("str")->setValue(0); // releasing keeps the mode
    param("str")->getValue(strobe);
    EXPECT_EQ(strobe, 1);
    // The two buttons show one mode between them: pressing cents also clears the strobe, though
    // nobody wrote to str.
    param("cnt")->setValue(1);
    param("cnt")->getValue(cents);
    param("str")->getValue(strobe);
    EXPECT_EQ(cents, 1);
    EXPECT_EQ(strobe, 0);
}

TEST_F(Tuner, ParametersTextsAndFlags)
{
    std::string text;
    // The text functions take the normalized value. The middle of the reference range gives 440
    // and its top 455, which fits a range of 425 to 455; the pitch text is an offset from the
    // centre, not a note number.
    QZ::VANE::COMP::tuner_reference(0.5f, text, nullptr);
    EXPECT_EQ(text, "440 Hz");
    QZ::VANE::COMP::tuner_reference(1.0f, text, nullptr);
    EXPECT_EQ(text, "455 Hz");
    QZ::VANE::COMP::tuner_pitch(0.0f, text, nullptr);
    EXPECT_EQ(text, "-7");
    QZ::VANE::COMP::tuner_pitch(0.5f, text, nullptr);
    EXPECT_EQ(text, "0");
    // Of the parameters checked here only sM, tested next, may be automated.
    for (const char* id : {"F", "L", "Fo", "TP", "str", "cnt", "dp", "rf"})
        EXPECT_FALSE(param(id)->getFlags() & ParameterBase::kAutomatable) << id;
    ParameterBase* silent = param("sM");
    EXPECT_TRUE(silent->getFlags() & ParameterBase::kAutomatable);
    EXPECT_TRUE(silent->getFlags() & ParameterBase::kSwitch);
    EXPECT_FALSE(silent->getFlags() & ParameterBase::kModulatable);
    EXPECT_EQ(silent->getVersionStamp(), 411160011u);
    EXPECT_FALSE(param("F")->getFlags() & ParameterBase::kSaved);
    EXPECT_FALSE(param("L")->getFlags() & ParameterBase::kSaved);
    EXPECT_TRUE(param("Fo")->getFlags() & ParameterBase::kSwitch);
}

TEST(TunerAudio, ToneIncrementAndItsCap)
{
    TunerRig rig;
    rig.d.setPitch(69);
    rig.d.setReference(440);
    // The increment is four times the frequency over the sample rate: 440 x 4 / 44100 = 0.0399.
    // One period is thus 4 units of phase and a half-wave is 2.
    EXPECT_NEAR(rig.d.getToneIncrement(), 0.0399f, 0.00005f);
    rig.d.setReference(450); // shifts by 10 Hz, not by a ratio
    EXPECT_NEAR(rig.d.getToneIncrement(), 450.0f * 4.0f / 44100.0f, 1e-5f);
    rig.d.setReference(0); // no shift, no division
    EXPECT_NEAR(rig.d.getToneIncrement(), 0.0399f, 0.00005f);
    rig.d.setReference(-5);
    EXPECT_TRUE(std::isfinite(rig.d.getFrequency()));
    rig.d.setSampleRate(8000.0f, 128);
    // Note 127 lies near 12.5 kHz, so at 8 kHz the formula would give about 6. The cap holds the
    // step just below 2, the length of one half-wave.
    rig.d.setPitch(127);
    EXPECT_EQ(rig.d.getToneIncrement(), 1.99f);
}

TEST(TunerAudio, TheFirstHalfWaveIsSilentAndTheToneKeepsItsPhase)
{
    TunerRig rig;
    rig.d.setPitch(69);
    rig.d.setGenTone(true);
    rig.run(std::vector<float>(128, 0.0f));
    // The phase starts at 0: the first (half) half-wave, 1 / 0.0399 = 25
    // samples, is silent; the next ones reach the peak.
    EXPECT_EQ(peakOf(std::vector<float>(rig.bus[0], rig.bus[0] + 25)), 0.0f);
    // Sample 25, where the silent stretch ends, belongs to neither check. The rest spans about two
    // half-waves of 50 samples, enough to come close to the peak of 0.0798.
    EXPECT_GT(peakOf(std::vector<float>(rig.bus[0] + 26, rig.bus[0] + 128)), 0.079f);
    // Switched off and on, the tone goes on from its phase and sign.
    rig.d.setGenTone(false);
    rig.run(std::vector<float>(128, 0.0f));
    EXPECT_EQ(peakOf(std::vector<float>(rig.bus[0], rig.bus[0] + 128)), 0.0f);
    rig.d.setGenTone(true);
    rig.run(std::vector<float>(128, 0.0f));
    // A tone that started over would begin with its silent stretch, and this first sample would be
    // 0.
    EXPECT_GT(std::fabs(rig.bus[0][0]), 0.0f);
}

TEST(TunerAudio, TheStrobeTurnsByCentsAndBackwardsWithoutSignal)
{
    TunerRig rig;
    rig.d.setDisplayMode(1);
    // A quarter of the block's length in seconds, about 0.000726, serves as the unit for the
    // strobe's movement per block.
    const float rate = 128.0f / 44100.0f * 0.25f;
    // The strobe's phase wraps within a span of 2, so a jump of more than 1 is read as a wrap:
    // from 0.9 to -0.9 is -1.8, which counts as +0.2.
    auto turned = [](float from, float to) {
        float moved = to - from;
        return moved < -1.0f ? moved + 2.0f : moved > 1.0f ? moved - 2.0f : moved;
    };
    rig.run(std::vector<float>(128, 0.0f));
    float before = rig.d.getStrobePhase();
    rig.run(std::vector<float>(128, 0.0f));
    EXPECT_NEAR(turned(before, rig.d.getStrobePhase()), -3.0f * rate, 1e-6f);

    // 442 Hz is 7.85 cents sharp of A4: the strobe turns at 8 x 0.05 per
    // second, whatever the reference.
    rig.d.setReference(442);
    // Two seconds let the pitch reading settle before the movement is measured over ten blocks.
    rig.run(sine(442.0, 44100 * 2));
    before = rig.d.getStrobePhase();
    rig.run(sine(442.0, 128 * 10));
    // In numbers: 8 x 0.2 x 0.000726 x 10 = 0.0116, the same as 0.4 per second over the 29 ms that
    // ten blocks last.
    EXPECT_NEAR(turned(before, rig.d.getStrobePhase()), 8.0f * 0.2f * rate * 10.0f, 1e-5f);

    rig.d.setDisplayMode(0); // cents: the strobe stands
    before = rig.d.getStrobePhase();
    rig.run(sine(442.0, 128 * 10));
    EXPECT_EQ(rig.d.getStrobePhase(), before);
}

TEST(TunerAudio, ABrokenSampleRateChangesNothing)
{
    TunerRig rig;
    rig.d.setPitch(69);
    const float increment = rig.d.getToneIncrement();
    rig.d.setSampleRate(0.0f, 128);
    rig.d.setSampleRate(-1.0f, 128);
    // Setting the pitch again makes the increment be worked out anew. Had a rate of 0 or -1 been
    // stored, it would show here as a changed value.
    rig.d.setPitch(69);
    EXPECT_EQ(rig.d.getToneIncrement(), increment);
    EXPECT_EQ(rig.d.getDetector().getSampleRate(), 44100.0f);
}

TEST_F(Tuner, TheBlockCarriesTheNamingMode)
{
    tuner()->setNamingMode(3);
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { tuner()->save(s); });
    // The mode is moved away from 3 before loading, so the 3 read afterwards can only come from
    // the block.
    tuner()->setNamingMode(0);
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { tuner()->load(s); });
    EXPECT_EQ(tuner()->getNamingMode(), 3);

    // A block written without it keeps the mode.
    const std::vector<uint8_t> old = saveToBytes([&](QZ::GP::Stream& s) {
        DB::ChunkBlockWrite block(&s, 1);
        // The qualified call skips the tuner's own save() and writes just the base component's
        // part, which leaves the naming mode out of the block.
        tuner()->Component::save(s);
        block.endBlockWrite();
    });
    tuner()->setNamingMode(5);
    loadFromBytes(old, [&](QZ::GP::Stream& s) { tuner()->load(s); });
    EXPECT_EQ(tuner()->getNamingMode(), 5);
}

TEST_F(Tuner, ADamagedBlockIsAChunkBlockErrorAndKeepsWhatWasRead)
{
    tuner()->setNamingMode(2);
    param("rf")->setValue(450);
    const std::vector<uint8_t> good = saveToBytes([&](QZ::GP::Stream& s) { tuner()->save(s); });
    // The live value moves away from the saved 450, so finding 450 at the end shows that a load
    // brought it in.
    param("rf")->setValue(440);
    // A damaged block may carry another reference than the one saved, so the callback asks only
    // that the value stays within 425 to 455.
    fuzzBlock(good, blockLoader(*tuner()), 4000, 200, [&] {
        int reference = 0;
        param("rf")->getValue(reference);
        EXPECT_GE(reference, 425);
        EXPECT_LE(reference, 455);
    });
    int reference = 0;
    param("rf")->getValue(reference);
    EXPECT_EQ(reference, 450);
    EXPECT_EQ(tuner()->getNamingMode(), 2);
}

}  // namespace Tuner_test
