// The audio unit: data sizes, switching with and without "On/Off", inputs,
// the audio chunk, modulator and connection bookkeeping, version stamps.
#include "EngineFixture.h"
#include "ParameterFixture.h"

#include "ab/src/InstrumentTypes_AB.h"

#include <gtest/gtest.h>

namespace ComponentAudio_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// The pad fills the struct up to exactly Size bytes, so Size must be larger than the base and a
// multiple of the struct's alignment; otherwise sizeof would differ from Size.
template <int Size>
struct SizedData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    char m_aPad[Size - sizeof(ComponentAudioDataBase<2, 2>)];
};

template <int Size>
struct SizedAU : AudioComponentAU<SizedAU<Size>, SizedData<Size>> {
    static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
};

// Both sizes are already multiples of 32 (50 * 32 and 51 * 32) and still gain a full 32: 1600
// gives 1632 and 1632 gives 1664. The reported size is therefore strictly greater than sizeof, not
// merely rounded up to it.
TEST(ComponentAudioDataSize, RoundsUpToTheNextMultipleOf32Above)
{
    static_assert(sizeof(SizedData<1600>) == 1600);
    static_assert(sizeof(SizedData<1632>) == 1632);
    SizedAU<1600> a;
    SizedAU<1632> b;
    EXPECT_EQ(a.getComponentAudioDataSize(), 1632);
    EXPECT_EQ(b.getComponentAudioDataSize(), 1664);
}

TEST(ComponentAudioData, InPlaceNewBuildsAFreshCopy)
{
    // inPlaceNew constructs into storage the caller provides, so the array must be large enough
    // and aligned for the data. The object has to be ended with inPlaceDelete before the array
    // goes out of scope.
    alignas(32) unsigned char memory[sizeof(ParamAudioData)];
    ParamAU unit;
    unit.inPlaceNew(memory);
    auto* data = reinterpret_cast<ParamAudioData*>(memory);
    EXPECT_TRUE(data->isOn());
    EXPECT_EQ(data->getFadeCounter(), 0u);
    // The fresh copy knows no unit and no modulators yet, unlike the unit's internal copy, whose
    // back pointer is checked at the end of this test.
    EXPECT_EQ(data->getAudioUnit(), nullptr);
    EXPECT_EQ(data->getModulators(), nullptr);
    EXPECT_EQ(data->m_pInputs[0], nullptr);
    // The output pointer must lead into this very block, not into the buffers of the unit's
    // internal copy.
    EXPECT_EQ(data->virtualGetOutputPtr(1), data->m_aOutputBuffers[1]);
    EXPECT_EQ(data->virtualGetMaxNumInputChannels(), 2);
    EXPECT_EQ(data->m_aOutputBuffers[0][127], 0.0f);
    unit.inPlaceDelete(memory);
    // Ending the in-place object leaves the internal copy alone: the two are separate objects.
    EXPECT_EQ(unit.getInternalAudioDataCopy()->getAudioUnit(), &unit);
}

using ComponentAudioTest = ParamComponentTest<true>;

TEST_F(ComponentAudioTest, DatabaseReachesTheInternalCopy)
{
    EXPECT_EQ(m_data->getDatabasePtr(), m_db.handle());
    EXPECT_TRUE(m_unit->isInitialized());
}

// Without setPluggedIn the on state flips at once and the counter stays 0 in both directions. The
// next test plugs the component in and gets a fade from the same kind of switch.
TEST_F(ComponentAudioTest, SuspendWhileNotPluggedInSwitchesWithoutFade)
{
    m_unit->suspend();
    EXPECT_FALSE(m_data->isOn());
    EXPECT_EQ(m_data->getFadeCounter(), 0u);
    // Starts as true so that the check below passes only if suspend() also moved the "On/Off"
    // parameter, not just the flag in the data.
    bool on = true;
    m_unit->findParameterByName("On/Off")->getValue(on);
    EXPECT_FALSE(on);
    m_unit->resume();
    EXPECT_TRUE(m_data->isOn());
    EXPECT_EQ(m_data->getFadeCounter(), 0u);
}

TEST_F(ComponentAudioTest, OnOffAdaptorStartsAndReversesTheFade)
{
    m_component->setPluggedIn(); // fades run only where the audio thread works
    ParameterBase* onOff = m_unit->findParameterByName("On/Off");
    onOff->setValue(false);
    EXPECT_EQ(m_data->getFadeCounter(), 4410u);
    // Pretends the fade out is partly done: 3087 of 4410 steps are left, so 1323 have run.
    // Switching on again has only those to take back, and the counter becomes 4410 - 3087 = 1323.
    m_data->setFadeCounter(3087);
    onOff->setValue(true);
    EXPECT_EQ(m_data->getFadeCounter(), 1323u);
    m_component->setPluggedOut();
}

TEST(ComponentAudioFixed, UnitsWithoutOnOffSwitchTheDataDirectly)
{
    TestDatabase db;
    auto* fixed = new HostInComponent();
    insertIntoRack(db, fixed);
    EXPECT_EQ(fixed->getAudio()->findParameterByName("On/Off"), nullptr);
    // With no "On/Off" parameter to go through, suspend() and resume() must act on this block, the
    // one in use after the insertion, so the test watches it and not the internal copy.
    ComponentAudioData* live = fixed->getAudioDataPointer();
    fixed->getAudio()->suspend();
    EXPECT_FALSE(live->isOn());
    EXPECT_EQ(live->getFadeCounter(), 4410u);
    fixed->getAudio()->resume();
    EXPECT_TRUE(live->isOn());
    // No step of the fade has run, so the reversal leaves 4410 - 4410 = 0.
    EXPECT_EQ(live->getFadeCounter(), 0u); // reversed at its very start
}

TEST(ComponentAudioConnections, InputsFollowThePreviousComponentWithABuffer)
{
    TestDatabase db;
    auto* first = new GainStageComponent();
    insertIntoRack(db, first);
    auto* live = static_cast<GainStageAudioData*>(first->getAudioDataPointer());
    EXPECT_EQ(live->m_pInputs[0], nullptr); // the first component keeps its inputs
    auto* second = new GainStageComponent();
    insertIntoRack(db, second);
    auto* secondLive = static_cast<GainStageAudioData*>(second->getAudioDataPointer());
    // The first component's pointer is asked for again instead of reusing the one above, because
    // an insertion can move existing components to new blocks. Inputs are wired channel by
    // channel: input 1 takes output 1.
    EXPECT_EQ(secondLive->m_pInputs[1], first->getAudioDataPointer()->virtualGetOutputPtr(1));
    // A component with more inputs than its source has outputs reads silence
    // there: no buffer function meets a null input beside a feed.
    struct WideData : ComponentAudioDataBase<4, 2> {
        void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    };
    // Four inputs behind a source with two outputs: inputs 0 and 1 get the feed, while 2 and 3
    // have no counterpart.
    struct WideAU : AudioComponentAU<WideAU, WideData> {
        static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
    };
    struct Wide : Component {
        unsigned long getComponentsTableID() const override { return 9000; }
        ComponentAudio* createAudio() override { return new WideAU(); }
    };
    auto* wide = new Wide();
    insertIntoRack(db, wide);
    auto* wideLive = static_cast<WideData*>(wide->getAudioDataPointer());
    secondLive = static_cast<GainStageAudioData*>(second->getAudioDataPointer()); // a new block
    EXPECT_EQ(wideLive->m_pInputs[1], secondLive->virtualGetOutputPtr(1));
    // The unfed inputs share one static silent buffer, so a buffer function can read all four
    // without testing for null.
    EXPECT_EQ(wideLive->m_pInputs[2], SilenceBuffer::s_aSilence);
    EXPECT_EQ(wideLive->m_pInputs[3], SilenceBuffer::s_aSilence);
}

// Builds the expected bytes by hand: an outer block with the entry count, then for each parameter
// a nested block holding its short ID and its own chunk.
TEST_F(ComponentAudioTest, AudioChunkListsParametersByDisplayName)
{
    m_unit->m_pLevel->setValue(0.5f);
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_unit->save(s); });
    Bytes expected;
    size_t outer = expected.begin();
    expected.s32(5);
    for (const char* id : {"Dr", "Lv", "Md", "Pwr", "Sw"}) { // Drive, Level, Mode, On/Off, Switch
        size_t entry = expected.begin();
        expected.shortStr(id);
        // Blocks store their end as an absolute stream position, so a chunk saved at position 0
        // would hold other bytes than the same chunk inside the unit's. Zeros first bring the
        // stream to the current length of the expected data.
        std::vector<uint8_t> own = saveToBytes([&](QZ::GP::Stream& s) {
            // Each parameter's own chunk at the same stream position.
            for (size_t i = 0; i < expected.bytes().size(); ++i)
                s.writeU8(0);
            m_unit->findParameterByID(id)->save(s);
        });
        // Skips the zero padding and appends only the parameter's bytes. The start index is taken
        // once, before the appending makes the expected data grow.
        for (size_t i = expected.bytes().size(); i < own.size(); ++i)
            expected.u8(own[i]);
        // An entry is closed before the next one begins and before the outer block, whose end must
        // lie behind all of them.
        expected.end(entry, 1);
    }
    expected.end(outer, 1);
    EXPECT_EQ(chunk, expected.bytes());
}

TEST_F(ComponentAudioTest, AudioChunkSkipsUnknownIDsAndKeepsUnmentionedValues)
{
    m_unit->m_pLevel->setValue(0.25f);
    m_unit->m_pMode->setValue(3);
    // Entries: an unknown ID, then "Lv" with 0.25; the chunk is replayed
    // after the values changed.
    Bytes chunk;
    size_t outer = chunk.begin();
    chunk.s32(2);
    size_t unknown = chunk.begin();
    // The eight bytes after the unknown ID mean nothing to the loader. It has to jump to the end
    // of this entry to find "Lv" behind it.
    chunk.shortStr("Zz").s32(1234).s32(5678);
    chunk.end(unknown, 1);
    size_t known = chunk.begin();
    chunk.shortStr("Lv");
    std::vector<uint8_t> own = saveToBytes([&](QZ::GP::Stream& s) {
        for (size_t i = 0; i < chunk.bytes().size(); ++i)
            s.writeU8(0);
        m_unit->m_pLevel->save(s);
    });
    for (size_t i = chunk.bytes().size(); i < own.size(); ++i)
        chunk.u8(own[i]);
    chunk.end(known, 1);
    chunk.end(outer, 1);
    // Both values now differ from those held while the chunk was built. Level must return to 0.25,
    // while Mode, which has no entry, must stay at 1 and go back neither to 3 nor to a default.
    m_unit->m_pLevel->setValue(0.9f);
    m_unit->m_pMode->setValue(1);
    loadFromBytes(chunk.bytes(), [this](QZ::GP::Stream& s) { m_unit->load(s); });
    EXPECT_EQ(m_data->m_fLevel, 0.25f);
    EXPECT_EQ(m_data->m_iMode, 1);
}

TEST_F(ComponentAudioTest, AudioChunkWithoutEntriesOrWithAnOverstatedCountLoadsWhatIsThere)
{
    m_unit->m_pLevel->setValue(0.4f);
    // No entry follows the count in any round. Zero and -3 must load nothing, and a count of a
    // million must end quietly at the end of the block, with Level still at 0.4.
    for (int32_t count : {0, -3, 1000000}) {
        Bytes chunk;
        size_t outer = chunk.begin();
        chunk.s32(count);
        chunk.end(outer, 1);
        loadFromBytes(chunk.bytes(), [this](QZ::GP::Stream& s) { m_unit->load(s); });
        EXPECT_EQ(m_data->m_fLevel, 0.4f) << count;
    }
}

TEST_F(ComponentAudioTest, VersionStampsAndConnectionRemoval)
{
    m_unit->setTimeParametersWereAdded(5, 10, 5, 10, 19);
    // The five numbers are packed as decimal digits, two for each after the first: 5, 10, 05, 10,
    // 19 reads 510051019.
    EXPECT_EQ(m_unit->m_pLevel->getVersionStamp(), 510051019u);
    m_unit->unregisterAllParameters();
    // One removal for each parameter of the unit: Drive, Level, Mode, On/Off and Switch.
    EXPECT_EQ(m_db.m_aRemovedTargets.size(), 5u);
}

TEST_F(ComponentAudioTest, LoadsTheFirstLocalPreset)
{
    m_unit->m_pLevel->setValue(0.6f);
    // The preset is the whole component's chunk, taken while Level is 0.6. Level is then changed,
    // so that only a real load can bring 0.6 back.
    m_db.m_aPresets[88000].push_back({"Bright", saveToBytes([this](QZ::GP::Stream& s) { m_component->save(s); })});
    m_unit->m_pLevel->setValue(0.1f);
    m_unit->loadFirstLocalPreset();
    EXPECT_EQ(m_data->m_fLevel, 0.6f);
}

TEST_F(ComponentAudioTest, HostParameterDescriptions)
{
    // The host sees a scale of 0 to 1, so this default of 1.5 is expected as 0.75 in the table
    // below.
    m_unit->m_pDrive->setDefaultValue(1.5f);
    m_unit->m_pMode->setStepCount(5);
    m_unit->m_pLevel->setStepCount(8);
    m_unit->m_pLevel->setFlag(ParameterBase::kNoModulation, true);
    m_unit->m_pSwitch->setFlag(ParameterBase::kAutomatable, false);
    struct tCase {
        const char* name;
        bool automatable;
        bool noModulation;
        float defaultValue;
        int32_t stepped;
        int32_t steps;
        int32_t kind;
    };
    const tCase cases[] = {{"Drive", true, false, 0.75f, 0, 0, 0},
                           {"Mode", true, false, 0.0f, 1, 5, 2},
                           {"Level", true, true, 0.5f, 1, 8, 1},
                           {"Switch", false, false, 0.0f, 0, 0, 0},
                           // On, though its declared default is off: a
                           // host's reset gives what the parameter holds.
                           {"On/Off", true, false, 1.0f, 0, 2, 1}};
    // Without the switch flag, Switch is described like a plain continuous parameter, with no
    // steps and kind 0, whereas On/Off reports two steps and kind 1.
    m_unit->m_pSwitch->setFlag(ParameterBase::kSwitch, false);
    for (const tCase& c : cases) {
        QZ::AB::ParameterInfo info;
        // Filled beforehand to show that the call clears both strings, since a host may pass in a
        // used structure.
        info.name = "stale";
        info.units = "dB";
        m_unit->setupABParameterInfo(info, m_unit->findParameterByName(c.name));
        EXPECT_EQ(info.flagA, c.automatable) << c.name;
        EXPECT_TRUE(info.flagB);
        EXPECT_EQ(info.flagC, c.noModulation) << c.name;
        EXPECT_TRUE(info.name.empty());
        EXPECT_TRUE(info.units.empty());
        EXPECT_EQ(info.minimum, 0.0f);
        EXPECT_EQ(info.maximum, 1.0f);
        EXPECT_FLOAT_EQ(info.defaultValue, c.defaultValue) << c.name;
        EXPECT_EQ(info.stepped, c.stepped) << c.name;
        EXPECT_EQ(info.numSteps, c.steps) << c.name;
        EXPECT_EQ(info.discreteKind, c.kind) << c.name;
    }
}

} // namespace

}  // namespace ComponentAudio_test
