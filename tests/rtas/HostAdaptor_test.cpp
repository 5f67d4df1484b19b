// The host adaptor's conversions and its render guards: control values and
// texts, song positions from host ticks, the process group's types, and the
// render entry deciding between silence, bypass and processing.
#include "ab/src/BeatTickTime_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeControl_RTAS.h"
#include "rtas/NativeProcessGroup_RTAS.h"
#include "rtas/NativeRtasProcess_RTAS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace HostAdaptor_test {

using namespace QZ;

TEST(HostControls, ValueConversionsCoverTheSigned32BitRange)
{
    // The normalised range 0 to 1 spans all 32-bit values, with 0.5 at control value 0. Values
    // outside are clamped, and NaN gives the minimum.
    const struct {
        double normalised;
        int32_t control;
    } cases[] = {{0.0, INT32_MIN}, {1.0, INT32_MAX}, {0.5, 0}, {-3.0, INT32_MIN}, {7.0, INT32_MAX},
                 {std::nan(""), INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(HOSTLIB::doubleToLongControl(c.normalised), c.control) << c.normalised;
    // One control step is about 2.3e-10 of the range, so the tolerance leaves room for a few steps
    // of rounding.
    for (double v : {0.0, 0.125, 0.5, 0.999, 1.0})
        EXPECT_NEAR(HOSTLIB::longControlToExt(HOSTLIB::doubleToLongControl(v)), v, 1e-9) << v;
}

TEST(HostControls, TextsBecomeControlValuesWithinRange)
{
    // Texts use the range -1 to 1, unlike the conversion above: 0.5 times 2^31 is 1073741824. A
    // text of 1 would give 2^31, one too many for int32_t, and is clamped. Infinity counts as
    // unreadable and gives 0, not the maximum.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"0.5", 1073741824}, {"-1", INT32_MIN}, {"0", 0},     {"-0.25", -536870912},
                 {"1", INT32_MAX},    {"7.5", INT32_MAX}, {"-9", INT32_MIN}, {"junk", 0}, {"inf", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RTAS::NativeControl::ConvertStringToValue(c.text), c.value) << c.text;
}

TEST(HostControls, OnlyDigitsPointBackspaceAndArrowsAreValidKeys)
{
    // The list type is spelled out because it mixes char and int. 8 is backspace, 28 and 29 are
    // arrows.
    for (long key : std::initializer_list<long>{'0', '5', '9', '.', 8, 28, 29})
        EXPECT_TRUE(RTAS::NativeControl::IsKeyValid(key)) << key;
    for (long key : std::initializer_list<long>{'a', 'Z', '-', '+', ',', ' ', 0, 127})
        EXPECT_FALSE(RTAS::NativeControl::IsKeyValid(key)) << key;
}

TEST(HostControls, TheNameListGivesTheLongestNameThatFits)
{
    RTAS::PlugInControl record;
    // The length is needed since the string would otherwise end at the first zero. The 23
    // characters are 22 written ones and the literal's own terminator.
    record.nameList = std::string("Input Gain\0Gain\0Gn\0G\0\0", 23);
    const RTAS::NativeControl control(record, nullptr);
    EXPECT_EQ(control.GetNameOfLength(32), "Input Gain");
    EXPECT_EQ(control.GetNameOfLength(8), "Gain");
    EXPECT_EQ(control.GetNameOfLength(3), "Gn");
    // The limit includes a terminating zero, so even the one-letter G needs room for 2.
    EXPECT_EQ(control.GetNameOfLength(1), "");
}

TEST(HostControls, LongControlToFloatMapsTheRangeOntoMinToMax)
{
    EXPECT_FLOAT_EQ(RTAS::NativeRtasProcess::LongControlToFloat(INT32_MIN, -12.0f, 12.0f), -12.0f);
    // Control value 0 is the middle of the range, halfway between -12 and 12.
    EXPECT_FLOAT_EQ(RTAS::NativeRtasProcess::LongControlToFloat(0, -12.0f, 12.0f), 0.0f);
    EXPECT_NEAR(RTAS::NativeRtasProcess::LongControlToFloat(INT32_MAX, 0.0f, 1.0f), 1.0f, 1e-6f);
}

TEST(HostTransport, HostTicksBecomePositionsRoundedHalfUp)
{
    // A beat has 960000 host ticks and 240000 units, so four ticks make a unit. Adding 2 and
    // dividing by 4, rounded down, gives 0 for 1 tick and 1 for 2 to 4 ticks. For -4 it gives unit
    // -1, which is beat -1 plus 239999: the units stay positive and the beat carries the sign.
    const struct {
        int64_t ticks;
        int32_t beats;
        uint32_t units;
    } cases[] = {{1, 0, 0},          {2, 0, 1},          {3, 0, 1},          {4, 0, 1},
                 {960000, 1, 0},     {960000 * 5 + 8, 5, 2}, {-4, -1, 239999}, {-960000, -1, 0}};
    for (const auto& c : cases) {
        AB::BeatTickTime t;
        RTAS::NativeRtasProcess::positionOfHostTicks(c.ticks, t);
        EXPECT_EQ(t.beats, c.beats) << c.ticks;
        EXPECT_EQ(t.ticks, c.units) << c.ticks;
        EXPECT_DOUBLE_EQ(t.position, c.beats + c.units / 240000.0) << c.ticks;
    }
}

TEST(ProcessGroup, DefaultTypesAreStereoThenMonoInWithStereoOut)
{
    // The list is static and shared by all groups, so entries left by an earlier test would keep
    // the defaults out.
    RTAS::NativeProcessGroup::s_collProcessTypes.clear();
    const RTAS::NativeProcessGroup group;
    const std::vector<HOSTLIB::EffectType> types = group.CreateEffectTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].uri, "urn:quazar:korvane2:qzSS");
    EXPECT_EQ(types[0].inputStem, 1);
    EXPECT_EQ(types[1].uri, "urn:quazar:korvane2:qzMS");
    EXPECT_EQ(types[1].inputStem, 0);
    EXPECT_EQ(types[1].outputStem, 1);
    // A list filled beforehand gets no defaults.
    const RTAS::NativeProcessGroup again;
    EXPECT_EQ(RTAS::NativeProcessGroup::s_collProcessTypes.size(), 2u);
    // -1 marks a layout without a stem format. Layout numbers and stem formats are separate
    // scales: layout 10 has none, while layout 9 maps to format 10.
    for (uint32_t layout : {0u, 4u, 10u, 11u})
        EXPECT_EQ(RTAS::NativeProcessGroup::stemFormatOfLayout(layout), -1) << layout;
    EXPECT_EQ(RTAS::NativeProcessGroup::stemFormatOfLayout(9), 10);
}

}  // namespace HostAdaptor_test
