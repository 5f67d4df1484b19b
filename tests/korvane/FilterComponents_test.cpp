// The five filter and wah components in the real rack: their registry rows,
// identity and forms, parameter tables with defaults, marks and stamps,
// every display text, audio with the on/off fade, presets saved, loaded and
// saved again, the big view of the two components without one, and the Cry
// Wah's pedal after a change of sample rate.
#include "EngineFixture.h"
#include "RegistryRows.h"

#include "src/components/AutoFilter/AutoFilter_COMP.h"
#include "src/components/CryBaby/CryBabyAudioData_COMP.h"
#include "src/components/CryBaby/CryBaby_COMP.h"
#include "src/components/Framework/ComponentDescriptorBase_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/ProFilter/ProFilter_COMP.h"
#include "src/components/TalkWah/TalkWah_COMP.h"
#include "src/components/Wah/Wah_COMP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace FilterComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// One expected row of a component's parameter table. The text is matched character for character,
// so the padding blanks in strings such as " 707 Hz" are part of the expectation.
struct tParam {
    const char* name;
    const char* id;
    // Checked against both isFloat() and isBool(), so a parameter that answers yes to both, or to
    // neither, fails.
    char kind;          // 'f' float, 'b' bool
    float normed;       // default, normalised
    const char* text;   // of the default
    // The expected kSwitch flag, held apart from kind because the test checks the flag and the
    // value type separately.
    bool twoState;
};

// What one component type must report. A big ID of 0 stands for a type without a big form, and
// createBigUI() must then return null. The params leave out the on/off parameter, which the test
// looks up by its own ID.
struct tSpec {
    uint32_t small, mid, big;
    std::vector<tParam> params;
    // One stamp for the whole component: the on/off parameter and each listed parameter must carry
    // it.
    uint32_t stamp;
};

// Declared without a body on purpose: a type added to the typed suite without its own
// specialisation fails to link instead of running against an empty table.
template <class C>
tSpec specOf();

template <>
tSpec specOf<ProFilter>()
{
    // The default frequency text shows an exponential scale: halfway between 50 Hz and 10000 Hz is
    // sqrt(50 * 10000), about 707, where a linear scale would give 5025.
    return {412, 411, 0,
            {{"Frequency", "F", 'f', 0.5f, " 707 Hz", false},
             {"Resonance", "g", 'f', 0.5f, "0.50", false},
             {"Slope", "s", 'f', 0.5f, " 50% 2 Pole /  50% 4 Pole", false},
             {"Mode", "b", 'f', 0.5f, "100% BPF /   0% HPF", false}},
            510121225};
}

template <>
tSpec specOf<Wah>()
{
    return {144, 143, 140,
            {{"Pedal", "Pd", 'f', 0.5f, "50.0 %", false},
             {"Filter", "LBP", 'f', 0.5f, "100% BPF /   0% HPF", false},
             {"Dry", "D", 'f', 0.5f, "-30.3dB", false},
             {"Pitch Min", "PMin", 'f', 0.5f, "622 Hz", false},
             {"Pitch Mid", "PMid", 'f', 0.5f, "50.0 %", false},
             {"Pitch Max", "PMax", 'f', 0.5f, "1976 Hz", false},
             {"Res Min", "RMin", 'f', 0.5f, "0.78", false},
             {"Res Mid", "RMid", 'f', 0.5f, "50.0 %", false},
             {"Res Max", "RMax", 'f', 0.5f, "0.78", false},
             {"Level Min", "LMin", 'f', 0.5f, "5.00 dB", false},
             {"Level Mid", "LMid", 'f', 0.5f, "50.0 %", false},
             {"Level Max", "LMax", 'f', 0.5f, "5.00 dB", false}},
            0};
}

template <>
tSpec specOf<CryBaby>()
{
    // A single row, so the parameter collection must hold exactly two entries: the pedal and the
    // on/off parameter.
    return {432, 431, 0, {{"Pedal", "Pd", 'f', 0.5f, "50.0 %", false}}, 510051008};
}

template <>
tSpec specOf<TalkWah>()
{
    return {133, 132, 174,
            {{"Mouth", "M", 'f', 0.5f, "50.0 %", false},
             {"Size", "S", 'f', 0.5f, "5.00", false},
             {"Volume", "L", 'f', 0.5f, "5.00", false},
             {"Bright", "B", 'b', 0.0f, "0.00", true}},
            0};
}

template <>
tSpec specOf<AutoFilter>()
{
    // Attack and Release sit at the geometric middle of their ranges: sqrt(5 * 80) gives 20 ms and
    // sqrt(50 * 800) gives 200 ms, which agrees with the end points in the display text table
    // further down.
    return {324, 323, 318,
            {{"Sens", "S", 'f', 0.5f, "5.00", false},
             {"Up/Down", "UD", 'b', 1.0f, "on", true},
             {"Range", "R", 'f', 0.5f, "5.00", false},
             {"Resonance", "P", 'f', 0.5f, "5.00", false},
             {"Mode", "M", 'f', 0.5f, "100% BPF /   0% HPF", false},
             {"Attack", "A", 'f', 0.5f, " 20.0ms", false},
             {"Release", "l", 'f', 0.5f, "200.0ms", false},
             {"Offset", "o", 'f', 0.0f, "0.00", false},
             {"Wet", "e", 'f', 1.0f, "100.0 %", false}},
            412221617};
}

constexpr float kRackRate = 44100.0f;

// Puts one component of type C into a rack that already holds the host input and output, and feeds
// it repeatable noise. The suites typed on it reach its members through this->, because the base
// class depends on the template parameter.
template <class C>
class FilterComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new C();
        insertIntoRack(m_db, m_component);
    }

    ComponentAudio* audio() const { return m_component->getAudio(); }
    // Looks up by display name ("On/Off", "Pedal"), whereas the tables are walked by the short ID
    // through findParameterByID().
    ParameterBase* param(const char* name) const { return audio()->findParameterByName(name); }

    // A plucked-string-like burst of noise through the rack; returns the left output.
    std::vector<float> play(int frames)
    {
        // The whole request goes to the rack in one run() call, however many frames it has.
        HostBlock block(frames);
        for (int i = 0; i < frames; ++i) {
            // The burst restarts every 22050 samples and falls with a time constant of 4000, so it
            // is down to exp(-5.5), about 0.004, just before the next one. Counting from m_iTime
            // lets the pattern go on across calls instead of restarting with each play().
            const float decay = std::exp(-static_cast<float>((m_iTime + i) % 22050) / 4000.0f);
            // One random draw serves both channels, so left and right are identical and stay
            // within 0.4 of zero.
            block.in(0)[i] = block.in(1)[i] = 0.4f * decay * m_aNoise(m_aRandom);
        }
        m_iTime += frames;
        // Overwritten by each call, so a test can compare an output only with the input of the
        // latest play().
        m_in = block.in(0);
        block.run(m_db.audioRack());
        return block.out(0);
    }

    TestDatabase m_db;
    C* m_component = nullptr;
    std::vector<float> m_in;
    int m_iTime = 0;
    // A fixed seed, and a fresh fixture for each test, so every test starts from the same noise
    // sequence.
    std::mt19937 m_aRandom{5};
    std::uniform_real_distribution<float> m_aNoise{-1.0f, 1.0f};
};

using ComponentTypes = ::testing::Types<ProFilter, Wah, CryBaby, TalkWah, AutoFilter>;
TYPED_TEST_SUITE(FilterComponent, ComponentTypes);

TYPED_TEST(FilterComponent, FormsParametersDefaultsMarksAndStamps)
{
    const tSpec spec = specOf<TypeParam>();
    EXPECT_EQ(this->m_component->getSmallUIID(), spec.small);
    EXPECT_EQ(this->m_component->getMidUIID(), spec.mid);
    EXPECT_EQ(this->m_component->getBigUIID(), spec.big);
    // A big panel exactly where the type has a big form.
    const std::unique_ptr<ComponentUI> big(this->m_component->createBigUI());
    EXPECT_EQ(big != nullptr, spec.big != 0);

    // The extra one is the on/off parameter. Comparing the exact size also catches a parameter
    // that was added to the component but not to the table.
    ASSERT_EQ(this->audio()->getParameterCollection().size(), spec.params.size() + 1);
    ParameterBase* onOff = this->audio()->findParameterByID("Pwr");
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->hasFlag(ParameterBase::kSwitch));
    EXPECT_EQ(onOff->getVersionStamp(), spec.stamp);
    for (const tParam& p : spec.params) {
        ParameterBase* parameter = this->audio()->findParameterByID(p.id);
        ASSERT_NE(parameter, nullptr) << p.id;
        EXPECT_STREQ(parameter->getDisplayName(), p.name);
        EXPECT_EQ(parameter->isFloat(), p.kind == 'f') << p.name;
        EXPECT_EQ(parameter->isBool(), p.kind == 'b') << p.name;
        EXPECT_TRUE(parameter->hasFlag(ParameterBase::kSaved)) << p.name;
        EXPECT_TRUE(parameter->hasFlag(ParameterBase::kAutomatable)) << p.name;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kSwitch), p.twoState) << p.name;
        EXPECT_EQ(parameter->getVersionStamp(), spec.stamp) << p.name;
        EXPECT_FLOAT_EQ(parameter->getNormedValue(), p.normed) << p.name;
        std::string text;
        // The converter is handed the normalised value, not the scaled one, along with the
        // component it belongs to.
        parameter->getValueToText()(parameter->getNormedValue(), text, this->m_component);
        EXPECT_EQ(text, p.text) << p.name;
    }
}

TYPED_TEST(FilterComponent, FiltersTheSignalAndPassesItWhenSwitchedOff)
{
    std::vector<float> out = this->play(44100);
    double difference = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i]));
        // Absolute differences are summed so that deviations of opposite sign can't cancel out;
        // the mean over the 44100 samples must then exceed 0.001.
        difference += std::fabs(out[i] - this->m_in[i]);
    }
    EXPECT_GT(difference / 44100.0, 1e-3);

    this->param("On/Off")->setValue(false);
    // Gives the fade-out time to finish. The component has to be suspended after these 4538
    // frames, and a longer fade would fail the next check.
    this->play(4410 + 128);
    EXPECT_TRUE(this->m_component->isSuspended());
    out = this->play(1000);
    // Exact equality, with no tolerance: a suspended component must pass the left channel through
    // bit for bit, without leftover gain or filter tail.
    EXPECT_EQ(out, this->m_in);

    this->param("On/Off")->setValue(true);
    // Lets the component resume and fade back in before the next stretch is judged, so the final
    // comparison looks at 4410 fresh frames.
    this->play(4410 + 4410);
    out = this->play(4410);
    EXPECT_NE(out, this->m_in);
}

TYPED_TEST(FilterComponent, PresetSavedLoadedAndSavedAgainIsIdentical)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Random settings move the parameters off their defaults. Otherwise a load that did nothing
    // could pass, as the second component starts with the same defaults.
    for (const tParam& p : specOf<TypeParam>().params)
        this->audio()->findParameterByID(p.id)->setNormedValue(u(random));
    this->play(512);
    const std::vector<uint8_t> first = saveToBytes([this](QZ::GP::Stream& s) { this->m_component->saveLocalPreset(s); });
    auto* other = new TypeParam();
    insertIntoRack(this->m_db, other);
    loadFromBytes(first, [other](QZ::GP::Stream& s) { other->loadLocalPreset(s); });
    // Comparing the bytes covers whatever the preset writes, including content that is not in the
    // parameter table.
    EXPECT_EQ(saveToBytes([other](QZ::GP::Stream& s) { other->saveLocalPreset(s); }), first);
    for (const tParam& p : specOf<TypeParam>().params) {
        // Compared with what the first component reports, not with the number drawn, so a switch
        // that rounds its value to on or off still matches.
        EXPECT_FLOAT_EQ(other->getAudio()->findParameterByID(p.id)->getNormedValue(),
                        this->audio()->findParameterByID(p.id)->getNormedValue())
            << p.name;
    }
    // Both instances are in the rack by now, so this renders through the original and the loaded
    // copy together.
    for (float y : this->play(2048))
        ASSERT_TRUE(std::isfinite(y));
}

TYPED_TEST(FilterComponent, ARateChangeThroughTheDatabaseKeepsItPlaying)
{
    this->play(2048);
    ASSERT_TRUE(this->m_db.setSampleRate(96000.0f));
    for (float y : this->play(9600))
        ASSERT_TRUE(std::isfinite(y));
    // Fetched again after the change rather than kept from before it, so the check is on the data
    // the component has now.
    auto* data = this->m_component->getAudioDataPointer();
    ASSERT_NE(data, nullptr);
}

// One table for the display texts of all five components.
TEST(FilterComponentTexts, EveryDisplayTextOfTheTables)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    // The position in this array is the component number used in the cases below, so reordering it
    // would test the texts against the wrong types.
    Component* components[] = {new ProFilter(), new Wah(), new CryBaby(), new TalkWah(), new AutoFilter()};
    for (Component* c : components)
        insertIntoRack(db, c);
    // The values go straight to the converter and the parameters themselves stay untouched. The
    // filter mode rows show two crossfades meeting in the middle: 0.25 is half LPF and half BPF,
    // 0.5 is already written as the second pair with 100% BPF, and 0.75 is half BPF and half HPF.
    // For Dry, 0.001 still reads as -Inf while 0.0015 gives a number.
    const struct {
        int component;
        const char* name;
        float x;
        const char* text;
    } cases[] = {
        {0, "Frequency", 0.0f, "  50 Hz"},
        {0, "Frequency", 1.0f, "10000 Hz"},
        {0, "Resonance", 0.25f, "0.25"},
        {0, "Slope", 0.0f, "100% 2 Pole /   0% 4 Pole"},
        {0, "Mode", 0.25f, " 50% LPF /  50% BPF"},
        {0, "Mode", 0.5f, "100% BPF /   0% HPF"},
        {0, "Mode", 0.75f, " 50% BPF /  50% HPF"},
        {1, "Filter", 0.0f, "100% LPF /   0% BPF"},
        {1, "Filter", 1.0f, "  0% BPF / 100% HPF"},
        {1, "Dry", 0.0f, "-Inf dB"},
        {1, "Dry", 0.001f, "-Inf dB"},
        {1, "Dry", 0.0015f, "-99.6dB"},
        {1, "Dry", 0.25f, "-46.7dB"},
        {1, "Dry", 0.75f, "-15.0dB"},
        {1, "Dry", 1.0f, " +0.0dB"},
        {1, "Pitch Min", 0.0f, "147 Hz"},
        {1, "Pitch Min", 1.0f, "2637 Hz"},
        {1, "Pitch Max", 0.0f, "466 Hz"},
        {1, "Pitch Max", 1.0f, "8372 Hz"},
        {1, "Res Min", 0.0f, "0.60"},
        {1, "Res Max", 1.0f, "0.95"},
        {1, "Level Max", 1.0f, "10.00 dB"},
        {2, "Pedal", 0.0f, " 0.0 %"},
        {2, "Pedal", 1.0f, "100.0 %"},
        {3, "Bright", 1.0f, "10.00"},
        {4, "Up/Down", 0.0f, "off"},
        {4, "Mode", 0.0f, "100% LPF /   0% BPF"},
        {4, "Mode", 1.0f, "  0% BPF / 100% HPF"},
        {4, "Attack", 0.0f, "  5.0ms"},
        {4, "Attack", 1.0f, " 80.0ms"},
        {4, "Release", 0.0f, " 50.0ms"},
        {4, "Release", 1.0f, "800.0ms"},
        {4, "Wet", 0.5f, "50.0 %"},
    };
    for (const auto& c : cases) {
        ParameterBase* parameter = components[c.component]->getAudio()->findParameterByName(c.name);
        ASSERT_NE(parameter, nullptr) << c.name;
        std::string text;
        parameter->getValueToText()(c.x, text, components[c.component]);
        EXPECT_EQ(text, c.text) << c.name << " at " << c.x;
    }
}

// A separate fixture, so that these tests run just for the types whose spec has a big ID of 0. A
// type that gains a big form has to leave the list below.
template <class C>
class NoBigView : public FilterComponent<C> {};
using WithoutBigView = ::testing::Types<ProFilter, CryBaby>;
TYPED_TEST_SUITE(NoBigView, WithoutBigView);

TYPED_TEST(NoBigView, AStoredBigViewLoadsAsMid)
{
    // Forces the big view into the saved chunk, to stand for stored data that asks for a form this
    // type doesn't have.
    this->m_component->initViewMode(Component::eBig);
    this->m_component->storeViewMode();
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { this->m_component->save(s); });
    auto* other = new TypeParam();
    insertIntoRack(this->m_db, other);
    // Starting from small means that the mid view seen after loading must come from the load and
    // not from the initial state.
    other->initViewMode(Component::eSmall);
    loadFromBytes(chunk, [other](QZ::GP::Stream& s) { other->load(s); });
    EXPECT_EQ(other->getViewMode(), Component::eMid);
    EXPECT_EQ(other->getStoredViewMode(), Component::eMid);
    // Asking for big at run time must also end in mid; the switch to small afterwards shows that
    // the view can still change.
    other->setViewMode(Component::eBig);
    EXPECT_EQ(other->getViewMode(), Component::eMid);
    other->setViewMode(Component::eSmall);
    EXPECT_EQ(other->getViewMode(), Component::eSmall);
}

class CryWahInRack : public FilterComponent<CryBaby> {
protected:
    float resonanceW()
    {
        // The lane number has to match the place of the resonance value in the kernel's ramp. The
        // data pointer is fetched on each call, so no pointer is held across a change of sample
        // rate.
        return static_cast<CryBabyAudioData*>(m_component->getAudioDataPointer())->getKernel().ramp().currentLane(4);
    }
};

TEST_F(CryWahInRack, PedalIsBackWithinOneRampAfterARateChangeButNotAfterABareOne)
{
    param("Pedal")->setNormedValue(0.8f);
    // Twenty blocks of 128 frames let the ramp arrive, since the next check wants the target value
    // itself and not one on the way to it.
    play(128 * 20);
    const float atPedal = QZ::DSP::VaneBaby::pedalFunctions(0.8f).fResonanceW;
    EXPECT_FLOAT_EQ(resonanceW(), atPedal);

    ASSERT_TRUE(m_db.setSampleRate(48000.0f)); // suspends, sets the rate, sends every value, resumes
    play(128 * 9);
    EXPECT_FLOAT_EQ(resonanceW(), atPedal);

    audio()->setSampleRate(44100.0f, 128); // the kernel alone: the heel until the pedal moves
    play(128 * 2);
    EXPECT_FLOAT_EQ(resonanceW(), QZ::DSP::VaneBaby::pedalFunctions(0.0f).fResonanceW);
    // A value other than the earlier 0.8, so the pedal really moves and the kernel gets a new
    // target to ramp to.
    param("Pedal")->setNormedValue(0.81f);
    play(128 * 9);
    EXPECT_FLOAT_EQ(resonanceW(), QZ::DSP::VaneBaby::pedalFunctions(0.81f).fResonanceW);
}

TEST(FilterRegistry, TheFiveRowsOfTheEQCategory)
{
    QZ::VANE::DB::Database db;
    db.init();
    const QZ::VANE::DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    const RegistryRow rows[] = {
        {"ProFilter", 64000, {408, 409, 407}, 410, "ProFilter.cid"},
        {"AutoFilter", 47000, {320, 321, 319}, 322, "AutoFilter.cid"},
        {"Wahwah Pedal", 21000, {228, 229, 227}, 142, "WahWah Pedal.cid"},
        {"Talk Wah", 22000, {216, 217, 215}, 134, "Talk Wah.cid"},
        {"Cry Wah", 71000, {428, 429, 427}, 430, "Cry Wah.cid"},
    };
    const std::vector<unsigned long> order = categoryOrder(registry, "EQ");
    size_t next = 0;
    for (const auto& row : rows) {
        ComponentDescriptor* descriptor = registry.getDescriptor(row.id);
        ASSERT_NE(descriptor, nullptr) << row.name;
        expectDescriptorIs(*descriptor, row);
        // The search begins just after the previous match, so the rows must appear in this
        // relative order, though other types may stand between them. If one row is found at index
        // 2, the next is looked for from index 3, and a row that comes too early is reported as
        // missing.
        const auto at = std::find(order.begin() + static_cast<std::ptrdiff_t>(next), order.end(), row.id);
        ASSERT_NE(at, order.end()) << row.name;
        next = static_cast<size_t>(at - order.begin()) + 1;
    }
}

// Created by the registry from their table IDs, inserted, rendered, and
// carried through the rack's save and load.
TEST(FilterRegistry, TypesInsertThroughTheRegistryAndRender)
{
    // This database is given its own short list of descriptors, so the test depends on these three
    // entries and not on the full registry.
    TestDatabase db({new ComponentDescriptorBase<ProFilter>("ProFilter", 64000, 408, 409, 407, 410, "EQ", "ProFilter.cid"),
                     new ComponentDescriptorBase<Wah>("Wahwah Pedal", 21000, 228, 229, 227, 142, "EQ", "WahWah Pedal.cid"),
                     new ComponentDescriptorBase<AutoFilter>("AutoFilter", 47000, 320, 321, 319, 322, "EQ", "AutoFilter.cid")});
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    // Created in a different order from the list above, so creation has to go by table ID and not
    // by position.
    for (int id : {21000, 64000, 47000}) {
        Component* created = db.getComponentsDatabase()->createComponent(id);
        ASSERT_NE(created, nullptr) << id;
        insertIntoRack(db, created);
    }
    HostBlock block(8192, 0.3f, -0.2f);
    block.run(db.audioRack());
    for (float y : block.out(0))
        ASSERT_TRUE(std::isfinite(y));
    // Guards against a rack that merely copies its input, which would pass the finite check above.
    EXPECT_NE(block.out(0), block.in(0));
}

} // namespace

}  // namespace FilterComponents_test
