// The six modulation components in the real rack: their registration rows,
// identity and forms, their parameters with flags, step counts and stamps,
// defaults and audio, the on/off fade and bypass, an unchanged sample rate
// leaving the data alone, presets saved, loaded and saved again, lamps, and
// rate texts that follow the live sync switch.
#include "EngineFixture.h"
#include "RegistryRows.h"

#include "src/components/Ensemble/Ensemble_COMP.h"
#include "src/components/FlangerTC/FlangerTC_COMP.h"
#include "src/components/ElectricLady/ElectricLady_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/OrangePhaser/OrangePhaser_COMP.h"
#include "src/components/PhaserBT/PhaserBT_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ModulationComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// One row of a component's parameter table.
struct tParam {
    // Compared as text with the display name the parameter reports.
    const char* name;
    // Key for findParameterByID, which the tests use wherever they walk the whole table.
    const char* id;
    char kind;      // 'f' float, 'b' bool, 'i' int
    // Also the expected automatable flag: the table test checks kSaved and kAutomatable against
    // this one field.
    bool saved;     // saved in presets
    bool twoState;  // flag 0x01
    // Stays 0 for two-state parameters too, so a switch is recognised by its flag and not by a
    // step count of 2.
    int steps;      // host step count
};

// What one component must report. The on/off parameter is left out of params because each
// component has it, so the real collection is one larger than this list.
struct tSpec {
    unsigned long tableID;
    uint32_t small, mid, big;
    std::vector<tParam> params;
    // 0 means the stamp is not checked, not that a stamp of 0 is expected.
    uint32_t stamp;         // on every parameter, or 0
    const char* lamp;       // display name of the lamp parameter
    const char* rate;       // the rate parameter and ...
    const char* sync;       // ... the switch its text follows
    // True where the converter leaves the string as it was when it gets no component; false where
    // it then writes the free-running text.
    bool nullKeepsRateText; // the rate text asks the kernel
};

// Declared without a body, so a component type added to the suite without its own specialization
// fails to link instead of running against an empty table.
template <class C>
tSpec specOf();

// The two-state flag does not follow from the kind: Pan is a bool without it, while the float Lamp
// carries it.
template <>
tSpec specOf<Tremolo>()
{
    return {13000, 48, 40, 39,
            {{"Width", "Wdt", 'f', true, false, 0}, {"Rate", "Rt", 'f', true, false, 0},
             {"TempoSync", "Ts", 'b', true, true, 0}, {"Pan", "Pan", 'b', true, false, 0},
             {"Intensity", "Int", 'f', true, false, 0}, {"Down", "Dn", 'f', true, false, 0},
             {"Up", "Up", 'f', true, false, 0}, {"Lamp", "Lmp", 'f', false, true, 0}},
            0, "Lamp", "Rate", "TempoSync", true};
}

// The switches here are ints with the two-state flag, and Color Strength is a float that still
// reports 3 steps.
template <>
tSpec specOf<PhaserBT>()
{
    return {20000, 178, 7, 175,
            {{"Notches", "Not", 'i', true, false, 4}, {"Rate", "Rt", 'f', true, false, 0},
             {"Color", "Cl", 'i', true, true, 0}, {"Color Strength", "CS", 'f', true, false, 3},
             {"Wet", "DW", 'f', true, false, 0}, {"Sweep Min", "F1", 'f', true, false, 0},
             {"Sweep Max", "F2", 'f', true, false, 0}, {"Rotate", "Rot", 'f', true, false, 0},
             {"Invert", "In", 'i', true, true, 0}, {"Sync", "Sy", 'i', true, true, 0},
             {"Lamp", "Lm", 'f', false, true, 0}},
            0, "Lamp", "Rate", "Sync", true};
}

// The lamp stands in the middle of the list, and the rate and sync parameters have longer names
// than in the other components, which is why tSpec names them.
template <>
tSpec specOf<Ensemble>()
{
    return {29000, 150, 36, 145,
            {{"Volume", "Vol", 'f', true, false, 0}, {"Mode", "Md", 'b', true, true, 0},
             {"Chorus Intens", "CI", 'f', true, false, 0}, {"Vibrato Depth", "VD", 'f', true, false, 0},
             {"Vibrato Rate", "VR", 'f', true, false, 0}, {"Bass", "B", 'f', true, false, 0},
             {"Mid", "Mid", 'f', true, false, 0}, {"Treble", "Trb", 'f', true, false, 0},
             {"Wet", "Mx", 'f', true, false, 0}, {"Lamp", "L", 'f', false, true, 0},
             {"Delay", "Dly", 'f', true, false, 0}, {"Tempo Sync", "TS", 'b', true, true, 0},
             {"Stereo", "S", 'f', true, false, 0}},
            0, "Lamp", "Vibrato Rate", "Tempo Sync", false};
}

// This LED has neither the saved nor the two-state flag, unlike the Lamp parameters of the other
// tables. The stamp applies to each listed parameter.
template <>
tSpec specOf<OrangePhaser>()
{
    return {75000, 459, 458, 453,
            {{"Rate", "p", 'f', true, false, 0}, {"Notches", "n", 'i', true, false, 0},
             {"Color", "c", 'f', true, false, 0}, {"LED", "l", 'f', false, false, 0},
             {"Sync", "s", 'b', true, true, 0}, {"Invert", "i", 'b', true, true, 0},
             {"Rotate", "o", 'f', true, false, 0}, {"Dry Wet", "x", 'f', true, false, 0},
             {"Depth", "r", 'f', true, false, 0}, {"Frequency", "e", 'f', true, false, 0}},
            601131310, "LED", "Rate", "Sync", true};
}

// Static, Sync and Invert are bools without the two-state flag, so the kind and the flag have to
// be checked separately.
template <>
tSpec specOf<ElectricLady>()
{
    return {74000, 452, 451, 447,
            {{"Color", "c", 'f', true, false, 0}, {"Depth", "r", 'f', true, false, 0},
             {"Rate", "a", 'f', true, false, 0}, {"Static", "m", 'b', true, false, 0},
             {"LED", "l", 'f', false, false, 0}, {"Sync", "s", 'b', true, false, 0},
             {"Invert", "i", 'b', true, false, 0}, {"Rotate", "o", 'f', true, false, 0},
             {"Dry Wet", "x", 'f', true, false, 0}},
            601040929, "LED", "Rate", "Sync", true};
}

template <>
tSpec specOf<FlangerTC>()
{
    return {28000, 173, 172, 169,
            {{"Mode", "Mode", 'i', true, false, 3}, {"Rate", "Rt", 'f', true, false, 0},
             {"Intensity", "Int", 'f', true, false, 0}, {"Width", "Wd", 'f', true, false, 0},
             {"Stereo", "St", 'i', true, true, 0}, {"Sync", "Sy", 'i', true, true, 0},
             {"Lamp", "L", 'f', false, true, 0}},
            0, "Lamp", "Rate", "Sync", false};
}

// Must equal the rate the rack already runs at: one test sets this rate again and expects not a
// byte of the audio data to change.
constexpr float c_fHarnessRate = 44100.0f;

// Builds a fresh rack for each test and component type, with the component under test inserted
// after host in and host out. Only a raw pointer to it is kept here.
template <class C>
class ModulationComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new C();
        insertIntoRack(m_db, m_component);
    }

    // Fetched through the component on each call, so no second pointer has to be kept in step with
    // it.
    ComponentAudio* audio() const { return m_component->getAudio(); }
    ParameterBase* param(const char* name) const { return audio()->findParameterByName(name); }

    // Runs a 440 Hz sine through the rack; returns the left output.
    std::vector<float> play(int frames)
    {
        HostBlock block(frames);
        // The phase counts from m_iTime and not from 0, so successive calls join into one unbroken
        // sine and a block border adds no click that could pass for an effect.
        for (int i = 0; i < frames; ++i)
            block.in(0)[i] = block.in(1)[i] =
                0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(m_iTime + i) / c_fHarnessRate);
        m_iTime += frames;
        // Copied before the run, so later comparisons use the input exactly as it was fed.
        m_in = block.in(0);
        block.run(m_db.audioRack());
        return block.out(0);
    }

    // Converts the value x to text without setting the parameter. The string starts as
    // "unchanged", so a converter that declines to write can be told from one that writes
    // something.
    std::string text(const char* name, float x, Component* component)
    {
        std::string t = "unchanged";
        param(name)->getValueToText()(x, t, component);
        return t;
    }

    TestDatabase m_db;
    C* m_component = nullptr;
    // Left input of the latest play() only; compare it before playing again.
    std::vector<float> m_in;
    // Frames played so far, which keeps the sine's phase running across calls.
    int m_iTime = 0;
};

using ComponentTypes = ::testing::Types<Tremolo, PhaserBT, Ensemble, OrangePhaser, ElectricLady, FlangerTC>;
// Each TYPED_TEST below runs once per listed type. The fixture is a dependent base class there, so
// its members need the this-> prefix.
TYPED_TEST_SUITE(ModulationComponent, ComponentTypes);

TYPED_TEST(ModulationComponent, IdentityFormsAndParameterTable)
{
    const tSpec spec = specOf<TypeParam>();
    EXPECT_EQ(this->m_component->getComponentsTableID(), spec.tableID);
    EXPECT_EQ(this->m_component->getSmallUIID(), spec.small);
    EXPECT_EQ(this->m_component->getMidUIID(), spec.mid);
    EXPECT_EQ(this->m_component->getBigUIID(), spec.big);
    EXPECT_FALSE(this->m_component->isFix());
    EXPECT_TRUE(this->m_component->canBeSuspended());

    // One more than the table for the on/off parameter, "Pwr". With each ID then found below, an
    // extra parameter in the component shows up as a wrong size.
    ASSERT_EQ(this->audio()->getParameterCollection().size(), spec.params.size() + 1);
    ParameterBase* onOff = this->audio()->findParameterByID("Pwr");
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->hasFlag(ParameterBase::kSaved) && onOff->hasFlag(ParameterBase::kSwitch));
    for (const tParam& p : spec.params) {
        ParameterBase* parameter = this->audio()->findParameterByID(p.id);
        ASSERT_NE(parameter, nullptr) << p.id;
        EXPECT_STREQ(parameter->getDisplayName(), p.name);
        // The three checks together demand exactly one kind: for 'b', isBool must be true and both
        // isFloat and isInt false.
        EXPECT_EQ(parameter->isFloat(), p.kind == 'f') << p.name;
        EXPECT_EQ(parameter->isBool(), p.kind == 'b') << p.name;
        EXPECT_EQ(parameter->isInt(), p.kind == 'i') << p.name;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kSaved), p.saved) << p.name;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kAutomatable), p.saved) << p.name; // lamps are neither
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kSwitch), p.twoState) << p.name;
        EXPECT_EQ(parameter->getStepCount(), p.steps) << p.name;
        if (spec.stamp != 0) {
            EXPECT_EQ(parameter->getVersionStamp(), spec.stamp) << p.name;
        }
    }
}

TYPED_TEST(ModulationComponent, PlaysTheEffectAndBypassesWhenSwitchedOff)
{
    // One second of sound. Only its second half is judged, which leaves the effect 22050 frames to
    // settle.
    std::vector<float> out = this->play(44100);
    double difference = 0.0;
    for (size_t i = 22050; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i]));
        difference += std::fabs(out[i] - this->m_in[i]);
    }
    // Mean absolute difference per sample: the sum over 22050 samples has to pass about 22, so a
    // few stray samples cannot count as an effect.
    EXPECT_GT(difference / 22050.0, 1e-3);
    float lamp = -1.0f;
    this->param(specOf<TypeParam>().lamp)->getValue(lamp);
    EXPECT_GE(lamp, 0.0f);
    EXPECT_LE(lamp, 1.0f);

    // Off: a 100 ms fade, then the input passes unchanged and the lamp is dark.
    this->param("On/Off")->setValue(false);
    // 100 ms at 44100 Hz are 4410 frames; the extra 128 leave one more control period for the
    // suspension to take hold.
    this->play(4410 + 128);
    EXPECT_TRUE(this->m_component->isSuspended());
    out = this->play(1000);
    // Exact equality of all 1000 samples: bypass may not scale, delay or round the signal.
    EXPECT_EQ(out, this->m_in);
    this->param(specOf<TypeParam>().lamp)->getValue(lamp);
    EXPECT_EQ(lamp, 0.0f);

    // On again: the effect comes back.
    this->param("On/Off")->setValue(true);
    // The fade-in time plus half a second, so that the block compared next holds the settled
    // effect.
    this->play(4410 + 22050);
    EXPECT_FALSE(this->m_component->isSuspended());
    out = this->play(4410);
    // Passes as soon as a single sample differs, a weaker demand than the average used above.
    EXPECT_NE(out, this->m_in);
}

TYPED_TEST(ModulationComponent, AnUnchangedSampleRateLeavesTheDataAlone)
{
    // Runs first so that the data holds a state in motion, not the values it was set up with.
    this->play(3000);
    ComponentAudioData* live = this->m_component->getAudioDataPointer();
    // The last 32 bytes of the reported size are left out of the comparison.
    const int size = this->audio()->getComponentAudioDataSize() - 32;
    std::vector<unsigned char> before(size);
    std::memcpy(before.data(), static_cast<const void*>(live), static_cast<size_t>(size));
    // Same rate and same block size as before. Recomputing or clearing anything in the data at
    // this point would change the bytes compared next.
    this->audio()->setSampleRate(c_fHarnessRate, 128);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(live), static_cast<size_t>(size)), 0);
    // A new rate reaches the kernel and the effect keeps playing.
    this->audio()->setSampleRate(48000.0f, 128);
    for (float y : this->play(2000))
        ASSERT_TRUE(std::isfinite(y));
}

TYPED_TEST(ModulationComponent, PresetSavedLoadedAndSavedAgainIsIdentical)
{
    // A fixed seed, so a failure comes back with the same values on the next run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (const tParam& p : specOf<TypeParam>().params) {
        // Lamps are not stored, so a random value in them would not survive the trip.
        if (p.saved)
            this->audio()->findParameterByID(p.id)->setNormedValue(u(random));
    }
    const std::vector<uint8_t> first = saveToBytes([this](QZ::GP::Stream& s) { this->audio()->save(s); });
    // A second instance in the same rack, still at its own defaults, so agreement afterwards can
    // only come from the loaded bytes.
    auto* other = new TypeParam();
    insertIntoRack(this->m_db, other);
    loadFromBytes(first, [other](QZ::GP::Stream& s) { other->getAudio()->load(s); });
    const std::vector<uint8_t> second = saveToBytes([other](QZ::GP::Stream& s) { other->getAudio()->save(s); });
    EXPECT_EQ(first, second);
    // Both loaded from the same bytes (stored forms may be coarser than the
    // values set): every stored value agrees.
    loadFromBytes(first, [this](QZ::GP::Stream& s) { this->audio()->load(s); });
    for (const tParam& p : specOf<TypeParam>().params) {
        float a = 0.0f, b = 0.0f;
        this->audio()->findParameterByID(p.id)->getValue(a);
        other->getAudio()->findParameterByID(p.id)->getValue(b);
        // Lamps are read but not compared, since each instance drives its own.
        if (p.saved) {
            EXPECT_FLOAT_EQ(a, b) << p.name;
        }
    }
    // The whole component as a local preset, into itself.
    const std::vector<uint8_t> preset =
        saveToBytes([this](QZ::GP::Stream& s) { this->m_component->saveLocalPreset(s); });
    // Loading what was just saved must change nothing that is stored, so the next save gives the
    // same bytes.
    loadFromBytes(preset, [this](QZ::GP::Stream& s) { this->m_component->loadLocalPreset(s); });
    EXPECT_EQ(saveToBytes([this](QZ::GP::Stream& s) { this->m_component->saveLocalPreset(s); }), preset);
}

TYPED_TEST(ModulationComponent, RateTextFollowsTheLiveSyncSwitch)
{
    const tSpec spec = specOf<TypeParam>();
    ParameterBase* sync = this->param(spec.sync);
    sync->setValue(false);
    // Two control periods of 128 frames, so the switch has reached the kernel before the text is
    // asked for.
    this->play(256);
    const std::string free = this->text(spec.rate, 0.5f, this->m_component);
    EXPECT_NE(free.find("Hz"), std::string::npos) << free;
    sync->setValue(true);
    this->play(256);
    const std::string synced = this->text(spec.rate, 0.5f, this->m_component);
    // Synced rates read as a fraction, so the slash tells them from the free text.
    EXPECT_NE(synced.find('/'), std::string::npos) << synced;
    // Sync is still on here. Without a component the live switch cannot be looked up, so the
    // result is either no text at all or the free-running one, never the synced one.
    const std::string none = this->text(spec.rate, 0.5f, nullptr);
    if (spec.nullKeepsRateText)
        EXPECT_EQ(none, "unchanged");
    else
        EXPECT_EQ(none, free);
}

// Checks the rows against a plain database without a rack. Other types of the category may stand
// between them, but their relative order is fixed.
TEST(ModulationRegistry, TheRowsOfTheModCategory)
{
    QZ::VANE::DB::Database db;
    db.init();
    const QZ::VANE::DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    const RegistryRow rows[] = {
        {"Tremolo", 13000, {124, 125, 123}, 65, "Tremolo.cid"},
        {"Ensemble", 29000, {127, 128, 126}, 154, "Ensemble.cid"},
        {"Flanger", 28000, {219, 220, 218}, 171, "ChorusFlanger.cid"},
        {"Phaser", 20000, {207, 208, 206}, 198, "Vozire Zariri.cid"},
        {"Rotator", 31000, {210, 211, 209}, 192, "Rotator.cid"},
        {"Vodoviv", 35000, {294, 108, 293}, 295, "Vodoviv.cid"},
        {"Pitch Pedal", 37000, {306, 307, 283}, 308, "Pitch Pedal.cid"},
        {"Electric Lady", 74000, {448, 449, 446}, 450, "Electric Lady.cid"},
        {"Vizoda Rive", 75000, {455, 456, 454}, 457, "Vizoda Rive.cid"},
        {"Harmonic Synthesizer", 76000, {461, 462, 460}, 463, "Harmonic Synthesizer.cid"},
    };
    const std::vector<unsigned long> order = categoryOrder(registry, "Mod");
    size_t next = 0;
    for (const auto& row : rows) {
        ComponentDescriptor* descriptor = registry.getDescriptor(row.id);
        ASSERT_NE(descriptor, nullptr) << row.name;
        expectDescriptorIs(*descriptor, row);
        EXPECT_EQ(descriptor->getCategory(), "Mod");
        // The rows stand in table order among the category's types.
        const auto at = std::find(order.begin() + static_cast<std::ptrdiff_t>(next), order.end(), row.id);
        ASSERT_NE(at, order.end()) << row.name;
        // The next search starts behind this match: a row found at index 4 makes the following one
        // be sought from 5 on, so a row standing too early is reported as not found.
        next = static_cast<size_t>(at - order.begin()) + 1;
        // create() hands over a component that belongs to the caller, hence the delete below.
        Component* created = descriptor->create();
        EXPECT_EQ(created->getComponentsTableID(), row.id);
        delete created;
    }
}

TEST(TremoloProbe, OnTheStackLeavesNoTrace)
{
    {
        // Lives outside any rack, so no audio unit exists and only questions that need none may be
        // asked of it.
        Tremolo probe;
        EXPECT_EQ(probe.getAudio(), nullptr);
        EXPECT_FALSE(probe.isInitialized());
        EXPECT_FALSE(probe.isFix());
        EXPECT_TRUE(probe.canBeDragged());
        // Asking the probe about itself shows that the answer needs neither a rack nor a second
        // component.
        EXPECT_TRUE(probe.acceptsAsPrevComponent(&probe));
    }
    // Reached only after the inner scope has run the probe's destructor, which is part of what is
    // tested.
    SUCCEED();
}

} // namespace

}  // namespace ModulationComponents_test
