/*
 * Checks how parameter values are converted between the normed range 0 to 1, real values and
 * streamed values, and how adaptors hand real values to audio data. The base conversions pass
 * floats through and round or threshold the other types; the linear ones first map onto a range.
 * The conversions to bool and int run under all four rounding modes and must give the same results
 * in each. Bad input such as NaN or huge numbers must still give a defined result.
 */
#include "src/components/Framework/DirectAccessValueAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/StreamValueConverter_COMP.h"
#include "src/components/Framework/ValueConverter_COMP.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace ValueConverter_test {

using namespace QZ::VANE::COMP;

namespace {

// A component-style adaptor: keeps the last value itself.
template <typename T>
class RememberingAdaptor : public LinearValueConverter<T> {
public:
    RememberingAdaptor(float minimum, float maximum) : LinearValueConverter<T>(minimum, maximum) {}
    void onValueChanged(ComponentAudioData*, const T& real) override { m_last = real; }
    T getRealValue(ComponentAudioData*) override { return m_last; }
    T m_last{};
};

// The adaptors under test write to level and power. The fields before and after them show whether
// a write went past its target.
struct tFakeAudioData {
    double before;
    float level;
    bool power;
    char after[7];
};

// The audio thread rounds toward minus infinity; every conversion must give
// the same results there as in the default mode.
class RoundingModes : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The rounding mode is state of the thread and outlives a test, so it is saved here and
        // put back in TearDown.
        m_saved = std::fegetround();
        ASSERT_EQ(std::fesetround(GetParam()), 0);
    }
    void TearDown() override { std::fesetround(m_saved); }
    int m_saved = FE_TONEAREST;
};

const float c_nan = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST_P(RoundingModes, BaseConversions)
{
    const ValueConverter<bool> b;
    // The threshold is strict: exactly 0.5 is still false. NaN is false too, as it compares
    // greater than nothing.
    EXPECT_FALSE(b.normed2Real(0.5f));
    EXPECT_TRUE(b.normed2Real(0.5001f));
    EXPECT_FALSE(b.normed2Real(0.0f));
    EXPECT_TRUE(b.normed2Real(1.0f));
    EXPECT_FALSE(b.normed2Real(c_nan));
    EXPECT_EQ(b.real2Normed(true), 1.0f);
    EXPECT_EQ(b.real2Normed(false), 0.0f);

    const ValueConverter<int> i;
    // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Rounding by the
    // current mode would turn 1.5 into 1 under FE_DOWNWARD. NaN gives 0 and 1e20 stops at the
    // int32 maximum, where a plain cast would be undefined.
    struct { float n; int real; } intCases[] = {
        {0.0f, 0}, {0.5f, 0}, {0.5001f, 1}, {1.0f, 1}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2},
        {0.4999f, 0}, {c_nan, 0}, {1e20f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : intCases)
        EXPECT_EQ(i.normed2Real(c.n), c.real) << c.n;
    EXPECT_EQ(i.real2Normed(1), 1.0f);

    const ValueConverter<float> f;
    EXPECT_EQ(f.normed2Real(0.3f), 0.3f);
    EXPECT_EQ(f.real2Normed(0.7f), 0.7f);
}

TEST_P(RoundingModes, LinearIntRoundsHalfToEven)
{
    const RememberingAdaptor<int> a(0.0f, 4.0f);
    // The value is scaled by 4 before it is rounded: 0.375 becomes 1.5 and gives 2, 0.625 becomes
    // 2.5 and also gives 2, 0.875 becomes 3.5 and gives 4.
    struct { float n; int real; } cases[] = {
        {0.0f, 0}, {0.125f, 0}, {0.25f, 1}, {0.375f, 2}, {0.5f, 2}, {0.625f, 2}, {0.875f, 4}, {1.0f, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.normed2Real(c.n), c.real) << c.n;
    // Quarters are exact in a float, so the way there and back loses nothing in any mode.
    for (int v = 0; v <= 4; ++v)
        EXPECT_EQ(a.normed2Real(a.real2Normed(v)), v);
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundingModes, ::testing::Values(FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO));

TEST(LinearValueConverter, FloatMapsRangeWithoutClamping)
{
    RememberingAdaptor<float> a(-60.0f, 12.0f);
    EXPECT_FLOAT_EQ(a.normed2Real(0.0f), -60.0f);
    EXPECT_FLOAT_EQ(a.normed2Real(1.0f), 12.0f);
    EXPECT_FLOAT_EQ(a.normed2Real(0.5f), -24.0f);
    EXPECT_FLOAT_EQ(a.real2Normed(-24.0f), 0.5f);
    // (30 + 60) / 72 = 1.25.
    EXPECT_FLOAT_EQ(a.real2Normed(30.0f), 1.25f); // not clamped: the parameter clamps
    // The step 0.0625 is exact in binary, so the loop really reaches 1.0.
    for (float n = 0.0f; n <= 1.0f; n += 0.0625f)
        EXPECT_NEAR(a.real2Normed(a.normed2Real(n)), n, 1e-6f);

    a.onValueChanged(nullptr, 3.0f);
    EXPECT_EQ(a.getRealValue(nullptr), 3.0f);

    // Used through its base, as a parameter does.
    std::unique_ptr<ValueAdaptor<float>> owned = std::make_unique<RememberingAdaptor<float>>(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(owned->normed2Real(0.25f), 2.5f);
}

TEST(LinearValueConverter, IntNegativeRangeAndBadInputStayDefined)
{
    const RememberingAdaptor<int> a(-12.0f, 12.0f);
    EXPECT_EQ(a.normed2Real(0.0f), -12);
    EXPECT_EQ(a.normed2Real(1.0f), 12);
    EXPECT_EQ(a.normed2Real(0.5f), 0);
    EXPECT_FLOAT_EQ(a.real2Normed(6), 0.75f);
    // NaN gives 0, not the minimum of -12, and infinity gives the int32 maximum, not 12: the
    // result is not held to the range.
    EXPECT_EQ(a.normed2Real(c_nan), 0);
    EXPECT_EQ(a.normed2Real(std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::max());
}

TEST(DirectAccessValueAdaptor, StoresAtItsPositionOnly)
{
    tFakeAudioData data{};
    // A nonzero pattern, so that a stray write of zeros would show as well.
    std::memset(&data, 0x5A, sizeof data);
    const tFakeAudioData untouched = data;

    DirectAccessValueAdaptor<float> level(offsetof(tFakeAudioData, level));
    DirectAccessValueAdaptor<bool> power(offsetof(tFakeAudioData, power));
    // The struct is no ComponentAudioData; the pointer serves only as the base address to which
    // the adaptor adds its offset.
    auto* audio = reinterpret_cast<ComponentAudioData*>(&data);

    level.onValueChanged(audio, 0.75f);
    power.onValueChanged(audio, true);
    EXPECT_EQ(data.level, 0.75f);
    EXPECT_TRUE(data.power);
    EXPECT_EQ(level.getRealValue(audio), 0.75f);
    EXPECT_TRUE(power.getRealValue(audio));
    EXPECT_EQ(std::memcmp(&data.before, &untouched.before, sizeof data.before), 0);
    EXPECT_EQ(std::memcmp(data.after, untouched.after, sizeof data.after), 0);

    // The audio side changing the field shows through getRealValue.
    data.power = false;
    // The adaptor keeps no copy of the value but reads the field on each call.
    EXPECT_FALSE(power.getRealValue(audio));

    // Base conversions.
    EXPECT_TRUE(power.normed2Real(0.75f));
    EXPECT_EQ(level.normed2Real(0.3f), 0.3f);
}

TEST(StreamValueConverter, IdentityByDefault)
{
    const StreamValueConverter<int> i;
    EXPECT_EQ(i.real2Streamed(7), 7);
    EXPECT_EQ(i.streamed2Real(-3), -3);
    const StreamValueConverter<bool> b;
    EXPECT_TRUE(b.streamed2Real(true));
    const StreamValueConverter<float> f;
    EXPECT_EQ(f.real2Streamed(0.5f), 0.5f);
}

}  // namespace ValueConverter_test
