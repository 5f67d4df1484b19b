/*
 * Drives the pitch detector with synthetic notes, noise, silence and broken samples, and checks
 * both its outputs (frequency and gate) and the state inside it. Samples go in one at a time
 * through process(), or as blocks of two summed inputs through processSums(); getDetector() then
 * shows the coefficients, the estimate history and the voting that leads to a confirmed pitch.
 * State carries over from call to call, so successive feeds act as one continuous signal until
 * reset(), setSampleRate() or a non-finite sample clears it.
 */
#include "dsp/src/GuitarPitchDetector_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace GuitarPitchDetector_test {

using QZ::DSP::GuitarPitchDetector;

namespace {

using FDetector = GuitarPitchDetector::FDetector;

// A plucked string: six harmonics of falling weight, each dying away faster
// than the one below, after a 2 ms attack.
std::vector<float> pluck(double f, double sr, double seconds)
{
    // Harmonic k has weight 1/k and decay rate 0.7 + 0.5k per second: 1.2 for the fundamental, 3.7
    // for the sixth.
    std::vector<float> out(static_cast<size_t>(seconds * sr));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        double v = 0.0;
        for (int k = 1; k <= 6; ++k)
            v += std::sin(2.0 * M_PI * k * f * t) / k * std::exp(-t * (0.7 + 0.5 * k));
        // The linear attack starts at zero, so the note begins without a step; at 44.1 kHz it
        // lasts about 88 samples.
        out[i] = static_cast<float>(0.4 * v * std::min(1.0, t / 0.002));
    }
    return out;
}

std::vector<float> sine(double f, double sr, double seconds, double amplitude = 0.3)
{
    std::vector<float> out(static_cast<size_t>(seconds * sr));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * f * static_cast<double>(i) / sr));
    return out;
}

void feed(GuitarPitchDetector& d, const std::vector<float>& signal)
{
    for (float x : signal)
        d.process(x);
}

// Counts the windows that hold f. The lower bound is excluded and the upper included, so a value
// on the border of two adjoining windows counts once.
int windowsHolding(const FDetector::tWindow* windows, int n, float f)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += windows[i].fLower < f && f <= windows[i].fUpper ? 1 : 0;
    return count;
}

} // namespace

TEST(GuitarPitchDetector, CoefficientsFollowTheFastApproximations)
{
    // No rate is set here: the expected values below rest on the default of 44.1 kHz.
    GuitarPitchDetector d;
    const FDetector& f = d.getDetector();
    EXPECT_NEAR(f.aMeters[0].fTolerance, 1.0607222f, 2e-7f);
    EXPECT_NEAR(f.fThresholdLinear, 0.0096675f, 1e-7f);
    // The exact power is about 0.35481. The tolerance is tighter than that gap, so replacing the
    // approximation with an exact pow would fail here.
    EXPECT_NEAR(GuitarPitchDetector::fastPow2(-1.4948684f), 0.35518f, 1e-5f);
    for (const auto& m : f.aMeters) {
        EXPECT_FLOAT_EQ(m.fFloor, 2.0f / 44100.0f);
        EXPECT_EQ(m.fFloorT, m.fFloor);
        EXPECT_EQ(m.fFloorP1, m.fFloor);
        EXPECT_EQ(m.fFloorP2, m.fFloor);
    }
    EXPECT_FLOAT_EQ(f.aTimeIncrements[3], 1.0f / 44100.0f);
    // Release coefficients are ln 2 over the half-life in samples: 0.1 s is 4410 samples, 25 ms is
    // 1102.5.
    EXPECT_FLOAT_EQ(f.fPitchRelease, 0.693147f / 4410.0f);
    EXPECT_FLOAT_EQ(f.fLevelRelease, 0.693147f / 1102.5f);
    // Corner limits: 8 Hz at a low rate rises to the floor, 4 kHz above the
    // top stops there.
    EXPECT_FLOAT_EQ(GuitarPitchDetector::limitCorner(8.0f, 44100.0f), 8.0f);
    // The floor at 44.1 kHz is about 1.79 Hz, so 8 Hz passed unchanged above while 0.1 Hz is
    // raised.
    EXPECT_FLOAT_EQ(GuitarPitchDetector::limitCorner(0.1f, 44100.0f), 44100.0f * 4.0690105e-5f);
    // The top is a fixed share of the rate: at 8 kHz it is about 3765 Hz, so 4000 Hz is cut to
    // that.
    EXPECT_FLOAT_EQ(GuitarPitchDetector::limitCorner(4000.0f, 8000.0f), 8000.0f * 0.47058824f);
    // 0.1 s at 5 Hz is half a sample, which would give 1.386; the result of ln 2 shows the length
    // held to at least one sample.
    EXPECT_FLOAT_EQ(GuitarPitchDetector::releaseCoefficient(0.1f, 5.0f), 0.693147f);
    // The shelf is -18 dB at the top: b0 + b1 + b2 over 1 - a1 - a2 at DC is
    // 1, at Nyquist close to A^2.
    const float dc = (f.fShB0 + f.fShB1 + f.fShB2) / (1.0f - f.fShA1 - f.fShA2);
    EXPECT_NEAR(dc, 1.0f, 0.01f);
    // At Nyquist z is -1, which flips the sign of the odd terms b1 and a1 compared with the DC sum
    // above.
    const float nyq = (f.fShB0 - f.fShB1 + f.fShB2) / (1.0f + f.fShA1 - f.fShA2);
    EXPECT_NEAR(20.0f * std::log10(nyq), -18.0f, 0.5f);
}

TEST(GuitarPitchDetector, ResetPrimesTheGraph)
{
    GuitarPitchDetector d;
    feed(d, sine(220.0, 44100.0, 0.5));
    // The gate must be open first, or the checks after the reset would pass without anything
    // having been cleared.
    ASSERT_EQ(d.getGate(), 1.0f);
    ASSERT_TRUE(d.setSampleRate(44100.0)); // the same rate clears too
    const FDetector& f = d.getDetector();
    EXPECT_EQ(d.getGate(), 0.0f);
    EXPECT_EQ(d.getFrequency(), 10.0f);
    // The first history slot is primed with half the sample rate, not zero; the other slots start
    // empty.
    EXPECT_FLOAT_EQ(f.aHistory[0], 22050.0f);
    for (int h = 1; h < FDetector::kHistory; ++h)
        EXPECT_EQ(f.aHistory[h], 0.0f);
    EXPECT_EQ(f.fConfirmed, 0.0f);
    for (float prevDiff : f.aPrevDiff)
        EXPECT_GT(prevDiff, 0.0f);
    // Silence: nothing crosses, the gate stays closed.
    feed(d, std::vector<float>(4410, 0.0f));
    EXPECT_EQ(d.getGate(), 0.0f);
    EXPECT_EQ(d.getFrequency(), 10.0f);
    EXPECT_FLOAT_EQ(f.aHistory[0], 22050.0f);
}

// One row of the note table; plucked chooses the decaying string over the steady sine.
struct tNoteCase {
    double frequency;
    double sampleRate;
    bool plucked;
};

class GuitarPitchDetectorNotes : public ::testing::TestWithParam<tNoteCase> {};

TEST_P(GuitarPitchDetectorNotes, ReadsWithinHalfAPercent)
{
    const tNoteCase c = GetParam();
    GuitarPitchDetector d;
    ASSERT_TRUE(d.setSampleRate(c.sampleRate));
    // After 1.5 s the pluck's fundamental has decayed to about 0.4 * exp(-1.8) = 0.066, still well
    // above the gate threshold, so the gate must be open at the last sample.
    feed(d, c.plucked ? pluck(c.frequency, c.sampleRate, 1.5) : sine(c.frequency, c.sampleRate, 1.5));
    EXPECT_EQ(d.getGate(), 1.0f);
    // Half a percent is 2.2 Hz at 440 Hz, so a reading an octave off fails by far.
    EXPECT_NEAR(d.getFrequency(), c.frequency, c.frequency * 0.005) << c.frequency << " Hz at " << c.sampleRate;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuitarPitchDetectorNotes,
    ::testing::Values(tNoteCase{41.2, 44100.0, true}, tNoteCase{55.0, 48000.0, true}, tNoteCase{82.41, 44100.0, true},
                      tNoteCase{110.0, 48000.0, true}, tNoteCase{146.83, 44100.0, true}, tNoteCase{196.0, 48000.0, true},
                      tNoteCase{246.94, 44100.0, true}, tNoteCase{329.63, 48000.0, true}, tNoteCase{440.0, 44100.0, true},
                      tNoteCase{41.2, 48000.0, false}, tNoteCase{98.0, 44100.0, false}, tNoteCase{440.0, 48000.0, false},
                      tNoteCase{659.26, 44100.0, false}, tNoteCase{1000.0, 44100.0, false},
                      tNoteCase{1000.0, 48000.0, false}));

// Noise on the string makes some estimates miss the windows, so both the accepting and the
// refusing branch can be exercised. The fixed seed keeps the noise the same from run to run.
TEST(GuitarPitchDetector, AnEstimateNeedsSixVotesAndSevenLaterAcceptancesToConfirm)
{
    GuitarPitchDetector d;
    std::mt19937 rng(48);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> signal = pluck(110.0, 44100.0, 1.0);
    for (float& x : signal)
        x += noise(rng);
    // Bound once and read after every sample, so it has to refer to the live state, not to a
    // snapshot.
    const FDetector& f = d.getDetector();
    int acceptances = 0;
    bool confirmedAt8 = false;
    for (float x : signal) {
        d.process(x);
        if (f.iReported != 0) {
            // Votes are recounted from the windows as process() left them: six or more must go
            // with an accepted estimate, five or fewer with a refused one.
            const int votes = windowsHolding(f.aMeterWindows, FDetector::kMeters, f.fNewest);
            if (f.iAccepted != 0) {
                EXPECT_GE(votes, 6);
            } else {
                EXPECT_LE(votes, 5);
            }
        }
        // The first seven acceptances must leave the confirmed pitch at zero; the eighth must set
        // it.
        if (f.iAccepted != 0) {
            ++acceptances;
            if (acceptances <= 7) {
                EXPECT_EQ(f.fConfirmed, 0.0f) << acceptances;
            } else if (acceptances == 8) {
                confirmedAt8 = f.fConfirmed > 0.0f;
            }
        }
    }
    // The checks in the loop are conditional; this proves that enough estimates were accepted to
    // reach them.
    EXPECT_GT(acceptances, 8);
    EXPECT_TRUE(confirmedAt8);
}

TEST(GuitarPitchDetector, TheGateClosesAtTheThresholdAndFreezesTheOutput)
{
    GuitarPitchDetector d;
    // A level equal to the threshold must not open the gate; 0.0098, about 1.4 % higher, must do
    // so within ten samples.
    feed(d, std::vector<float>(4410, 0.0096675f)); // exactly at the threshold
    EXPECT_EQ(d.getGate(), 0.0f);
    feed(d, std::vector<float>(10, 0.0098f));
    EXPECT_EQ(d.getGate(), 1.0f);

    d.reset();
    feed(d, sine(196.0, 44100.0, 1.0));
    ASSERT_EQ(d.getGate(), 1.0f);
    float held = 0.0f;
    // Stays -1 if the gate never closes, which then fails the lower bound on the closing time
    // below.
    int closedAt = -1;
    for (int i = 0; i < 44100; ++i) {
        d.process(0.0f);
        if (d.getGate() == 0.0f && closedAt < 0) {
            closedAt = i;
            held = d.getFrequency();
        }
        // From the closing sample on, the frequency must hold its last value exactly, not drift or
        // fall back to 10.
        if (closedAt >= 0) {
            ASSERT_EQ(d.getGate(), 0.0f);
            ASSERT_EQ(d.getFrequency(), held);
        }
    }
    EXPECT_NEAR(held, 196.0f, 1.0f);
    // From a level near 0.3 the 25 ms half-life reaches 0.0097 after about
    // five half-lives.
    EXPECT_GT(closedAt, 4 * 1102);
    EXPECT_LT(closedAt, 6 * 1102);
}

TEST(GuitarPitchDetector, OutputStaysInRangeAndBrokenInputResets)
{
    GuitarPitchDetector d;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-4.0f, 4.0f);
    for (int i = 0; i < 44100; ++i) {
        d.process(i % 2 == 0 ? any(rng) : -any(rng));
        ASSERT_GE(d.getFrequency(), 10.0f);
        ASSERT_LE(d.getFrequency(), 10000.0f);
    }
    feed(d, sine(330.0, 44100.0, 0.5));
    ASSERT_EQ(d.getGate(), 1.0f);
    // In recursive filters a NaN would persist in the state, so a single one must bring the
    // detector back to its reset values.
    d.process(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(d.getGate(), 0.0f);
    EXPECT_EQ(d.getFrequency(), 10.0f);
    EXPECT_EQ(d.getDetector().fConfirmed, 0.0f);
    d.process(std::numeric_limits<float>::infinity());
    EXPECT_EQ(d.getFrequency(), 10.0f);
}

TEST(GuitarPitchDetector, RefusesABrokenSampleRate)
{
    GuitarPitchDetector d;
    // A rate other than the default, so that a refused call falling back to 44.1 kHz would show.
    ASSERT_TRUE(d.setSampleRate(48000.0));
    EXPECT_FALSE(d.setSampleRate(0.0));
    EXPECT_FALSE(d.setSampleRate(-44100.0));
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through.
    EXPECT_FALSE(d.setSampleRate(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(d.getSampleRate(), 48000.0f);
    EXPECT_FLOAT_EQ(d.getDetector().fSampleRate, 48000.0f);
}

TEST(GuitarPitchDetector, ACopyOfTheBytesIsTheSameDetector)
{
    GuitarPitchDetector a;
    feed(a, sine(150.0, 44100.0, 0.4));
    GuitarPitchDetector b;
    // Copying raw bytes works only while the detector holds no pointers into itself; a member that
    // did would tie b to a's state.
    std::memcpy(static_cast<void*>(&b), &a, sizeof(a));
    const std::vector<float> more = sine(150.0, 44100.0, 0.2);
    feed(a, more);
    feed(b, more);
    EXPECT_EQ(a.getFrequency(), b.getFrequency());
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a)));
}

// The tuner measures a block in one call (its two inputs summed): on the
// baseline path and on the processor's own it goes through the same states
// bit for bit as sample by sample, through a note, a change of note, silence
// and a broken sample (which resets) in blocks of several lengths.
TEST(GuitarPitchDetector, ABlockOfSumsIsTheSamplesOneByOne)
{
    using QZ::DSP::CpuFeatures;
    std::vector<float> left = pluck(110.0, 44100.0, 0.6);
    const std::vector<float> higher = sine(196.0, 44100.0, 0.4, 0.2);
    left.insert(left.end(), higher.begin(), higher.end());
    left.resize(left.size() + 4410, 0.0f);
    const std::vector<float> again = pluck(82.4, 44100.0, 0.3);
    left.insert(left.end(), again.begin(), again.end());
    // The take has 61740 frames, so the NaN falls at frame 30870, inside the 196 Hz note.
    left[left.size() / 2] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> right(left.size());
    // A stride of 7 makes the right input differ from the left and also brings the NaN into it at
    // several frames, the last being 57330. That leaves 4410 frames for the gate to open again
    // before the final check.
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = 0.25f * left[(i * 7) % left.size()];

    for (const bool baseline : {true, false}) {
        SCOPED_TRACE(baseline ? "baseline" : "the processor's path");
        // Set before the detectors are built, so both live wholly on the chosen path.
        CpuFeatures::holdToBaseline(baseline);
        GuitarPitchDetector one;
        GuitarPitchDetector blocks;
        size_t done = 0;
        for (int b = 0; done < left.size(); ++b) {
            // Lengths cycle through 128, 1 and 37, cut to what remains: the last block has 25
            // frames.
            const size_t n = std::min<size_t>(left.size() - done, b % 3 == 0 ? 128 : (b % 3 == 1 ? 1 : 37));
            blocks.processSums(left.data() + done, right.data() + done, static_cast<int>(n));
            for (size_t i = done; i < done + n; ++i)
                one.process(left[i] + right[i]);
            done += n;
            // Comparing the whole object after each block catches a difference in hidden state
            // before it reaches the outputs.
            ASSERT_EQ(0, std::memcmp(&one, &blocks, sizeof(one))) << "after frame " << done;
        }
        EXPECT_EQ(one.getGate(), 1.0f);
    }
    CpuFeatures::holdToBaseline(false);
}

}  // namespace GuitarPitchDetector_test
