// Parameters: conversions, the write and read paths with modulation offsets,
// defaults, change masks and subscribers, engine-owned values and the
// parameter chunk byte for byte.
#include "ParameterFixture.h"

#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace Parameter_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

using ParameterTest = ParamComponentTest<false>;

// Registration alone must leave each parameter complete: flags, range, text function, owner and
// both ways to look it up. "Drive" is the main case because it has its own range and an owned
// adaptor; an unknown name gives null.
TEST_F(ParameterTest, RegistrationSetsFlagsRangeAndText)
{
    Parameter<float>* drive = m_unit->m_pDrive;
    EXPECT_EQ(drive->getFlags(), ParameterBase::kAutomatable | ParameterBase::kModulatable | ParameterBase::kSaved |
                                     ParameterBase::kOwnsAdaptor);
    EXPECT_EQ(m_unit->m_pLevel->getFlags() & ParameterBase::kOwnsAdaptor, 0u);
    EXPECT_EQ(drive->getLowestValue(), 0.0f);
    EXPECT_EQ(drive->getHighestValue(), 2.0f);
    EXPECT_EQ(drive->getValueToText(), &CONV::zero_to_ten);
    EXPECT_EQ(drive->getComponent(), m_component);
    EXPECT_EQ(m_unit->findParameterByID("Dr"), drive);
    EXPECT_EQ(m_unit->findParameterByName("Drive"), drive);
    EXPECT_EQ(m_unit->findParameterByName("Nope"), nullptr);
    ParameterBase* onOff = m_unit->findParameterByName("On/Off");
    ASSERT_NE(onOff, nullptr);
    // Raw numbers, 0x145 together, so giving the flag constants new values would fail here even if
    // every named use still agreed.
    EXPECT_EQ(onOff->getFlags(), 0x001u | 0x004u | 0x040u | 0x100u);
    EXPECT_TRUE(onOff->isBool());
    EXPECT_FALSE(onOff->isFloat());
}

TEST(ParameterConversions, TypesConvertWithHalfToEvenRounding)
{
    struct tCase {
        float in;
        bool asBool;
        int asInt;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4. The bool follows
    // the rounded integer, so 0.5 is false and 0.51 is true. NaN gives false and 0.
    const tCase cases[] = {{0.5f, false, 0}, {0.51f, true, 1}, {1.5f, true, 2}, {2.5f, true, 2},
                           {3.5f, true, 4},  {-0.5f, false, 0}, {-1.5f, true, -2}, {std::nanf(""), false, 0}};
    for (int mode : {FE_TONEAREST, FE_DOWNWARD}) {
        // The conversions must not depend on the thread's rounding mode. One that relied on it
        // would turn 0.51 into 0 under FE_DOWNWARD.
        std::fesetround(mode);
        for (const tCase& c : cases) {
            EXPECT_EQ(Parameter<bool>::fromFloat(c.in), c.asBool) << c.in << " mode " << mode;
            EXPECT_EQ(Parameter<int>::fromFloat(c.in), c.asInt) << c.in << " mode " << mode;
        }
    }
    // The mode outlives the test on this thread, so it is put back before anything else computes
    // with floats.
    std::fesetround(FE_TONEAREST);
    // In the other direction a float is cut towards zero, not rounded, and a value too large for
    // the integer stops at its maximum. toBool() does not round either: -0.1 is true, although
    // fromFloat() would make it false.
    EXPECT_EQ(Parameter<float>::toInt(-2.7f), -2);
    EXPECT_EQ(Parameter<float>::toInt(1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_FALSE(Parameter<float>::toBool(std::nanf("")));
    EXPECT_TRUE(Parameter<float>::toBool(-0.1f));
    EXPECT_EQ(Parameter<bool>::toFloat(true), 1.0f);
    EXPECT_EQ(Parameter<int>::fromBool(true), 1);
    EXPECT_TRUE(Parameter<bool>::fromInt(-3));
    EXPECT_EQ(Parameter<float>::fromInt(7), 7.0f);
}

TEST_F(ParameterTest, WriteReachesAudioDataReportsAndMarks)
{
    const uint32_t bit = m_unit->m_pLevel->subscribe();
    // Clears whatever the new subscriber's bit holds at first, so that the mark found later can
    // only come from the write.
    m_unit->m_pLevel->testAndClearChanged(bit);
    const size_t before = m_db.automationCount();
    m_unit->m_pLevel->setValue(0.75f);
    EXPECT_EQ(m_data->m_fLevel, 0.75f);
    EXPECT_EQ(m_db.automationCount(), before + 1);
    EXPECT_EQ(m_unit->m_aChanged.back(), m_unit->m_pLevel);
    EXPECT_TRUE(m_unit->m_pLevel->testAndClearChanged(bit));
    // The call before has cleared the bit, so one write is seen once per subscriber.
    EXPECT_FALSE(m_unit->m_pLevel->testAndClearChanged(bit));
}

TEST_F(ParameterTest, WritingThePresentValueDoesNothing)
{
    // Settles the value at 0 before the counts are taken, whether or not this call itself writes.
    m_unit->m_pLevel->setValue(0.0f);
    const uint32_t bit = m_unit->m_pLevel->subscribe();
    m_unit->m_pLevel->testAndClearChanged(bit);
    const size_t reports = m_db.automationCount();
    const size_t notices = m_unit->m_aChanged.size();
    m_unit->m_pLevel->setValue(0.0f);
    // 1e-21 is an ordinary non-zero float, so an exact comparison would count it as a change. The
    // parameter has to treat so small a difference as none.
    m_unit->m_pLevel->setValue(1e-21f);
    EXPECT_EQ(m_db.automationCount(), reports);
    EXPECT_EQ(m_unit->m_aChanged.size(), notices);
    EXPECT_FALSE(m_unit->m_pLevel->testAndClearChanged(bit));
}

TEST_F(ParameterTest, ModulationOffsetIsClampedAndHiddenFromReaders)
{
    // 0.9 + 0.3 would be 1.2, so the audio data gets 1.0 and only 0.1 of the offset counts as
    // applied. Readers take that applied part away again, and 1.0 - 0.1 gives back the user's 0.9.
    // Subtracting the full 0.3 would show 0.7.
    m_unit->m_pLevel->setModulationOffset(0.3f);
    m_unit->m_pLevel->setValue(0.9f);
    EXPECT_EQ(m_data->m_fLevel, 1.0f);
    EXPECT_NEAR(m_unit->m_pLevel->getAppliedOffset(), 0.1f, 1e-6f);
    EXPECT_NEAR(m_unit->m_pLevel->getNormedValue(), 0.9f, 1e-6f);
    // The matrix changes the offset and resends.
    m_unit->m_pLevel->setModulationOffset(-0.4f);
    // The resend starts from the user's 0.9, which gives 0.5 with the new offset. Starting from
    // the clamped 1.0 would give 0.6.
    m_unit->m_pLevel->sendValueToAudioEngine();
    EXPECT_NEAR(m_data->m_fLevel, 0.5f, 1e-6f);
    float value = 0.0f;
    m_unit->m_pLevel->getValue(value);
    EXPECT_NEAR(value, 0.9f, 1e-6f);
}

TEST_F(ParameterTest, NotANumberAndOutOfRangeValuesAreClamped)
{
    // NaN ends at the lowest value. It fails every ordered comparison, so a plain pair of range
    // checks would let it through.
    m_unit->m_pDrive->setValue(std::nanf(""));
    EXPECT_EQ(m_data->m_fDrive, 0.0f);
    m_unit->m_pDrive->setValue(5.0f);
    EXPECT_EQ(m_data->m_fDrive, 2.0f);
    // The cached value is clamped too, so the parameter and the audio data agree on 2.0 and not on
    // the 5.0 asked for.
    EXPECT_EQ(m_unit->m_pDrive->getCachedValue(), 2.0f);
    m_unit->m_pDrive->setValue(-1.0f);
    EXPECT_EQ(m_data->m_fDrive, 0.0f);
    m_unit->m_pDrive->setNormedValue(std::nanf(""));
    EXPECT_EQ(m_data->m_fDrive, 0.0f);
    m_unit->m_pMode->setValue(9);
    EXPECT_EQ(m_data->m_iMode, 4);
    m_unit->m_pMode->setNormedValue(0.625f); // 2.5 rounds to 2
    EXPECT_EQ(m_data->m_iMode, 2);
    // The offset is NaN while the value is a valid 0.5, so the sum has to be checked and not just
    // the two inputs. It lands on the lowest value as well.
    m_unit->m_pLevel->setModulationOffset(std::nanf(""));
    m_unit->m_pLevel->setValue(0.5f);
    EXPECT_EQ(m_data->m_fLevel, 0.0f); // a broken offset never leaves the range
}

TEST_F(ParameterTest, DefaultsAlwaysReportAndSendDefaultIsQuiet)
{
    m_unit->m_pLevel->setValue(0.25f);
    const size_t reports = m_db.automationCount();
    // The value already is 0.25, where setValue() would do nothing. Setting a default reports it
    // all the same.
    m_unit->m_pLevel->setDefaultValue(0.25f);
    EXPECT_EQ(m_db.automationCount(), reports + 1);
    float d = 0.0f;
    m_unit->m_pLevel->getDefaultValue(d);
    EXPECT_EQ(d, 0.25f);
    m_unit->m_pLevel->setValue(0.5f);
    const size_t notices = m_unit->m_aChanged.size();
    // Cleared so that a mark made by the next call would show.
    m_unit->m_pLevel->setChangeMask(0);
    m_unit->m_pLevel->sendDefaultValueToAudioEngine();
    EXPECT_EQ(m_data->m_fLevel, 0.25f);
    // The second report is the one from setValue(0.5f) above. Sending the default added none, and
    // it leaves the notices and the change mask alone as well, though the audio data did change.
    EXPECT_EQ(m_db.automationCount(), reports + 2);
    EXPECT_EQ(m_unit->m_aChanged.size(), notices);
    EXPECT_EQ(m_unit->m_pLevel->getChangeMask(), 0u);
    int asInt = -1;
    m_unit->m_pSwitch->setDefaultValue(true);
    m_unit->m_pSwitch->getDefaultValue(asInt);
    EXPECT_EQ(asInt, 1);
}

TEST_F(ParameterTest, SilentParametersAreNotReported)
{
    // The flag holds back the report only; the write still reaches the audio data.
    m_unit->m_pLevel->setFlag(ParameterBase::kSilent, true);
    const size_t reports = m_db.automationCount();
    m_unit->m_pLevel->setValue(0.4f);
    EXPECT_EQ(m_db.automationCount(), reports);
    EXPECT_EQ(m_data->m_fLevel, 0.4f);
}

TEST_F(ParameterTest, SubscribersGetThirtyOneBits)
{
    ParameterBase* p = m_unit->m_pLevel;
    // The bits are handed out from the lowest up, 1 to 1 << 30. The top bit is not given to
    // anyone, and the next request gets 0, which means no bit was free.
    for (uint32_t i = 0; i < 31; ++i)
        EXPECT_EQ(p->subscribe(), 1u << i);
    EXPECT_EQ(p->subscribe(), 0u);
    // A bit given back is the next one handed out, so a former subscriber must not go on testing
    // its old bit.
    p->unSubscribe(1u << 5);
    EXPECT_EQ(p->subscribe(), 1u << 5);
}

TEST_F(ParameterTest, UpdateInternalValueTakesOverAudioSideChanges)
{
    m_unit->m_pLevel->setValue(0.2f);
    const size_t reports = m_db.automationCount();
    m_data->m_fLevel = 0.6f; // the audio side changed it
    // With the mask at 0, the full mask expected below can only come from the takeover.
    m_unit->m_pLevel->setChangeMask(0);
    m_unit->m_pLevel->updateInternalValue();
    EXPECT_EQ(m_unit->m_pLevel->getCachedValue(), 0.6f);
    EXPECT_EQ(m_db.automationCount(), reports + 1);
    EXPECT_EQ(m_unit->m_pLevel->getChangeMask(), 0xFFFFFFFFu);

    // For an engine-owned value the takeover still gives notice inside the component, but the host
    // hears nothing.
    m_unit->m_pLevel->setFlag(ParameterBase::kEngineOwned, true);
    m_data->m_fLevel = 0.1f;
    m_unit->m_aChanged.clear();
    m_unit->m_pLevel->updateInternalValue();
    float value = 0.0f;
    m_unit->m_pLevel->getValue(value);
    EXPECT_EQ(value, 0.1f);
    EXPECT_EQ(m_db.automationCount(), reports + 1); // nothing to the host
    EXPECT_EQ(m_unit->m_aChanged.size(), 1u);
    // Unchanged: nothing at all.
    m_unit->m_pLevel->updateInternalValue();
    EXPECT_EQ(m_unit->m_aChanged.size(), 1u);
}

// A range whose normed trip rounds (0.1 / 0.6666667 * 0.6666667 is not 0.1):
// polling the untouched value, as a panel's knob does each tick, neither
// moves it nor reports it to the host.
TEST_F(ParameterTest, PollingAnUntouchedValueNeverWritesOrReportsIt)
{
    // Lives on the stack of this test, while the parameter lives until TearDown().
    LinearFieldAdaptor<float, &ParamAudioData::m_fDrive> twoThirds(0.0f, 0.6666667f);
    ValueAdaptor<float>* owned = m_unit->m_pDrive->getAdaptor();
    m_unit->m_pDrive->setAdaptor(&twoThirds);
    m_unit->m_pDrive->setValue(0.1f);
    EXPECT_EQ(m_data->m_fDrive, 0.1f);
    const size_t reports = m_db.automationCount();
    const size_t notices = m_unit->m_aChanged.size();
    for (int tick = 0; tick < 8; ++tick)
        m_unit->m_pDrive->updateInternalValue();
    EXPECT_EQ(m_data->m_fDrive, 0.1f);
    EXPECT_EQ(m_db.automationCount(), reports);
    EXPECT_EQ(m_unit->m_aChanged.size(), notices);
    // The parameter carries kOwnsAdaptor, so it must hold the adaptor made with new again before
    // the local one goes out of scope. The checks above are EXPECTs, which do not return early, so
    // this line is reached even when one fails.
    m_unit->m_pDrive->setAdaptor(owned);
}

// A saved parameter is two blocks. The first holds the remote range: 20 bytes of header and two
// floats, ending at 28. The second has its header at 28, the value at 48 and two empty nested
// blocks up to 92.
TEST_F(ParameterTest, FloatChunkIsByteExact)
{
    m_unit->m_pLevel->setRemoteMin(0.25f);
    m_unit->m_pLevel->setValue(0.75f);
    Bytes expected;
    size_t base = expected.begin();
    expected.f32(0.25f).f32(1.0f);
    expected.end(base, 2);
    size_t value = expected.begin();
    expected.f32(0.75f);
    size_t adaptor = expected.begin();
    expected.end(adaptor, 0);
    size_t converter = expected.begin();
    expected.end(converter, 0);
    // The count covers the value alone; the two nested blocks inside are not counted as items.
    // Closed last, so that its end position lies behind both.
    expected.end(value, 1);
    EXPECT_EQ(saveToBytes([this](QZ::GP::Stream& s) { m_unit->m_pLevel->save(s); }), expected.bytes());
}

TEST_F(ParameterTest, BoolAndIntValuesUseOneByteAndS32)
{
    m_unit->m_pSwitch->setValue(true);
    m_unit->m_pMode->setValue(3);
    const std::vector<uint8_t> b = saveToBytes([this](QZ::GP::Stream& s) { m_unit->m_pSwitch->save(s); });
    // The sizes are the range block, the value block's header, the value itself and two empty
    // nested blocks: 89 bytes for a bool and 92 for an int. Byte 48 is the first of the value; for
    // the int it is the low byte.
    ASSERT_EQ(b.size(), 28u + 20u + 1u + 40u);
    EXPECT_EQ(b[48], 1u);
    const std::vector<uint8_t> i = saveToBytes([this](QZ::GP::Stream& s) { m_unit->m_pMode->save(s); });
    ASSERT_EQ(i.size(), 28u + 20u + 4u + 40u);
    EXPECT_EQ(i[48], 3u);
    // Round trip into fresh values.
    m_unit->m_pSwitch->setValue(false);
    m_unit->m_pMode->setValue(0);
    loadFromBytes(b, [this](QZ::GP::Stream& s) { m_unit->m_pSwitch->load(s); });
    loadFromBytes(i, [this](QZ::GP::Stream& s) { m_unit->m_pMode->load(s); });
    EXPECT_TRUE(m_data->m_bSwitch);
    EXPECT_EQ(m_data->m_iMode, 3);
}

TEST_F(ParameterTest, UnsavedParameterWritesEmptyBlocksAndLoadsNothing)
{
    m_unit->m_pLevel->setFlag(ParameterBase::kSaved, false);
    m_unit->m_pLevel->setValue(0.5f);
    Bytes expected;
    // begin() runs before end() because it is an argument of it. Each line adds one closed, empty
    // block of 20 bytes.
    expected.end(expected.begin(), 0);
    expected.end(expected.begin(), 0);
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_unit->m_pLevel->save(s); });
    EXPECT_EQ(chunk, expected.bytes());
    m_unit->m_pLevel->setValue(0.2f);
    // A saved chunk of 0.9 loads nothing into the unsaved parameter, yet the
    // stream ends up behind both blocks.
    m_unit->m_pLevel->setFlag(ParameterBase::kSaved, true);
    m_unit->m_pLevel->setValue(0.9f);
    std::vector<uint8_t> saved = saveToBytes([this](QZ::GP::Stream& s) {
        m_unit->m_pLevel->save(s);
        // A marker behind the parameter. The load below must skip the contents it does not want by
        // the blocks' end positions, or it would read some other four bytes here.
        s.writeU32(0xABCD1234u);
    });
    m_unit->m_pLevel->setFlag(ParameterBase::kSaved, false);
    // Differs from the saved 0.9, so a value taken from the chunk would show.
    m_unit->m_pLevel->setValue(0.2f);
    loadFromBytes(saved, [this](QZ::GP::Stream& s) {
        m_unit->m_pLevel->load(s);
        EXPECT_EQ(s.readU32(), 0xABCD1234u);
    });
    EXPECT_EQ(m_data->m_fLevel, 0.2f);
}

TEST_F(ParameterTest, BlocksWithoutItemsLoadTheDefaultAndKeepTheRange)
{
    m_unit->m_pLevel->setDefaultValue(0.3f);
    // Neither the default nor the range maximum, so the two results can be told apart: the missing
    // value becomes the default 0.3, while the missing range leaves 0.6 as it was.
    m_unit->m_pLevel->setValue(0.8f);
    m_unit->m_pLevel->setRemoteMax(0.6f);
    Bytes older; // what an unsaved writer wrote: two empty blocks
    older.end(older.begin(), 0);
    older.end(older.begin(), 0);
    loadFromBytes(older.bytes(), [this](QZ::GP::Stream& s) { m_unit->m_pLevel->load(s); });
    EXPECT_EQ(m_data->m_fLevel, 0.3f);
    EXPECT_EQ(m_unit->m_pLevel->getRemoteMax(), 0.6f);
}

TEST_F(ParameterTest, NewerItemsAreSkippedAndBadValuesClamped)
{
    Bytes newer;
    size_t base = newer.begin();
    newer.f32(0.1f).f32(0.9f).f32(123.0f); // one more than this reader knows
    // The count says three items. The reader takes the two it knows and must go to the block's end
    // from there, or the third float would be read as the start of the next block.
    newer.end(base, 3);
    size_t value = newer.begin();
    newer.f32(std::nanf(""));
    newer.end(newer.begin(), 0);
    newer.end(newer.begin(), 0);
    // Sits behind both nested blocks, so the count of the outer block is 2 and its end lies four
    // bytes further on.
    newer.s32(77); // appended by a newer writer
    newer.end(value, 2);
    loadFromBytes(newer.bytes(), [this](QZ::GP::Stream& s) { m_unit->m_pLevel->load(s); });
    EXPECT_EQ(m_unit->m_pLevel->getRemoteMin(), 0.1f);
    EXPECT_EQ(m_unit->m_pLevel->getRemoteMax(), 0.9f);
    // A NaN from a chunk goes through the same clamping as one passed to setValue().
    EXPECT_EQ(m_data->m_fLevel, 0.0f);
}

TEST_F(ParameterTest, StreamConverterAppliesEvenToAnEmptyNestedBlock)
{
    struct Doubling : StreamValueConverter<float> {
        // The two functions undo each other, 0.4 to 0.8 and back, and neither writes anything of
        // its own. The converter's nested block therefore stays empty, yet the conversion must
        // still take place.
        float streamed2Real(const float& v) const override { return v * 0.5f; }
        float real2Streamed(const float& v) const override { return v * 2.0f; }
    };
    m_unit->m_pLevel->setStreamConverter(new Doubling(), true);
    m_unit->m_pLevel->setValue(0.4f);
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_unit->m_pLevel->save(s); });
    float stored;
    // The value's place in the chunk: 28 bytes of range block and 20 of header come first.
    std::memcpy(&stored, chunk.data() + 48, 4);
    EXPECT_EQ(stored, 0.8f);
    // Moves the value away first, so that 0.4 can only come from the load.
    m_unit->m_pLevel->setValue(0.0f);
    loadFromBytes(chunk, [this](QZ::GP::Stream& s) { m_unit->m_pLevel->load(s); });
    EXPECT_FLOAT_EQ(m_data->m_fLevel, 0.4f);
}

TEST_F(ParameterTest, TruncatedChunkThrowsAndKeepsTheValue)
{
    m_unit->m_pLevel->setValue(0.75f);
    std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_unit->m_pLevel->save(s); });
    // Cuts the chunk inside the second block's header, which runs from 28 to 48. The range block
    // is still whole, so the error comes up halfway through the load, before any value could be
    // read.
    chunk.resize(40);
    m_unit->m_pLevel->setValue(0.5f);
    EXPECT_THROW(loadFromBytes(chunk, [this](QZ::GP::Stream& s) { m_unit->m_pLevel->load(s); }),
                 QZ::VANE::DB::ChunkBlockError);
    EXPECT_EQ(m_data->m_fLevel, 0.5f);
}

} // namespace

}  // namespace Parameter_test
