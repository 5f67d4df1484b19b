/*
 * Checks how free rates and delay times are pulled to musical note values and how those values are
 * spelled. The expected figures fit a beat of half a second: a quarter note lasts 0.5 s and a
 * whole note 2 s. Two text helpers chain snapping and spelling, so their cases fail if either step
 * goes wrong.
 */
#include "dsp/src/NoteSync_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace NoteSync_test {

using namespace QZ::DSP;

namespace {

// Pitch scale with 440 Hz at 69 and 12 steps per doubling, since 17.3123 is 12 / ln 2: 880 Hz
// gives 81.
float noteOfHz(double hz) { return static_cast<float>(69.0 + 17.31234049066756 * std::log(hz / 440.0)); }

std::string rateText(float note)
{
    std::string s;
    NoteSync::rateText(NoteSync::syncedRate(note), s);
    return s;
}

std::string delayText(double seconds)
{
    std::string s;
    NoteSync::delayText(NoteSync::syncedDelay(seconds), s);
    return s;
}

} // namespace

TEST(NoteSync, RatesSnapToPowersOfTwoDottedOrTriplet)
{
    struct Case {
        double hz;
        float rate;
        NoteSync::eKind kind;
    };
    const double up4 = std::pow(2.0, 4.0 / 12.0);
    // A dotted rate is 4/3 of the power of two below it, a triplet 3/4 of the one above: 1.26 Hz
    // goes to 1.333 Hz, and 1.587 Hz to 2 x 3/4 = 1.5 Hz.
    const Case cases[] = {
        {1.1, 1.0f, NoteSync::eStraight},          // within 3 semitones of 1 Hz
        {1.0 * up4, 4.0f / 3.0f, NoteSync::eDotted},  // 4 semitones above 1 Hz
        {2.0 / up4, 1.5f, NoteSync::eTriplet},     // 4 semitones below 2 Hz
        {6.12, 6.0f, NoteSync::eTriplet},          // the vibrato's 6.12 Hz: 8 Hz x 3/4
        {0.01, 0.0078125f * 1.3333334f, NoteSync::eDotted}, // 2^-7 x 4/3
        {10.0, 8.0f * 1.3333334f, NoteSync::eDotted}, // 3.9 semitones above 8 Hz
        {0.9, 1.0f, NoteSync::eStraight},
    };
    for (const Case& c : cases) {
        const NoteSync::tRate r = NoteSync::syncedRate(noteOfHz(c.hz));
        EXPECT_NEAR(r.fRate, c.rate, 1e-3f * c.rate) << c.hz;
        EXPECT_EQ(r.eNoteKind, c.kind) << c.hz;
        EXPECT_FLOAT_EQ(r.fCyclesPerBeat, 0.5f * r.fRate) << c.hz;
    }
    // Exactly 3 semitones above a power of two is not raised.
    const float q = NoteSync::syncedRate(noteOfHz(2.0)).fPlainNote;
    // Rounding may leave q + 3 a little off, so the loops walk float by float until the difference
    // is exactly 3. Otherwise the case could miss the edge and test only one side of it.
    float note = q + 3.0f;
    while (note - q > 3.0f)
        note = std::nextafter(note, -1e9f);
    while (note - q < 3.0f)
        note = std::nextafter(note, 1e9f);
    ASSERT_EQ(note - q, 3.0f);
    const NoteSync::tRate edge = NoteSync::syncedRate(note);
    EXPECT_EQ(edge.eNoteKind, NoteSync::eStraight);
    EXPECT_NEAR(edge.fRate, 2.0f, 1e-4f);
    // Broken notes stay finite.
    EXPECT_TRUE(std::isfinite(NoteSync::syncedRate(std::numeric_limits<float>::quiet_NaN()).fRate));
    EXPECT_TRUE(std::isfinite(NoteSync::syncedRate(1e30f).fRate));
}

TEST(NoteSync, RateTexts)
{
    // The flanger's rate knob: f = 1 / (35 (1 - x)^4 + 0.0875) Hz.
    struct Case {
        float x;
        const char* text;
    };
    // The knob's period runs from 35.09 s at 0, close to 16 whole notes (32 s), down to 0.0875 s
    // at 1, close to a sixteenth triplet (0.0833 s).
    const Case cases[] = {{0.0f, "16/1"}, {0.1f, "8/1."}, {0.25f, "8/1T"}, {0.5f, "1/1"},   {0.6f, "1/2"},
                          {0.7f, "1/8."}, {0.75f, "1/8"}, {0.8f, "1/16"}, {0.9f, "1/32."}, {1.0f, "1/16T"}};
    for (const Case& c : cases) {
        const float a = (1.0f - c.x) * (1.0f - c.x);
        const float f = 1.0f / (35.0f * (a * a) + 0.0875f);
        // The same scale as noteOfHz with its constants folded: 69 - 17.31234 ln 440 = -36.376.
        EXPECT_EQ(rateText(std::log(f) * 17.31234f - 36.37632f), c.text) << c.x;
    }
    EXPECT_EQ(rateText(noteOfHz(1.1)), "1/2");
    EXPECT_EQ(rateText(noteOfHz(2.0)), "1/4");
    EXPECT_EQ(rateText(noteOfHz(0.25)), "2/1");
}

TEST(NoteSync, DelayTimesSnapToNoteValues)
{
    struct Case {
        double seconds;
        float length;
        NoteSync::eKind kind;
        const char* text;
    };
    // Dotted lengths are 3/2 of the straight note and triplets 2/3: 0.2 s becomes 0.125 x 1.5 =
    // 0.1875 s.
    const Case cases[] = {
        {0.3, 1.0f / 3.0f, NoteSync::eTriplet, "1/4T"},   {0.2, 0.1875f, NoteSync::eDotted, "1/16."},
        {0.449, 0.5f, NoteSync::eStraight, "1/4"},        {1.6126, 1.5f, NoteSync::eDotted, "1/2."},
        {0.5, 0.5f, NoteSync::eStraight, "1/4"},          {0.375, 0.375f, NoteSync::eDotted, "1/8."},
        {0.667, 2.0f / 3.0f, NoteSync::eTriplet, "1/2T"}, {2.0, 2.0f, NoteSync::eStraight, "1/1"},
        {0.010, 0.0104167f, NoteSync::eTriplet, "1/128T"}, {0.0115, 0.01171875f, NoteSync::eDotted, "1/256."},
        {0.015, 0.015625f, NoteSync::eStraight, "1/128"}, {0.005, 0.0052083f, NoteSync::eTriplet, "1/256T"},
    };
    for (const Case& c : cases) {
        const NoteSync::tDelay d = NoteSync::syncedDelay(c.seconds);
        EXPECT_NEAR(d.fSeconds, c.length, 1e-6f) << c.seconds;
        EXPECT_EQ(d.eNoteKind, c.kind) << c.seconds;
        EXPECT_EQ(delayText(c.seconds), c.text) << c.seconds;
    }
    // No time or a broken one stays finite and positive.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        const NoteSync::tDelay d = NoteSync::syncedDelay(bad);
        EXPECT_TRUE(std::isfinite(d.fSeconds) && d.fSeconds > 0.0f) << bad;
    }
}

TEST(NoteSync, TextsOfSlowValuesPrintWholeNotes)
{
    std::string s;
    // The number passed is the plain rate, before any dotted or triplet factor: n is twice it for
    // straight, four times it for dotted and equal to it for triplet.
    NoteSync::noteValueText(0.125f, NoteSync::eStraight, s); // n = 0.25
    EXPECT_EQ(s, "4/1");
    NoteSync::noteValueText(0.2f, NoteSync::eDotted, s); // n = 0.8: still 1 over n
    EXPECT_EQ(s, "1/1.");
    NoteSync::noteValueText(0.5f, NoteSync::eTriplet, s); // n = 0.5
    EXPECT_EQ(s, "2/1T");
}

}  // namespace NoteSync_test
