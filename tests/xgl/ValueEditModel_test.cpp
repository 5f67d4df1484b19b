/*
 * Checks ValueEditModel, which holds an edited value with its mode, range and text format, by
 * driving it as an edit control would: set a mode, set a range, then set, type, drag or step a
 * value and read back the number or its text. Nearly every test walks a table of cases and builds
 * a new model per row, so no row inherits state from another. The last tests call the static
 * adjustFormat directly and check that what it returns can be handed to a printf-style formatter
 * together with a single number of the given mode.
 */
#include "xgl/src/Detail/ValueEditModel_XGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace ValueEditModel_test {

namespace {

using namespace QZ::XGL;
using QZ::XGL::DETAIL::ValueEditModel;

// No text expected in these tests contains an "x", so a result that picked up the second argument
// would fail the comparison.
std::string textOf(const ValueEditModel& model) { return model.convertValueToString(model.getValue(), "x"); }

TEST(ValueEditModel, Defaults)
{
    ValueEditModel model;
    EXPECT_EQ(model.getValueMode(), eValueModeFloat);
    EXPECT_EQ(model.getValueMin().getFloat(), 0.0f);
    EXPECT_EQ(model.getValueMax().getFloat(), 1.0f);
    EXPECT_EQ(model.getValueFormat(), "%g");
    EXPECT_EQ(textOf(model), "0");
    EXPECT_EQ(model.getSliderMode(), ValueEditModel::eSliderModeLinear);
    // 10 pixels up at 0.2 per pixel: 2, held at the maximum.
    ValueEditModel dragged;
    // A negative distance means upwards and raises the value. dragValue works from the value
    // passed in, and its result is stored by setValue.
    dragged.setValue(dragged.dragValue(dragged.getValue(), -10, false));
    EXPECT_EQ(dragged.getValue().getFloat(), 1.0f);
}

TEST(ValueEditModel, ModesConvertTheRange)
{
    // min and max are the range expected right after the mode is set, before any value is; shown
    // is the number then stored, and text is how it must read.
    struct Case {
        eValueMode mode;
        double min, max;
        int shown;
        const char* text;
    };
    // A note's octave is note / 12 - 2: 60 gives 5 - 2 = 3, hence C3, and 127 is 10 * 12 + 7,
    // hence G8. 300 is held at 127 and so reads the same. Channel 0 reads "omni" instead of a
    // number.
    const Case cases[] = {
        {eValueModeInt, 0, 100, 42, "42"},
        {eValueModeNote, 0, 127, 60, "C3"},
        {eValueModeNote, 0, 127, 0, "C-2"},
        {eValueModeNote, 0, 127, 127, "G8"},
        {eValueModeNote, 0, 127, 300, "G8"},
        {eValueModeChannel, 0, 16, 0, "omni"},
        {eValueModeChannel, 0, 16, 16, "16"},
        {eValueModeDouble, 0, 1, 1, "1"},
    };
    for (const Case& c : cases) {
        ValueEditModel model;
        model.setValueMode(c.mode);
        EXPECT_EQ(model.getValueMin().getDouble(), c.min) << c.mode;
        EXPECT_EQ(model.getValueMax().getDouble(), c.max) << c.mode;
        model.setValue(Value(c.shown, eValueModeInt));
        EXPECT_EQ(textOf(model), c.text) << c.mode << " " << c.shown;
    }
    // Going from double to float keeps a custom range instead of restoring 0 to 1. The maximum
    // 1e300 does not fit a float, so it must become the largest finite float, not infinity.
    ValueEditModel wide;
    wide.setValueMode(eValueModeDouble);
    wide.setValueMin(Value(-5.0));
    wide.setValueMax(Value(1e300));
    wide.setValueMode(eValueModeFloat);
    EXPECT_EQ(wide.getValueMin().getFloat(), -5.0f);
    EXPECT_EQ(wide.getValueMax().getFloat(), 3.4028234663852886e+38f);
}

TEST(ValueEditModel, ClampsAndRefusesNotANumber)
{
    ValueEditModel model;
    model.setValueMin(Value(-1.0f));
    // One model serves all rows, so their order counts: the row before NAN leaves -1, which is
    // also what the NAN row expects. Since NaN equals nothing, a stored NaN would fail the
    // comparison.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-3.0f, -1.0f}, {NAN, -1.0f}};
    for (auto [in, out] : cases) {
        model.setValue(Value(in));
        EXPECT_EQ(model.getValue().getFloat(), out) << in;
    }
}

TEST(ValueEditModel, TypedEntry)
{
    struct Case {
        eValueMode mode;
        const char* text;
        bool accepted;
        double value;
    };
    // Blanks around a number are accepted, but the rest of the text has to be a number of the
    // mode, so "42abc" and "4.5" fail as integers. Names ignore case, and F#4 is (4 + 2) * 12 + 6
    // = 78. Notes stop at 127 and channels at 16. The 1e3 row gives 1000 although the default
    // maximum is 1, so parseText does not apply the model's range; that is left to setValue.
    const Case cases[] = {
        {eValueModeInt, "  42  ", true, 42},
        {eValueModeInt, "42abc", false, 0},
        {eValueModeInt, "", false, 0},
        {eValueModeInt, "4.5", false, 0},
        {eValueModeFloat, "0.25", true, 0.25},
        {eValueModeFloat, "x", false, 0},
        {eValueModeDouble, "1e3", true, 1000},
        {eValueModeNote, "c3", true, 60},
        {eValueModeNote, "F#4", true, 78},
        {eValueModeNote, "200", true, 127},
        {eValueModeChannel, "omni", true, 0},
        {eValueModeChannel, "OMNI", true, 0},
        {eValueModeChannel, "20", true, 16},
        {eValueModeChannel, "two", false, 0},
    };
    for (const Case& c : cases) {
        ValueEditModel model;
        model.setValueMode(c.mode);
        Value parsed;
        EXPECT_EQ(model.parseText(c.text, parsed), c.accepted) << c.text;
        // In refused rows the value column is only a filler and is not compared.
        if (c.accepted) {
            EXPECT_EQ(parsed.getDouble(), c.value) << c.text;
        }
    }
}

TEST(ValueEditModel, ExtraNoteTexts)
{
    ValueEditModel model;
    model.setValueMode(eValueModeNote);
    // The extra texts take the numbers below zero in order, -1 for the first and -2 for the
    // second, so two texts move the minimum from 0 to -2.
    model.setNoteModeAdditionalValueStrings({"Off", "Learn"});
    EXPECT_EQ(model.getValueMin().getInt(), -2);
    // -3 has no text of its own; setValue holds it at the minimum -2, which reads "Learn".
    const std::pair<int, const char*> shown[] = {{-1, "Off"}, {-2, "Learn"}, {-3, "Learn"}};
    for (auto [note, text] : shown) {
        model.setValue(Value(note, eValueModeInt));
        EXPECT_EQ(textOf(model), text) << note;
    }
    EXPECT_EQ(model.convertValueToString(Value(-3, eValueModeNote), ""), "???");
    Value parsed;
    // The lookup ignores case. The assertion stops the test here on failure, because parsed is
    // meaningful only after a success.
    ASSERT_TRUE(model.parseText("LEARN", parsed));
    EXPECT_EQ(parsed.getInt(), -2);
}

TEST(ValueEditModel, HideZeroAndShowInvalid)
{
    struct Case {
        eValueMode mode;
        const char* text;
    };
    // Zero is hidden where it is a plain number; note 0 is a real note and keeps its name.
    const Case cases[] = {{eValueModeFloat, ""}, {eValueModeInt, ""}, {eValueModeDouble, ""}, {eValueModeNote, "C-2"}};
    for (const Case& c : cases) {
        ValueEditModel model;
        model.setValueMode(c.mode);
        model.setValue(Value(0, eValueModeInt));
        model.setHideZeroValue(true);
        EXPECT_EQ(textOf(model), c.text) << c.mode;
        // Both flags are on from here: the invalid marker wins over the hidden zero, and it
        // replaces the note name too.
        model.setShowInvalidValue(true);
        EXPECT_EQ(textOf(model), "???") << c.mode;
    }
}

TEST(ValueEditModel, FormatAdjustment)
{
    struct Case {
        const char* format;
        eValueMode mode;
        const char* adjusted;
    };
    // In the number modes the first conversion is fitted to the mode and any later percent is
    // doubled. An integer mode drops the precision, so "%4.2f" becomes "%4d". A float mode turns
    // "%2d" into "%2.1f" but "%d" into plain "%f", so the added decimal comes only with the width.
    const Case cases[] = {
        {"%4.2f", eValueModeFloat, "%4.2f"},
        {"%4.2f", eValueModeDouble, "%4.2f"},
        {"%4.2f", eValueModeInt, "%4d"},
        {"%2d", eValueModeInt, "%2d"},
        {"%2d", eValueModeFloat, "%2.1f"},
        {"%d dB", eValueModeFloat, "%f dB"},
        {"%+.3g Hz", eValueModeFloat, "%+.3g Hz"},
        {"gain", eValueModeFloat, "gain"},
        {"%s", eValueModeFloat, "%%?"},             // no number conversion: printed as it stands
        {"%.f %s", eValueModeFloat, "%%.%%s"},      // a dropped conversion never reaches the formatter
        {"%f%% of %d", eValueModeFloat, "%f%% of %%d"}, // later text prints as written
        {"%*d", eValueModeInt, "%d"},               // '*' dropped
        {"%lf", eValueModeDouble, "%f"},            // no length modifier
        {"%ld", eValueModeInt, "%d"},
        {"100%% %g", eValueModeFloat, "100%% %g"},  // a leading literal percent is kept
        {"%5.1d", eValueModeNote, "%5.1d"},         // note and channel modes keep the format
    };
    for (const Case& c : cases) {
        ValueEditModel model;
        // The mode has to be set before the format, because the format is fitted to the mode in
        // force: "%4.2f" stays as it is under float and becomes "%4d" under int.
        model.setValueMode(c.mode);
        model.setValueFormat(c.format);
        EXPECT_EQ(model.getValueFormat(), c.adjusted) << c.format << " mode " << c.mode;
    }
}

TEST(ValueEditModel, FormattedTexts)
{
    struct Case {
        const char* format;
        eValueMode mode;
        double value;
        const char* text;
    };
    // These are the printed results of the adjusted formats. 0.25 goes through "%2.1f" and lies
    // exactly halfway, so it prints as 0.2. An empty format still prints the number in the mode's
    // plain form.
    const Case cases[] = {
        {"%2d", eValueModeFloat, 0.25, "0.2"}, // "%2d" in float mode shows one decimal
        {"%4.2f", eValueModeInt, 7, "   7"},
        {"", eValueModeFloat, 0.5, "0.5"},
        {"", eValueModeInt, 12, "12"},
        {"%f%% of %d", eValueModeFloat, 0.5, "0.500000% of %d"},
        {"%.f %s", eValueModeFloat, 0.5, "%.%s"},
    };
    for (const Case& c : cases) {
        ValueEditModel model;
        model.setValueMode(c.mode);
        model.setValueMax(Value(100.0));
        model.setValueFormat(c.format);
        model.setValue(Value(c.value));
        EXPECT_EQ(textOf(model), c.text) << c.format;
    }
}

TEST(ValueEditModel, RecordFormatsAreAdjustedToo)
{
    ValueEditModel model;
    // setFromRecord takes mode, range and format in one call, and the format must get the same
    // treatment as in setValueFormat. A raw %n would make printf write through an argument instead
    // of printing, so it has to come out as text.
    model.setFromRecord(eValueModeFloat, Value(0.0f), Value(10.0f), "%s and %n");
    model.setValue(Value(2.0f));
    EXPECT_EQ(textOf(model), "%? and %n");
}

TEST(ValueEditModel, LongTextsAreCut)
{
    ValueEditModel model;
    model.setValueMode(eValueModeNote);
    // A single extra text makes -1 a valid note; its 400 characters must come back cut to 255.
    model.setNoteModeAdditionalValueStrings({std::string(400, 'a')});
    model.setValue(Value(-1, eValueModeInt));
    EXPECT_EQ(textOf(model).size(), 255u);
}

TEST(ValueEditModel, Drags)
{
    struct Case {
        ValueEditModel::eSliderMode slider;
        float min, max, sensitivity, start;
        int dy;
        bool fine;
        float expected;
    };
    // A logarithmic drag multiplies by 10 to the power of distance times sensitivity: 100 pixels
    // up at 0.01 turn 10 into 100, while 500 down would give 0.0001 and is held at the minimum 1.
    // A linear drag adds the product: 10 + 10 * 0.2 = 12. A fine drag moves a fifth as far, giving
    // 10.4.
    const Case cases[] = {
        {ValueEditModel::eSliderModeLogarithmic, 1, 1000, 0.01f, 10, -100, false, 100},
        {ValueEditModel::eSliderModeLogarithmic, 1, 1000, 0.01f, 10, 500, false, 1},
        {ValueEditModel::eSliderModeLinear, 0, 100, 0.2f, 10, -10, false, 12},
        {ValueEditModel::eSliderModeLinear, 0, 100, 0.2f, 10, -10, true, 10.4f},
        // Without a positive range or start a logarithmic drag is linear.
        {ValueEditModel::eSliderModeLogarithmic, 0, 100, 0.5f, 10, -10, false, 15},
        {ValueEditModel::eSliderModeLogarithmic, -10, 100, 0.5f, 10, 4, false, 8},
        {ValueEditModel::eSliderModeLogarithmic, 1, 100, 0.5f, 0, -4, false, 2},
    };
    for (const Case& c : cases) {
        ValueEditModel model;
        model.setSliderMode(c.slider);
        model.setValueMax(Value(c.max));
        model.setValueMin(Value(c.min));
        model.setSensitivity(c.sensitivity);
        // The result is checked without passing through setValue, so the limit to the range has to
        // come from dragValue itself.
        const Value v = model.dragValue(Value(c.start), c.dy, c.fine);
        // The logarithm of a zero or negative minimum or start is not finite, which is why those
        // rows must take the linear path.
        EXPECT_FALSE(std::isnan(v.getFloat()));
        EXPECT_NEAR(v.getFloat(), c.expected, 1e-4) << c.start << " " << c.dy;
    }
}

TEST(ValueEditModel, SteppingKeys)
{
    struct Case {
        eValueMode mode;
        float min, max, start;
        uint32_t key;
        float expected;
    };
    // Arrows step by 1 and pages by 10, or by 12, an octave, for notes. Home goes to the maximum
    // and End to the minimum. Pad5 goes to 0 if the range contains it and otherwise leaves the
    // value at 5. A step past the end stops there: 99.5 + 10 gives 100.
    const Case cases[] = {
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyUp, 6},
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyDown, 4},
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyPageUp, 15},
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyPageDown, -5},
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyHome, 100},
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyEnd, -100},
        {eValueModeFloat, -100, 100, 5, ValueEditModel::eKeyPad5, 0},
        {eValueModeFloat, 1, 100, 5, ValueEditModel::eKeyPad5, 5},
        {eValueModeFloat, -100, 100, 99.5f, ValueEditModel::eKeyPageUp, 100},
        {eValueModeNote, 0, 127, 60, ValueEditModel::eKeyPageUp, 72},
        {eValueModeInt, 0, 100, 50, ValueEditModel::eKeyPageDown, 40},
    };
    for (const Case& c : cases) {
        ValueEditModel model;
        model.setValueMode(c.mode);
        model.setValueMin(Value(c.min));
        model.setValueMax(Value(c.max));
        model.setValue(Value(c.start));
        float x = 0;
        // A refused key has to stop the test, since the initial x of 0 would match the Pad5 row
        // that expects 0.
        ASSERT_TRUE(model.stepByKey(c.key, x));
        EXPECT_FLOAT_EQ(x, c.expected) << c.key;
    }
    ValueEditModel model;
    float x = 0;
    EXPECT_FALSE(model.stepByKey(65, x));
}

} // namespace

namespace {

// The conversions a format hands to the formatter ("%%" is no conversion).
std::vector<std::string> conversionsOf(const std::string& format)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // Both characters are skipped, so the second percent cannot start a conversion: "%%d"
        // yields none.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t end = i + 1;
        // Length modifiers and '*' are left out of the skipped set on purpose: "%ld" is collected
        // as "%l" and "%*d" as "%*", whose last characters the caller then rejects.
        while (end < format.size() && std::string(" #+-0123456789.").find(format[end]) != std::string::npos)
            ++end;
        // For "%4.2f dB" end is 4 and the piece is "%4.2f". At the end of the string substr
        // returns what is left, so a lone "%" is still reported.
        out.push_back(format.substr(i, end - i + 1));
        i = end;
    }
    return out;
}

TEST(ValueEditModel, AnyFormatReachesTheFormatterWithAtMostOneNumberConversion)
{
    // The percent sign stands three times so that it is drawn three times as often as any other
    // character.
    const std::string alphabet = "%%%dfgeGsSnpcxiulLh.*0123456789 -+#aZ";
    // The fixed seed repeats the same formats on each run, so a failure can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned arithmetic wraps by design. The lowest bit of such a generator merely
        // alternates, so the low eight bits are shifted out before the remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int n = 0; n < 3000; ++n) {
        std::string format;
        const size_t length = next() % 10;
        for (size_t i = 0; i < length; ++i)
            format += alphabet[next() % alphabet.size()];
        // Note and channel modes are left out because they keep the format as given.
        for (eValueMode mode : {eValueModeFloat, eValueModeInt, eValueModeDouble}) {
            const std::string adjusted = ValueEditModel::adjustFormat(format, mode);
            const auto conversions = conversionsOf(adjusted);
            ASSERT_LE(conversions.size(), 1u) << format << " -> " << adjusted;
            if (conversions.empty())
                continue;
            const char letter = conversions[0].back();
            // printf reads its argument by the letter, so a floating-point letter with an integer,
            // or the reverse, is undefined behaviour.
            const std::string allowed = mode == eValueModeInt ? "dioxuX" : "efgEG";
            EXPECT_NE(allowed.find(letter), std::string::npos) << format << " -> " << adjusted;
        }
    }
}

TEST(ValueEditModel, TextAfterTheConversionPrintsAsWritten)
{
    struct Case {
        const char* format;
        eValueMode mode;
        int32_t value;
        const char* shown;
    };
    const Case cases[] = {
        {"%3d%%", eValueModeInt, 7, "  7%"},      // an escaped percent stays one percent
        {"%d %", eValueModeInt, 7, "7 %"},         // a lone percent prints as written
        {"%d%%%%", eValueModeInt, 50, "50%%"},     // two escaped percents
        {"%%%d%%", eValueModeInt, 3, "%3%"},       // escaped before and after
    };
    for (const Case& c : cases) {
        const std::string adjusted = ValueEditModel::adjustFormat(c.format, c.mode);
        char text[64];
        // The value is passed as a 32-bit integer, which matches the "%d" of these integer rows; a
        // row in a floating-point mode would need a double here.
        std::snprintf(text, sizeof text, adjusted.c_str(), c.value);
        EXPECT_STREQ(text, c.shown) << c.format << " -> " << adjusted;
    }
}

} // namespace

}  // namespace ValueEditModel_test
