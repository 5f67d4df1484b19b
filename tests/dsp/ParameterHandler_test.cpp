/*
 * Checks how an effect registers its parameters, passes their values to its kernel, and saves and
 * restores them as a binary chunk. A small delay effect supplies three parameters: a value that is
 * set, reset or loaded goes through its parameter's tag to a kernel setter, which records an id
 * and the value in m_sent. The tests compare that record with the stored values and the chunk
 * bytes, so they see both what arrived and in which order. Parameters exist only once init() has
 * run addParameters().
 */
#include "dsp/src/EffectParameter_DSP.h"
#include "dsp/src/StandardEffectBase_DSP.h"

#include "ab/src/InstrumentTypes_AB.h"
#include "gp/src/Common/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ParameterHandler_test {

using namespace QZ::DSP;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;

namespace {

class DelayKernel : public EffectBase {
public:
    void updateRateDependantValues() override {}
    void setParamTime(float v) { m_sent.emplace_back("ti", v); }
    void setParamFeedback(float v) { m_sent.emplace_back("fb", v); }
    void setParamMix(float v) { m_sent.emplace_back("mx", v); }
    std::vector<std::pair<std::string, float>> m_sent;
};

class DelayEffect;

// send() is only declared here because DelayEffect is still incomplete; its body follows the
// class. toString() is optional: the other tags have none and get a plain number such as 0.25.
struct TimeTag {
    using Effect = DelayEffect;
    static void send(Effect& effect, float value);
    // The cast truncates, so 0.5 gives 500 ms and 0.0129 gives 12 ms.
    static void toString(float value, std::string& text) { text = std::to_string(static_cast<int>(value * 1000)) + " ms"; }
};
struct FeedbackTag {
    using Effect = DelayEffect;
    static void send(Effect& effect, float value);
};
struct MixTag {
    using Effect = DelayEffect;
    static void send(Effect& effect, float value);
};

class DelayEffect : public StandardEffectBase<DelayKernel> {
public:
    void addParameters() override
    {
        // The order of these calls fixes the indices 0 to 2 and the order of sends and chunk
        // entries. The effect takes over the raw pointers and frees them.
        addParameter(new EffectParameter<TimeTag>(this, "Time", "ti", 3, 0.5f));
        addParameter(new EffectParameter<FeedbackTag>(this, "Feedback", "fb", 0, 0.25f));
        addParameter(new EffectParameter<MixTag>(this, "Mix", "mx", 0x1208, 1.0f));
    }
};

void TimeTag::send(Effect& effect, float value) { effect.setParamTime(value); }
void FeedbackTag::send(Effect& effect, float value) { effect.setParamFeedback(value); }
void MixTag::send(Effect& effect, float value) { effect.setParamMix(value); }

class EmptyEffect : public StandardEffectBase<DelayKernel> {
public:
    void addParameters() override {}
};

std::vector<uint8_t> bytesOf(const MemoryStream& s)
{
    // getPos() marks the end of what was written, so unused buffer space is left out.
    return std::vector<uint8_t>(s.getBuffer(), s.getBuffer() + s.getPos());
}

void putU32(std::vector<uint8_t>& b, uint32_t v)
{
    // Low byte first, whatever the host's byte order: 1 becomes 1, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putString(std::vector<uint8_t>& b, const std::string& s)
{
    // A length prefix, then the characters without a terminator, so "ti" takes 6 bytes.
    putU32(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
void putF32(std::vector<uint8_t>& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(b, v);
}

class ParameterHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_effect.init());
        // Drops anything sent during init(), so a test sees only its own sends.
        m_effect.m_sent.clear();
    }

    // Reads the chunk bytes into the effect; returns setChunk's result.
    bool load(std::vector<uint8_t> bytes)
    {
        // Held in a member so that m_in can still be queried after load() returns, whether or not
        // the stream keeps a pointer to the bytes.
        m_bytes = std::move(bytes);
        EXPECT_TRUE(m_in.init(IStorage::eRead, m_bytes.data(), m_bytes.size()));
        return m_effect.ParameterHandler::setChunk(m_in);
    }

    DelayEffect m_effect;
    std::vector<uint8_t> m_bytes;
    MemoryStream m_in;
};

} // namespace

TEST_F(ParameterHandlerTest, RegistrationAndLookup)
{
    EXPECT_TRUE(m_effect.isInitialized());
    ASSERT_EQ(m_effect.getNumParams(), 3u);
    // Calls through this reference check that the wrapper also answers for the kernel's interface.
    EffectBase& asKernel = m_effect;
    EXPECT_EQ(asKernel.getNumParams(), 3u);
    EXPECT_EQ(m_effect.findParamByID("fb")->m_strName, "Feedback");
    EXPECT_EQ(m_effect.findParamByID("zz"), nullptr);
    std::string text;
    m_effect.getParamName(0, text);
    EXPECT_EQ(text, "Time");
    asKernel.getParamAsString(0, text);
    EXPECT_EQ(text, "500 ms");
    asKernel.getParamAsString(1, text);
    EXPECT_EQ(text, "0.25");
    asKernel.getParamUnit(0, text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0], '\x03');
    // Only the low byte of 0x1208 comes back as the unit.
    asKernel.getParamUnit(2, text);
    EXPECT_EQ(text, std::string(1, '\x08'));
    // text still holds the 0x08 from the call before, so this check also passes if the label call
    // leaves its argument alone.
    asKernel.getParamLabel(0, text); // keeps the base behaviour
    EXPECT_EQ(text, std::string(1, '\x08'));
}

TEST_F(ParameterHandlerTest, SetParamSendsClampedValues)
{
    EffectBase& asKernel = m_effect;
    // The range shown to the host does not change the normalised value.
    m_effect.getParameter(1)->m_fMinimum = 20.0f;
    m_effect.getParameter(1)->m_fMaximum = 20000.0f;
    asKernel.setParam(1, 0.75f);
    EXPECT_EQ(asKernel.getParam(1), 0.75f);
    asKernel.setParam(1, 7.0f);
    EXPECT_EQ(asKernel.getParam(1), 1.0f);
    asKernel.setParam(1, -3.0f);
    EXPECT_EQ(asKernel.getParam(1), 0.0f);
    asKernel.setParam(1, std::numeric_limits<float>::quiet_NaN()); // ignored
    EXPECT_EQ(asKernel.getParam(1), 0.0f);
    asKernel.setParam(99, 0.5f); // no such parameter: nothing
    EXPECT_EQ(asKernel.getParam(99), 0.0f);
    // Five writes leave three records: the NaN and the missing index 99 send nothing.
    const std::vector<std::pair<std::string, float>> expected = {{"fb", 0.75f}, {"fb", 1.0f}, {"fb", 0.0f}};
    EXPECT_EQ(m_effect.m_sent, expected);
}

TEST_F(ParameterHandlerTest, ResetAndSendInRegistrationOrder)
{
    m_effect.setParam(0, 0.1f);
    m_effect.m_sent.clear();
    m_effect.resetToDefault();
    const std::vector<std::pair<std::string, float>> defaults = {{"ti", 0.5f}, {"fb", 0.25f}, {"mx", 1.0f}};
    EXPECT_EQ(m_effect.m_sent, defaults);
    m_effect.m_sent.clear();
    m_effect.sendParamValues();
    EXPECT_EQ(m_effect.m_sent, defaults);
}

TEST_F(ParameterHandlerTest, ChunkByteForByte)
{
    m_effect.setParam(0, 0.125f);
    MemoryStream out;
    ASSERT_TRUE(out.init(IStorage::eWrite, 0, 64));
    EffectBase& asKernel = m_effect;
    asKernel.getChunk(out);

    // Version, entry count, then id and value per parameter in registration order: 8 + 3 * (4 + 2
    // + 4) = 38 bytes.
    std::vector<uint8_t> expected;
    putU32(expected, 1);
    putU32(expected, 3);
    putString(expected, "ti");
    putF32(expected, 0.125f);
    putString(expected, "fb");
    putF32(expected, 0.25f);
    putString(expected, "mx");
    putF32(expected, 1.0f);
    EXPECT_EQ(bytesOf(out), expected);

    // And back into a fresh effect.
    DelayEffect other;
    other.init();
    other.m_sent.clear();
    MemoryStream in;
    ASSERT_TRUE(in.init(IStorage::eRead, expected.data(), expected.size()));
    EffectBase& otherKernel = other;
    otherKernel.setChunk(in);
    EXPECT_EQ(other.getParam(0), 0.125f);
    EXPECT_EQ(other.m_sent.size(), 3u);
}

TEST(ParameterHandler, EmptyHandlerWritesVersionAndZero)
{
    EmptyEffect e;
    e.init();
    MemoryStream out;
    ASSERT_TRUE(out.init(IStorage::eWrite, 0, 16));
    e.ParameterHandler::getChunk(out);
    EXPECT_EQ(bytesOf(out), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ParameterHandlerTest, ChunkSkipsUnknownIDs)
{
    std::vector<uint8_t> b;
    putU32(b, 1);
    putU32(b, 3);
    putString(b, "ti");
    putF32(b, 0.25f);
    // The unknown entry's value has to be read past as well, or the "fb" entry behind it would be
    // misread.
    putString(b, "nope");
    putF32(b, 0.5f);
    putString(b, "fb");
    putF32(b, 0.75f);
    EXPECT_TRUE(load(b));
    const std::vector<std::pair<std::string, float>> expected = {{"ti", 0.25f}, {"fb", 0.75f}};
    EXPECT_EQ(m_effect.m_sent, expected);
    EXPECT_EQ(m_effect.getParam(2), 1.0f); // absent from the chunk: unchanged
}

TEST_F(ParameterHandlerTest, OtherVersionChangesNothing)
{
    std::vector<uint8_t> b;
    putU32(b, 2);
    putU32(b, 1);
    putString(b, "ti");
    putF32(b, 0.9f);
    EXPECT_FALSE(load(b));
    EXPECT_TRUE(m_effect.m_sent.empty());
    EXPECT_EQ(m_effect.getParam(0), 0.5f);
    EXPECT_EQ(m_in.getPos(), 4); // just behind the version word
}

TEST_F(ParameterHandlerTest, DamagedChunksChangeNothing)
{
    std::vector<uint8_t> good;
    putU32(good, 1);
    putU32(good, 2);
    putString(good, "ti");
    putF32(good, 0.25f);
    putString(good, "fb");
    putF32(good, 0.75f);

    // Cut at every byte: never applied, never a crash.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The full chunk has 28 bytes. A cut at 18 leaves the "ti" entry whole, yet nothing may be
        // sent, so the whole chunk has to be parsed before the first value is applied.
        EXPECT_FALSE(load(std::vector<uint8_t>(good.begin(), good.begin() + n))) << n;
        EXPECT_TRUE(m_effect.m_sent.empty()) << n;
    }

    // A count far beyond the data.
    std::vector<uint8_t> huge;
    putU32(huge, 1);
    // The count claims 4294967295 entries but one follows; the load fails without applying even
    // that valid entry.
    putU32(huge, 0xFFFFFFFFu);
    putString(huge, "ti");
    putF32(huge, 0.25f);
    EXPECT_FALSE(load(huge));
    EXPECT_TRUE(m_effect.m_sent.empty());

    // A string length pointing past the end.
    std::vector<uint8_t> badLength;
    putU32(badLength, 1);
    putU32(badLength, 1);
    putU32(badLength, 0x7FFFFFF0u);
    EXPECT_FALSE(load(badLength));
    EXPECT_EQ(m_effect.getParam(0), 0.5f);
}

TEST_F(ParameterHandlerTest, ChunkValuesAreClamped)
{
    std::vector<uint8_t> b;
    putU32(b, 1);
    putU32(b, 3);
    putString(b, "ti");
    putF32(b, 4.0f);
    putString(b, "fb");
    putF32(b, std::numeric_limits<float>::quiet_NaN());
    putString(b, "mx");
    putF32(b, -1.0f);
    // Out-of-range values do not count as damage: the load succeeds, 4 becomes 1 and -1 becomes 0,
    // while the NaN entry leaves the old value in place.
    EXPECT_TRUE(load(b));
    EXPECT_EQ(m_effect.getParam(0), 1.0f);
    EXPECT_EQ(m_effect.getParam(1), 0.25f); // NaN entry skipped
    EXPECT_EQ(m_effect.getParam(2), 0.0f);
}

TEST(ParameterHandler, DuplicateIDsAndDeInit)
{
    DelayEffect e;
    e.init();
    e.addParameter(new EffectParameter<MixTag>(&e, "Mix 2", "mx", 0, 0.0f));
    EXPECT_EQ(e.getNumParams(), 4u);
    // Both entries stay in the list, and the lookup by id finds the later one.
    EXPECT_EQ(e.findParamByID("mx")->m_strName, "Mix 2");
    e.deInit();
    EXPECT_EQ(e.getNumParams(), 0u);
    EXPECT_EQ(e.findParamByID("ti"), nullptr);
    EXPECT_FALSE(e.isInitialized());
    // Init again: a fresh list.
    e.init();
    // 3 rather than 4 shows that the extra "Mix 2" is gone and that init() filled an empty list.
    EXPECT_EQ(e.getNumParams(), 3u);
}

TEST(ParameterHandler, WrapperOnTheHeap)
{
    EffectBase* e = new DelayEffect;
    // The call through the base pointer must still run the wrapper's addParameters(), or the count
    // below would not be 3.
    EXPECT_TRUE(e->init());
    EXPECT_EQ(e->getNumParams(), 3u);
    delete e; // frees the parameters and the aligned block
}

TEST_F(ParameterHandlerTest, HostParameterRecord)
{
    QZ::AB::ParameterInfo info;
    info.maxNameLength = 4;
    m_effect.getParameter(1)->m_iNumSteps = 11;
    m_effect.getParameterInfo(1, info);
    EXPECT_EQ(info.name, "Feed");
    // A unit of 0 still gives a string of length 1 holding a zero byte, not an empty string.
    EXPECT_EQ(info.units, std::string(1, '\0'));
    EXPECT_EQ(info.discreteKind, 0);
    EXPECT_TRUE(info.flagA);
    EXPECT_EQ(info.minimum, 0.0f);
    EXPECT_EQ(info.maximum, 1.0f);
    EXPECT_EQ(info.defaultValue, 0.25f);
    EXPECT_EQ(info.numSteps, 11);

    info.maxNameLength = 31;
    m_effect.getParameterInfo(0, info);
    EXPECT_EQ(info.name, "Time");
    EXPECT_EQ(info.units, "\x03");
    EXPECT_EQ(info.discreteKind, 3);
    // Parameter 0 never had m_iNumSteps set here, so 128 is the default, and the 11 from the
    // previous call is overwritten.
    EXPECT_EQ(info.numSteps, 128);

    info.maxNameLength = 0;
    m_effect.getParameterInfo(2, info);
    EXPECT_EQ(info.name, "");

    QZ::AB::ParameterInfo untouched;
    m_effect.getParameterInfo(42, untouched); // no such parameter: left alone
    EXPECT_EQ(untouched.defaultValue, 0.5f);
}

}  // namespace ParameterHandler_test
