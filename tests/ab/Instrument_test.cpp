/*
 * Checks the default behaviour an instrument inherits from IInstrument: names, parameter ranges,
 * value texts and support queries. MinimalInstrument supplies the required overrides and records
 * what setParameterValue receives, so a test can follow a text through parsing and scaling to the
 * final call. RangedInstrument replaces the range from 0 to 1, which shows that the conversions go
 * through the virtual getParameterInfo.
 */
#include "ab/src/Instrument_AB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Instrument_test {

using namespace QZ::AB;

namespace {

class MinimalInstrument : public IInstrument {
public:
    // 550 is the number of parameters, so 549 is the last valid index.
    MinimalInstrument() : IInstrument(nullptr, 550) {}
    void processAudio() override {}
    void onIOConfigChanged() override {}
    void onIOStateChanged() override {}
    void onSampleRateChanged(uint32_t) override {}
    void setParameterValue(uint32_t index, float value, eThread thread) override
    {
        lastIndex = index;
        lastValue = value;
        lastThread = thread;
    }
    float getParameterValue(uint32_t) override { return 0.25f; }
    uint32_t lastIndex = 0;
    float lastValue = -1.0f;
    // Starts at a value the tests do not pass, so a recorded thread proves that the call was made.
    eThread lastThread = eThreadOther;
};

// A parameter from 20 to 20000 (a frequency).
class RangedInstrument : public MinimalInstrument {
public:
    void getParameterInfo(uint32_t index, ParameterInfo& info) override
    {
        // The base comes first because it writes 0 and 1 as the range; called last, it would undo
        // the limits set here.
        IInstrument::getParameterInfo(index, info);
        info.minimum = 20.0f;
        info.maximum = 20000.0f;
    }
};

} // namespace

TEST(Instrument, ParameterAndProgramNames)
{
    MinimalInstrument inst;
    std::string name;
    inst.getParameterName(0, 31, name);
    EXPECT_EQ(name, "Param 1");
    inst.getParameterName(549, 8, name);
    // Numbers count from 1. The name has nine characters although 8 is passed, so it is not cut to
    // that length.
    EXPECT_EQ(name, "Param 550");
    inst.getProgramName(7, name);
    EXPECT_EQ(name, "<empty>");
    name = "x";
    inst.getBankName(-3, name);
    EXPECT_EQ(name, "<empty>");
    EXPECT_EQ(inst.getNumParameters(), 550u);
}

// As the length shrinks the name loses first its space, then all but the first letter, then the
// letter too: "Out 1", "Out1", "O1", "1". A length of zero or less leaves the caller's name alone.
TEST(Instrument, BusNamesByMaximumLength)
{
    MinimalInstrument inst;
    struct Case {
        bool output;
        uint32_t bus;
        int32_t length;
        const char* name;
    };
    const Case cases[] = {
        {true, 0, 5, "Out 1"}, {true, 0, 4, "Out1"}, {true, 0, 3, "O1"}, {true, 0, 2, "O1"}, {true, 0, 1, "1"},
        {false, 1, 4, "In 2"}, {false, 1, 3, "In2"}, {false, 1, 2, "I2"}, {false, 1, 1, "2"},
        {true, 0, 0, "keep"},  {false, 0, -1, "keep"},
    };
    for (const auto& c : cases) {
        BusProperties p;
        p.maxNameLength = c.length;
        p.name = "keep";
        // A value other than the expected 2, so the check proves that the format is written even
        // where the name is not.
        p.channelFormat = 9;
        bool ok = c.output ? inst.getOutputBusProperties(c.bus, p) : inst.getInputBusProperties(c.bus, p);
        EXPECT_TRUE(ok);
        EXPECT_EQ(p.name, c.name) << c.length;
        EXPECT_EQ(p.channelFormat, 2);
    }
}

TEST(Instrument, DefaultParameterInfo)
{
    MinimalInstrument inst;
    ParameterInfo info;
    // These two fields are preset because the default leaves them to the caller, while the units
    // are cleared.
    info.stepped = 5;
    info.discreteKind = 2;
    info.maxNameLength = 0;
    info.units = "dB";
    inst.getParameterInfo(3, info);
    EXPECT_TRUE(info.name.empty()); // no name wanted
    EXPECT_TRUE(info.units.empty());
    EXPECT_TRUE(info.flagA);
    EXPECT_EQ(info.minimum, 0.0f);
    EXPECT_EQ(info.maximum, 1.0f);
    EXPECT_EQ(info.defaultValue, 0.5f);
    EXPECT_EQ(info.numSteps, 0);
    EXPECT_EQ(info.stepped, 5); // caller's values kept
    EXPECT_EQ(info.discreteKind, 2);
    info.maxNameLength = 12;
    inst.getParameterInfo(3, info);
    EXPECT_EQ(info.name, "Param 4");
}

TEST(Instrument, ScaledAndUnscaledValues)
{
    RangedInstrument inst;
    // 20 + 0.5 * 19980 = 10010. This direction does not clamp, so 2.0 gives 20 + 39960.
    EXPECT_FLOAT_EQ(inst.convertParameterScaledToUnscaled(0, 0.5f), 10010.0f);
    EXPECT_FLOAT_EQ(inst.convertParameterScaledToUnscaled(0, 2.0f), 39980.0f); // not clamped
    EXPECT_EQ(inst.convertParameterUnscaledToScaled(0, 25000.0f), 1.0f);
    EXPECT_EQ(inst.convertParameterUnscaledToScaled(0, 10.0f), 0.0f);
    // Comparisons with NaN are false, so plain limit checks would let it through; the conversion
    // must still return 0.
    EXPECT_EQ(inst.convertParameterUnscaledToScaled(0, std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(inst.convertParameterUnscaledToScaled(0, 20.0f + 19980.0f * 0.25f), 0.25f);
}

TEST(Instrument, ValueTexts)
{
    MinimalInstrument unit;
    std::string text;
    EXPECT_TRUE(unit.getParameterAsString(0, 0.5f, text));
    EXPECT_EQ(text, "0.5");
    EXPECT_TRUE(unit.getParameterAsString(0, text)); // uses getParameterValue
    EXPECT_EQ(text, "0.25");

    // The override is private here but is still reached, since the base calls it virtually.
    class Wide : public MinimalInstrument {
        void getParameterInfo(uint32_t index, ParameterInfo& info) override
        {
            IInstrument::getParameterInfo(index, info);
            info.maximum = 12345.678f;
        }
    } wide;
    // Scaled back by the maximum this is 1234.5678, which is printed with three decimals at most.
    EXPECT_TRUE(wide.getParameterAsString(0, 1234.5678f / 12345.678f, text));
    EXPECT_EQ(text, "1234.568");
}

TEST(Instrument, ValueFromText)
{
    RangedInstrument inst;
    // The leading blank is accepted, and the number is scaled before it is stored: (5015 - 20) /
    // 19980 = 0.25.
    EXPECT_TRUE(inst.setParameterFromString(4, " 5015", eThreadUI));
    EXPECT_EQ(inst.lastIndex, 4u);
    EXPECT_FLOAT_EQ(inst.lastValue, 0.25f);
    EXPECT_EQ(inst.lastThread, eThreadUI);
    inst.lastValue = -1.0f;
    EXPECT_FALSE(inst.setParameterFromString(4, "abc", eThreadUI));
    // Text without a number must not reach setParameterValue at all.
    EXPECT_EQ(inst.lastValue, -1.0f);

    MinimalInstrument unit;
    EXPECT_TRUE(unit.setParameterFromString(1, " 0.25", eThreadAudio));
    EXPECT_FLOAT_EQ(unit.lastValue, 0.25f);
}

TEST(Instrument, OtherDefaults)
{
    MinimalInstrument inst;
    std::string name = "unchanged";
    // A false result leaves the caller's string as it was.
    EXPECT_FALSE(inst.getNoteName(0, 60, name));
    EXPECT_FALSE(inst.getCCName(7, name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(inst.doesSupportSampleRate(12345));
    EXPECT_TRUE(inst.onCPUOverload());
    EXPECT_EQ(inst.getLatency(), 0u);
    EXPECT_EQ(inst.getChunkSize(), 0u);
    EXPECT_TRUE(inst.init());
    EXPECT_EQ(inst.getInputArray().getNumBlocks(), 0u);
}

}  // namespace Instrument_test
