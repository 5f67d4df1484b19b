/*
 * Checks Value, a number tagged with a mode, and AlphaNumericalValue, which can hold a text
 * instead. The main rule is that assignment converts the source into the target's mode and leaves
 * that mode alone, with rounding and limits depending on the target. The other tests cover the
 * setters, the rounding function, the comparisons and the passage between texts and numbers.
 */
#include "xgl/src/Controls/AlphaNumericalValue_XGL.h"
#include "xgl/src/Controls/Value_XGL.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace Value_test {

namespace {

using namespace QZ::XGL;

TEST(Value, ConversionTable)
{
    struct Case {
        Value target;
        Value source;
        eValueMode mode;
        double expected;
    };
    // This is the numeric part of a text value and is in string mode. It carries no number, so the
    // rows using it expect 0, not 7.
    const Value noValue = AlphaNumericalValue("7").getNumericalValue();
    // Floating-point sources round to the nearest integer, halves to the even one: 2.5 gives 2,
    // 3.5 gives 4 and 9.5 gives 10. Note targets are limited only at 127 and keep -3, while
    // channel targets are held in 0 to 16. Integer targets have no such limit. NaN and 3e9 give
    // INT32_MIN, but 2147483647.4 rounds back into range and is kept.
    const Case cases[] = {
        {Value(0.0f), Value(1.25f), eValueModeFloat, 1.25},
        {Value(0.0f), Value(-7, eValueModeInt), eValueModeFloat, -7.0},
        {Value(0.0f), Value(0.5), eValueModeFloat, 0.5},
        {Value(0.0f), noValue, eValueModeFloat, 0.0},
        {Value(0, eValueModeInt), Value(2.5f), eValueModeInt, 2.0},
        {Value(0, eValueModeInt), Value(3.5), eValueModeInt, 4.0},
        {Value(0, eValueModeInt), Value(-2.5), eValueModeInt, -2.0},
        {Value(0, eValueModeInt), Value(300, eValueModeNote), eValueModeInt, 300.0},
        {Value(5, eValueModeInt), noValue, eValueModeInt, 0.0},
        {Value(0, eValueModeNote), Value(300, eValueModeInt), eValueModeNote, 127.0},
        {Value(0, eValueModeNote), Value(126.6f), eValueModeNote, 127.0},
        {Value(0, eValueModeNote), Value(-3, eValueModeInt), eValueModeNote, -3.0},
        {Value(0, eValueModeChannel), Value(17, eValueModeInt), eValueModeChannel, 16.0},
        {Value(0, eValueModeChannel), Value(-1.0), eValueModeChannel, 0.0},
        {Value(0, eValueModeChannel), Value(9.5f), eValueModeChannel, 10.0},
        {Value(0.0), Value(0.1f), eValueModeDouble, double(0.1f)},
        {Value(0.0), Value(42, eValueModeChannel), eValueModeDouble, 42.0},
        {Value(1.0), noValue, eValueModeDouble, 0.0},
        {Value(0, eValueModeInt), Value(std::nan("")), eValueModeInt, double(INT32_MIN)},
        {Value(0, eValueModeInt), Value(3e9), eValueModeInt, double(INT32_MIN)},
        {Value(0, eValueModeInt), Value(2147483647.4), eValueModeInt, 2147483647.0},
        {Value(0, eValueModeInt), Value(-2147483648.4), eValueModeInt, double(INT32_MIN)},
    };
    for (const Case& c : cases) {
        Value v = c.target;
        v.setValue(c.source);
        EXPECT_EQ(v.getMode(), c.mode);
        // Reading through getDouble lets one comparison serve all modes, since a double holds each
        // 32-bit integer and float exactly.
        EXPECT_EQ(v.getDouble(), c.expected) << "from mode " << c.source.getMode() << " into " << c.mode;
    }
    // A string-mode target never changes.
    AlphaNumericalValue text("abc");
    // This assigns to the numeric part, not through AlphaNumericalValue::setValue, which would
    // replace the text as the last test shows.
    text.getNumericalValue().setValue(Value(3, eValueModeInt));
    EXPECT_EQ(text.getMode(), eValueModeString);
    EXPECT_EQ(text.getString(), "abc");
}

TEST(Value, SettersClampNotesAndChannels)
{
    Value v;
    // Notes have no lower limit, because ValueEditModel uses negative notes for its extra texts.
    const std::pair<int, int> notes[] = {{300, 127}, {127, 127}, {-3, -3}};
    for (auto [in, out] : notes) {
        v.setNote(in);
        EXPECT_EQ(v.getInt(), out);
        EXPECT_EQ(v.getMode(), eValueModeNote);
    }
    const std::pair<int, int> channels[] = {{17, 16}, {-1, 0}, {0, 0}, {5, 5}};
    for (auto [in, out] : channels) {
        v.setChannel(in);
        EXPECT_EQ(v.getInt(), out);
    }
    // The constructor stores the number as given; the limits apply in the setters and on
    // conversion.
    EXPECT_EQ(Value(300, eValueModeNote).getInt(), 300);
    // The lowest channel reported is 1 although setChannel accepts 0, so getMin cannot serve as
    // the lower limit of the setter.
    EXPECT_EQ(Value::getMin(eValueModeChannel).getInt(), 1);
    EXPECT_EQ(Value::getMax(eValueModeNote).getInt(), 127);
    EXPECT_EQ(Value::getMin(eValueModeInt).getInt(), INT32_MIN);
    EXPECT_EQ(Value::getMax(eValueModeFloat).getFloat(), FLT_MAX);
    // The lowest double is -DBL_MAX; DBL_MIN is the smallest positive normal number.
    EXPECT_EQ(Value::getMin(eValueModeDouble).getDouble(), -DBL_MAX);
}

TEST(Value, RoundsHalvesToEvenAndRefusesOutOfRange)
{
    // The range is checked on the rounded number: 2147483647.5 goes to the even 2147483648, which
    // no longer fits. INT32_MIN marks a refusal but is also the proper result for -2147483648.0,
    // so a caller cannot tell the two apart.
    const std::pair<double, int32_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {0.49999, 0}, {1.6, 2}, {-1.6, -2},
        {std::nan(""), INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MIN},
        {2147483647.5, INT32_MIN}, {-2147483648.0, INT32_MIN}, {2147483647.0, INT32_MAX},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(Value::roundToInt(in), out) << in;
    // Reading a floating-point value as an integer uses the same rounding as assigning it.
    EXPECT_EQ(Value(2.5f).getInt(), 2);
    EXPECT_EQ(Value(3.5).getInt(), 4);
}

TEST(Value, ComparesInItsOwnMode)
{
    EXPECT_TRUE(Value(2, eValueModeInt) < Value(3, eValueModeInt));
    EXPECT_TRUE(Value(3.0) > Value(2.0));
    EXPECT_TRUE(Value(1.5f) == Value(1.5f));
    EXPECT_TRUE(Value(1.5f) != Value(2.5f));
    // The other's payload is read in this mode: an int's bits are no float 1.
    EXPECT_FALSE(Value(1.0f) == Value(1, eValueModeInt));
    // NaN follows the usual floating-point rule and differs even from itself, so a Value holding
    // it cannot be found by comparing for equality.
    const Value nan(std::nanf(""));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(AlphaNumericalValue, TextOrderAndEquality)
{
    struct Case {
        const char* a;
        const char* b;
        bool less, greater, equal;
    };
    // Order goes by characters and ignores case, so "10" comes before "9". Equality respects case:
    // "abc" and "ABC" are neither less, greater nor equal, and a container sorted by < would treat
    // them as one key.
    const Case cases[] = {
        {"10", "9", true, false, false},
        {"abc", "ABD", true, false, false},
        {"abc", "ABC", false, false, false},
        {"ab", "abc", true, false, false},
        {"abc", "abc", false, false, true},
        {"b", "A", false, true, false},
    };
    for (const Case& c : cases) {
        const AlphaNumericalValue a{std::string(c.a)}, b{std::string(c.b)};
        EXPECT_EQ(a < b, c.less) << c.a << " " << c.b;
        EXPECT_EQ(a > b, c.greater) << c.a << " " << c.b;
        EXPECT_EQ(a == b, c.equal) << c.a << " " << c.b;
        EXPECT_EQ(a != b, !c.equal) << c.a << " " << c.b;
    }
}

TEST(AlphaNumericalValue, TextsAndNumbers)
{
    EXPECT_EQ(AlphaNumericalValue(42, eValueModeInt).getString(), "42");
    // A note prints as its plain number here; names such as C3 come from ValueEditModel.
    EXPECT_EQ(AlphaNumericalValue(60, eValueModeNote).getString(), "60");
    EXPECT_EQ(AlphaNumericalValue(0.1f).getString(), "0.1");
    EXPECT_EQ(AlphaNumericalValue(1e300).getString(), "1e+300");
    const AlphaNumericalValue text{std::string("2.5")};
    // The accessor decides whether the fraction of a text survives: getFloat reads 2.5, while
    // getDouble and getInt both give 2.
    EXPECT_FLOAT_EQ(text.getFloat(), 2.5f);
    EXPECT_EQ(text.getDouble(), 2.0);
    EXPECT_EQ(text.getInt(), 2);

    AlphaNumericalValue target{std::string("")};
    // A text target stays a text and takes the number's printed form.
    target.setValue(AlphaNumericalValue(7, eValueModeInt));
    EXPECT_EQ(target.getMode(), eValueModeString);
    EXPECT_EQ(target.getString(), "7");

    AlphaNumericalValue number(5, eValueModeInt);
    // A number target does not parse a text source, so "9" gives 0.
    number.setValue(AlphaNumericalValue(std::string("9")));
    EXPECT_EQ(number.getInt(), 0);
    number.setValue(AlphaNumericalValue(2.5));
    EXPECT_EQ(number.getInt(), 2);
}

} // namespace

}  // namespace Value_test
