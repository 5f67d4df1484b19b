// The two delays and two reverbs in the real rack: their registration rows
// and info texts, parameter tables with flags, defaults and stamps, audio
// through the rack, off/on emptying lines and rings, an unchanged sample rate
// leaving the data alone, presets without "Time Tap", tap tempo and the
// Delay Time text that follows the sync switch.
#include "EngineFixture.h"
#include "RegistryRows.h"

#include "src/components/DidavuRiredud/DidavuRiredudAU_COMP.h"
#include "src/components/DidavuRiredud/DidavuRiredud_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/QM5Delay/QM5DelayAU_COMP.h"
#include "src/components/QM5Delay/QM5Delay_COMP.h"
#include "src/components/SpringReverb/SpringReverb_COMP.h"
#include "src/components/StudioReverb/StudioReverb_COMP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace DelayReverbComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// One row of a component's parameter table.
struct tDelayParam {
    const char* name;
    const char* id;
    char kind;          // 'f' float, 'b' bool
    float defaultValue; // normalised; switches 0 or 1
    bool saved;         // saved in presets
    bool twoState;      // flag 0x01
    bool momentary;     // flag 0x02
    uint32_t stamp;     // added-at stamp, or 0
};

// The expected identity of one component: its table ID, the IDs of its three interface sizes and
// its parameters apart from "On/Off", which they all share.
struct tDelayType {
    unsigned long tableID;
    uint32_t small, mid, big;
    std::vector<tDelayParam> params;
};

// Declared without a body, so a component added to the type list without its own table fails to
// link instead of passing unchecked.
template <class C>
tDelayType delayTypeOf();

template <>
tDelayType delayTypeOf<QM5Delay>()
{
    // The ids are the key for lookups and do not follow the names: "HP" belongs to Treble and "LP"
    // to Bass. "Time Tap" is the one row that is not saved, because it is an action and not a
    // setting.
    return {23000, 149, 148, 177,
            {{"Delay Time", "T", 'f', 0.5f, true, false, false, 0},
             {"Wet", "W", 'f', 0.5f, true, false, false, 0},
             {"Feedback", "F", 'f', 0.0f, true, false, false, 0},
             {"Diffusion", "D", 'f', 0.0f, true, false, false, 0},
             {"Tempo Sync", "TS", 'b', 0.0f, true, true, false, 0},
             {"Invert", "Inv", 'b', 0.0f, true, true, false, 0},
             {"Delay Sync", "DS", 'b', 0.0f, true, true, false, 0},
             {"Treble", "HP", 'f', 0.5f, true, false, false, 0},
             {"Bass", "LP", 'f', 0.5f, true, false, false, 0},
             {"Modulation Rate", "MRt", 'f', 0.5f, true, false, false, 0},
             {"Modulation Depth", "MDt", 'f', 0.0f, true, false, false, 0},
             {"Time Tap", "TTap", 'b', 0.0f, false, true, true, 0},
             {"Input Mute", "iM", 'b', 0.0f, true, true, false, 503021649}}};
}

template <>
tDelayType delayTypeOf<DidavuRiredud>()
{
    // Ids are unique only within a component: "D" is Wet here and Diffusion in the table above.
    // The Delay Time default is 990/1990, which stands for 1000 ms on a linear scale from 10 to
    // 2000 ms.
    return {36000, 305, 304, 299,
            {{"Wet", "D", 'f', 0.5f, true, false, false, 0},
             {"Delay Time", "T", 'f', 0.49748743f, true, false, false, 0},
             {"Reverse", "Rvs", 'b', 0.0f, true, true, false, 0},
             {"Detune", "Dt", 'f', 0.5f, true, false, false, 0},
             {"Feedback", "F", 'f', 0.0f, true, false, false, 0},
             {"Time Tap", "TTap", 'b', 0.0f, false, true, true, 0},
             {"Stereo Time", "StT", 'f', 0.0f, true, false, false, 0},
             {"Stereo Reverse", "StRv", 'b', 0.0f, true, true, false, 0},
             {"Stereo Detune", "StDt", 'b', 0.0f, true, true, false, 0},
             {"Cross Feedback", "Cr", 'f', 0.0f, true, false, false, 0},
             {"Sync", "Snc", 'b', 0.0f, true, true, false, 0},
             {"Pitch", "P", 'f', 0.5f, true, false, false, 0},
             {"Input Mute", "iM", 'b', 0.0f, true, true, false, 508121140}}};
}

template <>
tDelayType delayTypeOf<SpringReverb>()
{
    // There is no "Time Tap" in the reverbs, so the part of the preset test that deals with it is
    // skipped for them.
    return {27000, 168, 167, 180,
            {{"Reverb Time", "Tm", 'f', 0.5f, true, false, false, 0},
             {"Wet", "Wet", 'f', 0.5f, true, false, false, 0},
             {"Spring Length", "SpringLength", 'f', 0.5f, true, false, false, 0},
             {"Bass", "B", 'f', 0.5f, true, false, false, 0},
             {"Low Damping", "H", 'f', 0.5f, true, false, false, 0},
             {"High Damping", "L", 'f', 0.5f, true, false, false, 0},
             {"Input Mute", "iM", 'b', 0.0f, true, true, false, 503021651}}};
}

template <>
tDelayType delayTypeOf<StudioReverb>()
{
    // Treble and Stereo start fully up at 1.0, unlike the other continuous controls, which start
    // at 0.5 or 0.
    return {33000, 236, 103, 238,
            {{"Wet", "Wet", 'f', 0.5f, true, false, false, 0},
             {"Pre-Delay", "Tm", 'f', 0.0f, true, false, false, 0},
             {"Room Size", "Sz", 'f', 0.5f, true, false, false, 0},
             {"Bright", "H", 'f', 0.5f, true, false, false, 0},
             {"Treble", "L", 'f', 1.0f, true, false, false, 0},
             {"Stereo", "Chr", 'f', 1.0f, true, false, false, 0},
             {"Input Mute", "iM", 'b', 0.0f, true, true, false, 503021650}}};
}

// Has to equal the rate the database takes on at init, because a test passes it to a unit to mean
// "no change".
constexpr float kRackRate = 44100.0f;

template <class C>
class DelayReverbComponent : public ::testing::Test {
protected:
    // The host's input and output go in first, so the component under test is compiled into a rack
    // that can carry audio from one to the other.
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new C();
        insertIntoRack(m_db, m_component);
    }

    ComponentAudio* audio() const { return m_component->getAudio(); }
    // Gives null for a name the component does not have; the preset test uses this to find out
    // whether there is a "Time Tap".
    ParameterBase* param(const char* name) const { return audio()->findParameterByName(name); }

    // Runs frames of the input through the rack; returns the left output.
    std::vector<float> play(const std::vector<float>& input)
    {
        // Both channels get the same signal and the block is as long as the input, so the result
        // has one sample for each input sample.
        HostBlock block(static_cast<int>(input.size()));
        block.in(0) = input;
        block.in(1) = input;
        block.run(m_db.audioRack());
        return block.out(0);
    }
    std::vector<float> silence(int frames) { return play(std::vector<float>(static_cast<size_t>(frames), 0.0f)); }

    TestDatabase m_db;
    C* m_component = nullptr;
};

// Noise bursts: every delay and reverb answers them with a tail.
std::vector<float> noiseBurst(int frames, unsigned seed)
{
    // A fixed seed repeats the same noise on each run, while different seeds keep one burst from
    // being mistaken for another.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> x(static_cast<size_t>(frames));
    for (float& v : x)
        v = u(random);
    return x;
}

// Gives 0 for an empty vector. A NaN is passed over, since std::max keeps its first argument when
// the comparison is false; the tests therefore check for finite samples before they trust a peak.
float peakOf(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

using DelayReverbTypes = ::testing::Types<QM5Delay, DidavuRiredud, SpringReverb, StudioReverb>;
// Runs each typed test below once for each of the four components, with a new fixture and database
// every time.
TYPED_TEST_SUITE(DelayReverbComponent, DelayReverbTypes);

TYPED_TEST(DelayReverbComponent, IdentityFormsAndParameterTable)
{
    const tDelayType type = delayTypeOf<TypeParam>();
    EXPECT_EQ(this->m_component->getComponentsTableID(), type.tableID);
    EXPECT_EQ(this->m_component->getSmallUIID(), type.small);
    EXPECT_EQ(this->m_component->getMidUIID(), type.mid);
    EXPECT_EQ(this->m_component->getBigUIID(), type.big);
    EXPECT_FALSE(this->m_component->isFix());
    EXPECT_TRUE(this->m_component->canBeSuspended());

    // The one extra parameter is the on/off switch, which the tables leave out and which is
    // checked on its own next.
    ASSERT_EQ(this->audio()->getParameterCollection().size(), type.params.size() + 1);
    ParameterBase* onOff = this->audio()->findParameterByID("Pwr");
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->hasFlag(ParameterBase::kSaved) && onOff->hasFlag(ParameterBase::kSwitch));
    for (const tDelayParam& p : type.params) {
        ParameterBase* parameter = this->audio()->findParameterByID(p.id);
        ASSERT_NE(parameter, nullptr) << p.id;
        EXPECT_STREQ(parameter->getDisplayName(), p.name);
        EXPECT_EQ(parameter->isFloat(), p.kind == 'f') << p.name;
        EXPECT_EQ(parameter->isBool(), p.kind == 'b') << p.name;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kSaved), p.saved) << p.name;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kSwitch), p.twoState) << p.name;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kMomentary), p.momentary) << p.name;
        EXPECT_FALSE(parameter->hasFlag(ParameterBase::kOwnsAdaptor)) << p.name;
        EXPECT_EQ(parameter->getVersionStamp(), p.stamp) << p.name;
        if (p.kind == 'f') {
            // Starts at a value no default has, so a getValue that wrote nothing would fail. The
            // switch below starts at true for the same reason, as all switch defaults are off.
            float value = -1.0f;
            parameter->getValue(value);
            EXPECT_FLOAT_EQ(value, p.defaultValue) << p.name;
        } else {
            bool value = true;
            parameter->getValue(value);
            EXPECT_EQ(value, p.defaultValue != 0.0f) << p.name;
        }
    }
}

TYPED_TEST(DelayReverbComponent, PlaysATailAndOffOnEmptiesIt)
{
    // A burst, then silence: repeats (the longest default delay is 1 s) or
    // reverb follow.
    this->play(noiseBurst(4410, 3));
    // 48000 frames are about 1.09 s at 44100, enough to reach the first repeat of a 1 s delay.
    std::vector<float> tail = this->silence(48000);
    for (float y : tail)
        ASSERT_TRUE(std::isfinite(y));
    EXPECT_GT(peakOf(tail), 1e-3f);

    // Refill, then off (100 ms fade) and on again: nothing of the burst
    // comes back, from the first frame of the fade-in on.
    this->play(noiseBurst(4410, 4));
    this->param("On/Off")->setValue(false);
    // 4410 frames are the 100 ms of the fade at 44100. The extra 256, two control periods, give
    // the component time to become suspended once the fade is over.
    this->silence(4410 + 256);
    EXPECT_TRUE(this->m_component->isSuspended());
    this->param("On/Off")->setValue(true);
    // Compared with exactly zero: even a tiny remainder in a delay line or reverb ring would show.
    // The input is silent, so nothing else can sound.
    EXPECT_EQ(peakOf(this->silence(48000)), 0.0f);
    EXPECT_FALSE(this->m_component->isSuspended());
}

TYPED_TEST(DelayReverbComponent, AnUnchangedSampleRateLeavesTheDataAlone)
{
    this->play(noiseBurst(3000, 5));
    ComponentAudioData* live = this->m_component->getAudioDataPointer();
    // The last 32 bytes of the reported size are left out of the comparison.
    const int size = this->audio()->getComponentAudioDataSize() - 32;
    std::vector<unsigned char> before(static_cast<size_t>(size));
    std::memcpy(before.data(), static_cast<const void*>(live), before.size());
    // Called on the unit itself, because the database returns early for an unchanged rate and the
    // unit's own check would not be reached.
    this->audio()->setSampleRate(kRackRate, 128);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(live), before.size()), 0);

    // A new rate reaches the kernel with memory sized for it; it keeps playing.
    this->audio()->setSampleRate(96000.0f, 128);
    this->play(noiseBurst(2000, 7));
    const std::vector<float> tail = this->silence(48000);
    for (float y : tail)
        ASSERT_TRUE(std::isfinite(y));
    EXPECT_GT(peakOf(tail), 1e-4f);
}

// A new rate reallocates the unit's delay memory while a copy of the audio
// data made before (a compiled rack not swapped yet, a block still running)
// may still run: that copy keeps reading memory that is valid.
TYPED_TEST(DelayReverbComponent, ACopyFromBeforeARateChangeStillReadsValidMemory)
{
    // Fills the lines first, so the copy is made from a component in the middle of playing.
    this->play(noiseBurst(3000, 5));
    const ComponentAudioData* live = this->m_component->getAudioDataPointer();
    const auto size = static_cast<size_t>(this->audio()->getComponentAudioDataSize());
    constexpr std::align_val_t kAlignment{64};
    void* copy = ::operator new(size, kAlignment);
    // A plain byte copy runs no constructor, so any pointers in it still lead to the memory the
    // unit had at this moment. No destructor may run on it either; the storage is simply released
    // with the alignment it was allocated with.
    std::memcpy(copy, static_cast<const void*>(live), size);

    // Four times the rate asks for larger delay lines, so the unit cannot go on with the memory it
    // has.
    this->audio()->setSampleRate(4.0f * kRackRate, 128);
    AudioSystemData system;
    system.m_iFrames = 128;
    // There is nothing to compare afterwards. A read from released memory would show as a crash or
    // in a memory checker, so the test is most telling when run under one.
    this->audio()->getBufferFunction()(static_cast<ComponentAudioData*>(copy), &system, 128, 1.0f, 1.0f);
    ::operator delete(copy, kAlignment);
}

TYPED_TEST(DelayReverbComponent, PresetRoundTripLeavesTimeTapOut)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (const tDelayParam& p : delayTypeOf<TypeParam>().params) {
        // Parameters that are not saved keep their defaults in both components, so the comparison
        // below holds for them as well.
        if (p.saved)
            this->audio()->findParameterByID(p.id)->setNormedValue(u(random));
    }
    const std::vector<uint8_t> first = saveToBytes([this](QZ::GP::Stream& s) { this->audio()->save(s); });
    auto* other = new TypeParam();
    insertIntoRack(this->m_db, other);
    loadFromBytes(first, [other](QZ::GP::Stream& s) { other->getAudio()->load(s); });
    // Saving what was loaded must give the same bytes, which also catches a value that is read and
    // written differently.
    EXPECT_EQ(saveToBytes([other](QZ::GP::Stream& s) { other->getAudio()->save(s); }), first);
    // The first component loads its own preset too, so both sides of the comparison have been
    // through the same conversion.
    loadFromBytes(first, [this](QZ::GP::Stream& s) { this->audio()->load(s); });
    for (const tDelayParam& p : delayTypeOf<TypeParam>().params) {
        float a = 0.0f, b = 0.0f;
        this->audio()->findParameterByID(p.id)->getValue(a);
        other->getAudio()->findParameterByID(p.id)->getValue(b);
        EXPECT_FLOAT_EQ(a, b) << p.name;
    }
    // "Time Tap" is not part of a preset: its state changes no byte, and
    // loading leaves it as it is.
    if (ParameterBase* tap = this->param("Time Tap")) {
        tap->setValue(true);
        EXPECT_EQ(saveToBytes([this](QZ::GP::Stream& s) { this->audio()->save(s); }), first);
        loadFromBytes(first, [this](QZ::GP::Stream& s) { this->audio()->load(s); });
        bool on = false;
        tap->getValue(on);
        // The preset was saved with the tap off, so a load that touched the switch would have
        // reset it.
        EXPECT_TRUE(on);
    }
}

// ---- tap tempo

constexpr uint64_t kMs = 1000000; // timer ticks (ns) per millisecond

// One interval between two taps and the normalised "Delay Time" that each of the two delays should
// show for it.
struct tTapCase {
    uint64_t intervalMs;
    float quadTime;  // "Delay Time" of the Delay after two taps
    float psyTime;   // ... of DidavuRiredud
};

class DelayTapTempo : public ::testing::TestWithParam<tTapCase> {};

// Builds a database of its own for each call, so no taps are left over from another case. The
// component is in a compiled rack, which matters because taps before that are ignored.
template <class C, class AU>
float tapTwice(uint64_t intervalMs)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    auto* component = new C();
    insertIntoRack(db, component);
    auto* unit = static_cast<AU*>(component->getAudio());
    float before = 0.0f, after = 0.0f;
    component->getAudio()->findParameterByName("Delay Time")->getValue(before);
    const uint64_t start = 1000 * kMs;
    // A single tap only marks a time; an interval needs a second one, so the parameter must not
    // move yet.
    unit->onTapAt(start);
    component->getAudio()->findParameterByName("Delay Time")->getValue(after);
    EXPECT_EQ(after, before) << "one tap sets nothing";
    unit->onTapAt(start + intervalMs * kMs);
    component->getAudio()->findParameterByName("Delay Time")->getValue(after);
    return after;
}

TEST_P(DelayTapTempo, TwoTapsSetTheDelayTime)
{
    const float quad = tapTwice<QM5Delay, QM5DelayAU>(GetParam().intervalMs);
    // The tolerance is wider here because the expected 0.5307 is rounded to four digits, while the
    // other value is given as a fraction.
    EXPECT_NEAR(quad, GetParam().quadTime, 1e-4f);
    const float psychedelic = tapTwice<DidavuRiredud, DidavuRiredudAU>(GetParam().intervalMs);
    EXPECT_NEAR(psychedelic, GetParam().psyTime, 1e-6f);
}

// For DidavuRiredud the scale is linear, so 500 ms gives (500 - 10) / 1990 = 0.2462; 2 and 5 ms
// lie below its 10 ms and end at 0, 3000 ms lies above its 2000 ms and ends at 1. The other delay
// has a square law: 0.5307 gives (0.0707 + 1.1992 * 0.5307)² = 0.5 s. It starts at 5 ms and ends a
// little above 1612 ms, so 3000 ms is held there.
INSTANTIATE_TEST_SUITE_P(Intervals, DelayTapTempo,
                         ::testing::Values(tTapCase{500, 0.5307f, 490.0f / 1990.0f},
                                           tTapCase{2, 0.0f, 0.0f},
                                           tTapCase{5, 0.0f, 0.0f},
                                           tTapCase{3000, QM5DelayAU::delayTimeForTap(1612), 1.0f}));

class DelayTaps : public DelayReverbComponent<QM5Delay> {
protected:
    QM5DelayAU& unit() { return *static_cast<QM5DelayAU*>(audio()); }
    // The normalised value from 0 to 1; delayTimeFor turns it into seconds.
    float delayTime()
    {
        float x = 0.0f;
        param("Delay Time")->getValue(x);
        return x;
    }
};

TEST_F(DelayTaps, TappedTimeIsTheAverageAndPlaysAsTheDelay)
{
    const uint64_t start = 5000 * kMs;
    unit().onTapAt(start);
    unit().onTapAt(start + 500 * kMs);
    EXPECT_NEAR(1000.0f * QZ::DSP::QuadDelay::delayTimeFor(delayTime()), 500.0f, 0.1f);
    // The intervals are now 500 and 600 ms, so the mean of 550 ms is expected and not the latest
    // interval.
    unit().onTapAt(start + 1100 * kMs);
    EXPECT_NEAR(1000.0f * QZ::DSP::QuadDelay::delayTimeFor(delayTime()), 550.0f, 0.1f);

    // The kernel plays it: Wet full, an impulse returns after 550 ms.
    param("Wet")->setValue(1.0f);
    // Lets the new Wet and delay time settle before the impulse is sent.
    silence(8192);
    std::vector<float> impulse(30000, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = play(impulse);
    // The search skips the first 100 frames, so anything that comes straight through with the
    // impulse is not taken for the repeat. Magnitudes are compared, since a repeat may be
    // negative.
    const auto loudest = std::max_element(out.begin() + 100, out.end(),
                                          [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    // 0.55 s are 24255 frames, well inside the 30000 played; the tolerance is 441 frames.
    EXPECT_NEAR(static_cast<double>(loudest - out.begin()), 0.55 * kRackRate, 0.01 * kRackRate);
}

TEST_F(DelayTaps, ASingleTapExpiresAfterSixtySeconds)
{
    const float before = delayTime();
    const uint64_t start = 5000 * kMs;
    unit().onTapAt(start);
    // 61 s after the first tap the old one no longer counts, so this is a first tap again and sets
    // nothing.
    unit().onTapAt(start + 61000 * kMs); // starts a new sequence
    EXPECT_EQ(delayTime(), before);
    unit().onTapAt(start + 61400 * kMs);
    // 400 ms is the distance from the second tap alone. Had the expired one still counted, the
    // mean would be about 30 s.
    EXPECT_NEAR(1000.0f * QZ::DSP::QuadDelay::delayTimeFor(delayTime()), 400.0f, 0.1f);
}

TEST_F(DelayTaps, TimeTapOnIsATapAndOffIsNot)
{
    ParameterBase* tap = param("Time Tap");
    tap->setValue(true);
    EXPECT_EQ(unit().getTempoTap().getNumValidTaps(), 1u);
    // Releasing the button must not count, or each press would enter two taps and spoil the
    // interval.
    tap->setValue(false);
    EXPECT_EQ(unit().getTempoTap().getNumValidTaps(), 1u);
    tap->setValue(true);
    EXPECT_EQ(unit().getTempoTap().getNumValidTaps(), 2u);
}

TEST(DelayTapsBeforeCompile, AreIgnored)
{
    TestDatabase db;
    Component* component = new DidavuRiredud();
    // Prepares the component but does not put it into the rack, so it has not been compiled when
    // the tap arrives.
    configureForRack(db, component);
    component->getAudio()->findParameterByName("Time Tap")->setValue(true);
    EXPECT_EQ(static_cast<DidavuRiredudAU*>(component->getAudio())->getTempoTap().getNumValidTaps(), 0u);
    // The rack never took this component over, so the test has it deleted through the components
    // database.
    db.getComponentsDatabase()->deleteComponent(component, false, false);
}

// ---- texts

TEST_F(DelayTaps, DelayTimeTextFollowsTheSyncSwitch)
{
    std::string text;
    // The function converts the value it is passed, not the parameter's current one: (0.0707 +
    // 1.1992 * 0.5)² is 0.449 s. The component is needed only to look up the sync switch.
    param("Delay Time")->getValueToText()(0.5f, text, m_component);
    EXPECT_EQ(text, "449 ms");
    param("Tempo Sync")->setValue(true);
    // The square law solved for x, to get the position of 300 ms: about 0.3978.
    const float x300 = (std::sqrt(0.3f) - 0.07071068f) / 1.1991712f;
    param("Delay Time")->getValueToText()(x300, text, m_component);
    EXPECT_EQ(text, "1/4T");
    // Without a component there is no switch to ask, so the text falls back to milliseconds
    // although sync is on.
    param("Delay Time")->getValueToText()(0.5f, text, nullptr);
    EXPECT_EQ(text, "449 ms");
}

TEST(DidavuRiredudTexts, ComeFromTheKernelAndNeedAComponent)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    auto* component = new DidavuRiredud();
    insertIntoRack(db, component);
    ParameterBase* time = component->getAudio()->findParameterByName("Delay Time");
    std::string text = "unchanged";
    // Unlike the other delay, this one takes its text from the kernel, so without a component it
    // leaves the string as it was.
    time->getValueToText()(0.49748743f, text, nullptr);
    EXPECT_EQ(text, "unchanged");
    time->getValueToText()(0.49748743f, text, component);
    EXPECT_NE(text.find("1000"), std::string::npos) << text;
    component->getAudio()->findParameterByName("Sync")->setValue(true);
    time->getValueToText()(0.49748743f, text, component);
    // Only the slash of a note value is looked for, so the test does not depend on which note the
    // tempo gives.
    EXPECT_NE(text.find('/'), std::string::npos) << text;
}

// ---- registry

TEST(DelayReverbRegistry, TheFourRowsOfTheReverbAndDelayCategory)
{
    QZ::VANE::DB::Database db;
    db.init();
    const QZ::VANE::DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    // The file name is not always the display name: "Delay" is described in "Quad Delay.cid". The
    // heading inside the file has to be the display name.
    const RegistryRow rows[] = {
        {"Spring Reverb", 27000, {213, 214, 212}, 166, "Spring Reverb.cid"},
        {"Studio Reverb", 33000, {232, 233, 231}, 234, "Studio Reverb.cid"},
        {"Delay", 23000, {204, 205, 203}, 147, "Quad Delay.cid"},
        {"DidavuRiredud", 36000, {301, 302, 300}, 303, "Psyche Delayic.cid"},
    };
    // The order within the category is set by the registry and does not follow the table IDs.
    const std::vector<unsigned long> order = categoryOrder(registry, "Reverb & Delay");
    EXPECT_EQ(order, (std::vector<unsigned long>{27000, 33000, 23000, 36000}));
    const std::filesystem::path infoTexts =
        korvane_test::sourcePath("resources/Internal/Info Texts");
    for (const auto& row : rows) {
        ComponentDescriptor* descriptor = registry.getDescriptor(row.id);
        ASSERT_NE(descriptor, nullptr) << row.name;
        expectDescriptorIs(*descriptor, row);
        // Made outside any rack, so nothing else owns it and the loop deletes it.
        Component* created = descriptor->create();
        EXPECT_EQ(created->getComponentsTableID(), row.id);
        delete created;
        // The info text the component box shows, headed by the name.
        std::ifstream info(infoTexts / row.file);
        std::string first;
        // Also fails when the file cannot be opened, and then names it.
        ASSERT_TRUE(std::getline(info, first)) << row.file;
        EXPECT_EQ(first, row.name);
    }
}

// ---- a delay into a reverb

TEST(DelayReverbChain, ADelayFeedsAReverbInTheRack)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    auto* delay = new QM5Delay();
    // Inserted before the reverb, which therefore receives the delay's output.
    insertIntoRack(db, delay);
    auto* reverb = new StudioReverb();
    insertIntoRack(db, reverb);
    delay->getAudio()->findParameterByName("Wet")->setValue(1.0f);   // repeats only
    reverb->getAudio()->findParameterByName("Wet")->setValue(0.0f);  // dry only
    std::vector<float> impulse(30000, 0.0f);
    impulse[0] = 1.0f;
    HostBlock settle(8192, 0.0f, 0.0f); // the gains ramp to their new values
    settle.run(db.audioRack());
    HostBlock block(static_cast<int>(impulse.size()));
    block.in(0) = impulse;
    block.in(1) = impulse;
    block.run(db.audioRack());
    const std::vector<float>& out = block.out(0);
    // 449 ms of silence, then the repeat through the reverb's dry path.
    const int repeat = static_cast<int>(0.449 * kRackRate);
    // The repeat is due near frame 19800; 200 frames are left as a margin because 449 ms is
    // rounded. The range begins with the impulse itself, so a delay that let the dry signal
    // through would fail here.
    EXPECT_LT(peakOf(std::vector<float>(out.begin(), out.begin() + repeat - 200)), 1e-6f);
    // From the margin on, the repeat has to be clearly there, which shows that the reverb passes
    // on what the delay gives it.
    EXPECT_GT(peakOf(std::vector<float>(out.begin() + repeat - 200, out.end())), 0.05f);
}

} // namespace

}  // namespace DelayReverbComponents_test
