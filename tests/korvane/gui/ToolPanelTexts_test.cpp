// The texts and positions the tool panels show: file names, sample counts
// as time, the foot controller's preset number, the metronome's beat
// positions and its lamp's steps.
#include "gp/src/Files/FileName_GP.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"

#include <gtest/gtest.h>

#include <limits>

namespace ToolPanelTexts_test {

using QZ::VANE::GUI::ToolPanelTexts;

TEST(ToolPanelTexts, AFileShowsItsNameAndExtensionOnly)
{
    EXPECT_EQ(ToolPanelTexts::fileText(QZ::GP::FileName("Root:home:me:hiclave.wav"), "no file"), "hiclave.wav");
    EXPECT_EQ(ToolPanelTexts::fileText(QZ::GP::FileName(), "no file"), "no file");
    // A path that ends in its separator names a folder and has no file part, so it gets the
    // fallback text just as an empty FileName does.
    EXPECT_EQ(ToolPanelTexts::fileText(QZ::GP::FileName("Root:home:me:"), "no file loaded"), "no file loaded");
}

// Milliseconds are cut, not rounded: 44099 / 44100 is 999.98 ms and shows 0.999, and 44 samples
// are 0.998 ms and show 0.000. Negative counts, NaN and rates of zero or below give zero time. The
// last case stops at 4294967295 ms, the largest unsigned 32-bit value.
TEST(ToolPanelTexts, SampleCountsBecomeSecondsAndTruncatedMilliseconds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double samples, rate;
        const char* text;
    } cases[] = {
        {0, 44100, "0.000 s"},        {44100, 44100, "1.000 s"},      {44099, 44100, "0.999 s"},
        {66150, 44100, "1.500 s"},    {44.0, 44100, "0.000 s"},       {45.0, 44100, "0.001 s"},
        {123456789, 48000, "2572.016 s"}, {-5, 44100, "0.000 s"},     {44100, 0, "0.000 s"},
        {44100, -1, "0.000 s"},       {nan, 44100, "0.000 s"},        {1e15, 1, "4294967.295 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolPanelTexts::samplesToTime(c.samples, c.rate), c.text) << c.samples << " at " << c.rate;
}

TEST(ToolPanelTexts, ThePresetNumberHasThreeDigits)
{
    // Without a preset the number is ignored. Otherwise the zero-based index is shown plus one, so
    // 11 becomes "012" and -1 becomes "000".
    EXPECT_EQ(ToolPanelTexts::presetNumber(false, 3), "---");
    EXPECT_EQ(ToolPanelTexts::presetNumber(true, 11), "012");
    EXPECT_EQ(ToolPanelTexts::presetNumber(true, -1), "000");
    EXPECT_EQ(ToolPanelTexts::presetNumber(true, 127), "128");
}

// The first argument picks the row and the second the beat, counted from 1; beat 0 and beats past
// the row's end give 0. EXPECT_FLOAT_EQ allows only four units in the last place, so 0.90909f is
// not interchangeable with 10/11.
TEST(ToolPanelTexts, BeatPositionsFollowTheNumeratorsRow)
{
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(4, 1), 0.0f);
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(4, 2), 0.23809524f);
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(7, 4), 0.5f) << "7/8 (3+4) runs the 7-beat row";
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(7, 7), 0.90909f);
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(13, 13), 1.0f);
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(2, 3), 0.0f) << "beyond the row";
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(1, 1), 0.0f) << "no metre: the 4-beat row";
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(99, 3), 0.5454f) << "an unknown metre: the 4-beat row";
    EXPECT_FLOAT_EQ(ToolPanelTexts::beatPosition(4, 0), 0.0f);
}

TEST(ToolPanelTexts, TheLampStepsDarkerOnePerTick)
{
    // An accent (6): 6, 5, 4, then dark; a beat (3): 3, 2, 1, then dark.
    EXPECT_EQ(ToolPanelTexts::nextLampFrame(6), 5u);
    EXPECT_EQ(ToolPanelTexts::nextLampFrame(5), 4u);
    // Counting down by one would give 3 here, which is where a plain beat starts, and an accent
    // would then run on through the beat's frames. The accent therefore goes from 4 straight to
    // dark.
    EXPECT_EQ(ToolPanelTexts::nextLampFrame(4), 0u);
    EXPECT_EQ(ToolPanelTexts::nextLampFrame(3), 2u);
    EXPECT_EQ(ToolPanelTexts::nextLampFrame(1), 0u);
    // Dark is the resting state: further ticks keep 0, and the unsigned frame must not wrap below
    // it.
    EXPECT_EQ(ToolPanelTexts::nextLampFrame(0), 0u);
}

}  // namespace ToolPanelTexts_test
