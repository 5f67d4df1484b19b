// The Pitch Pedal and the Rotator in the real rack: their registration rows,
// identity and parameter tables, defaults and texts, what a new component
// plays, the on/off bypass, an unchanged sample rate leaving the data alone,
// a new rate reaching the kernel, and presets saved, loaded and saved again.
#include "EngineFixture.h"
#include "RegistryRows.h"

#include "src/components/Dizuva/DizuvaAU_COMP.h"
#include "src/components/Dizuva/Dizuva_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/Rotator/RotatorAU_COMP.h"
#include "src/components/Rotator/Rotator_COMP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace PitchAndRotaryComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// Has to be the rate the rack runs at: the test signals and the level measurement are computed
// with it, and one test passes it to setSampleRate() as the rate that changes nothing.
constexpr float kHarnessRate = 44100.0f;

// Magnitude of the component at hz from sample `from` on.
double toneLevel(const std::vector<float>& s, size_t from, double hz)
{
    // Correlates the signal with a cosine and a sine and takes the length of the two sums, so the
    // phase of the tone does not matter. Over whole periods a sine of amplitude 0.5 gives 0.25. At
    // least one sample must lie behind `from`.
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < s.size(); ++i) {
        const double t = 2.0 * M_PI * hz * static_cast<double>(i) / kHarnessRate;
        re += s[i] * std::cos(t);
        im += s[i] * std::sin(t);
    }
    return std::hypot(re, im) / static_cast<double>(s.size() - from);
}

// One row of a component's parameter table.
struct tRow {
    const char* name;
    const char* id;
    bool isBool;
    // On the normed scale 0..1, not in the units of the text; a switch has 0 or 1.
    float defaultValue;
    const char* defaultText;
};

// Declared without a body: a component type added to the suite without its own table fails to
// link.
template <class C>
std::vector<tRow> rowsOf();

template <>
std::vector<tRow> rowsOf<Dizuva>()
{
    // The blanks in front of the numbers are part of the texts and are compared too.
    return {{"Wet", "W", false, 1.0f, "100.0 %"},         {"Pedal", "Ped", false, 0.5f, "50.0 %"},
            {"Delay", "Del", false, 0.5f, "31.6 ms"},      {"Min Shift", "MinS", false, 0.5f, " 0"},
            {"Max Shift", "MaxS", false, 0.5f, " 0"},      {"Min Detune", "MinD", false, 0.5f, "  0 ct"},
            {"Max Detune", "MaxD", false, 0.5f, "  0 ct"}, {"Feedback", "F", false, 0.0f, " 0.0 %"}};
}

template <>
std::vector<tRow> rowsOf<Rotator>()
{
    return {{"Speed", "SF", true, 0.0f, "Slow"},          {"Balance", "B", false, 0.5f, "Center"},
            {"Pan", "P", false, 0.5f, "Center"},          {"Distance", "D", false, 0.5f, "5.00"},
            {"Treble Slow", "TS", false, 0.5f, "5.00"},   {"Treble Fast", "TF", false, 0.5f, "5.00"},
            {"Treble Accel", "TA", false, 0.5f, "5.00"},  {"Treble Spread", "TSp", false, 0.5f, "5.00"},
            {"Bass Slow", "BS", false, 0.5f, "5.00"},     {"Bass Fast", "BF", false, 0.5f, "5.00"},
            {"Bass Accel", "BA", false, 0.5f, "5.00"},    {"Bass Spread", "BSp", false, 0.5f, "5.00"},
            {"Cabinet Tone", "CTn", true, 1.0f, "on"},    {"Wet", "Wt", false, 1.0f, "100.0 %"}};
}

// Leads from a component to the type of its audio data, which the recompile test needs to reach
// the kernel. It has no general definition, so a type without an entry does not compile.
template <class C>
struct DataOf;
template <>
struct DataOf<Dizuva> {
    using type = DizuvaAudioData;
};
template <>
struct DataOf<Rotator> {
    using type = RotatorAudioData;
};

template <class C>
class PitchRotaryComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two host ends go in first and the component after them, so the signal played below
        // passes through it.
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new C();
        insertIntoRack(m_db, m_component);
    }

    ComponentAudio* audio() const { return m_component->getAudio(); }
    ParameterBase* param(const char* name) const { return audio()->findParameterByName(name); }

    // Runs the signal (the same on both channels) through the rack; returns
    // the left output.
    std::vector<float> play(const std::vector<float>& in)
    {
        HostBlock block(static_cast<int>(in.size()));
        block.in(0) = block.in(1) = in;
        block.run(m_db.audioRack());
        // Kept for the tests that look at both channels; the return value is the left one only.
        m_aRight = block.out(1);
        return block.out(0);
    }
    std::vector<float> playSine(int frames, double hz = 440.0)
    {
        std::vector<float> in(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            in[static_cast<size_t>(i)] =
                0.5f * static_cast<float>(std::sin(2.0 * M_PI * hz * (m_iTime + i) / kHarnessRate));
        m_iTime += frames;
        // Kept so that a bypass test can compare the output with exactly what went in.
        m_aIn = in;
        return play(in);
    }

    std::string text(const char* name, float x)
    {
        // A text function that writes nothing leaves this word standing and so fails the
        // comparison. The value is passed directly; the parameter itself does not move.
        std::string t = "unchanged";
        param(name)->getValueToText()(x, t, m_component);
        return t;
    }

    TestDatabase m_db;
    C* m_component = nullptr;
    std::vector<float> m_aIn;
    std::vector<float> m_aRight;
    long m_iTime = 0;
};

using ComponentTypes = ::testing::Types<Dizuva, Rotator>;
// Every TYPED_TEST below runs once for each of the two components. Their bodies reach the fixture
// through this->, because its base depends on the type.
TYPED_TEST_SUITE(PitchRotaryComponent, ComponentTypes);

TYPED_TEST(PitchRotaryComponent, ParameterTableDefaultsAndTexts)
{
    const std::vector<tRow> rows = rowsOf<TypeParam>();
    // The one parameter beyond the table is the "On/Off" that the bypass test switches.
    ASSERT_EQ(this->audio()->getParameterCollection().size(), rows.size() + 1);
    EXPECT_FALSE(this->m_component->isFix());
    for (const tRow& row : rows) {
        ParameterBase* p = this->audio()->findParameterByID(row.id);
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_STREQ(p->getDisplayName(), row.name);
        EXPECT_EQ(p->isBool(), row.isBool) << row.name;
        EXPECT_EQ(p->isFloat(), !row.isBool) << row.name;
        EXPECT_TRUE(p->hasFlag(ParameterBase::kSaved) && p->hasFlag(ParameterBase::kAutomatable)) << row.name;
        EXPECT_EQ(p->hasFlag(ParameterBase::kSwitch), row.isBool) << row.name;
        EXPECT_FLOAT_EQ(p->getNormedValue(), row.defaultValue) << row.name;
        EXPECT_EQ(this->text(row.name, row.defaultValue), row.defaultText) << row.name;
    }
}

TYPED_TEST(PitchRotaryComponent, BypassesWhenSwitchedOff)
{
    std::vector<float> out = this->playSine(22050);
    // Makes sure that the effect changes the signal at all; without this the equality after
    // switching off would prove nothing.
    EXPECT_NE(out, this->m_aIn);
    this->param("On/Off")->setValue(false);
    // Gives the component a tenth of a second and another 128 frames to fade out. It has to be
    // suspended by then, and after that the output must equal the input bit for bit.
    this->playSine(4410 + 128);
    EXPECT_TRUE(this->m_component->isSuspended());
    out = this->playSine(1000);
    EXPECT_EQ(out, this->m_aIn);
    this->param("On/Off")->setValue(true);
    this->playSine(4410 + 4410);
    EXPECT_FALSE(this->m_component->isSuspended());
    for (float y : this->playSine(4410))
        ASSERT_TRUE(std::isfinite(y));
}

TYPED_TEST(PitchRotaryComponent, AnUnchangedSampleRateLeavesTheDataAlone)
{
    // Moves the data away from its starting state, so that a reset caused by the next
    // setSampleRate() would show up in the bytes.
    this->playSine(3000);
    ComponentAudioData* live = this->m_component->getAudioDataPointer();
    // The comparison leaves out the last 32 bytes of the size the unit gives.
    const int size = this->audio()->getComponentAudioDataSize() - 32;
    std::vector<unsigned char> before(static_cast<size_t>(size));
    std::memcpy(before.data(), static_cast<const void*>(live), before.size());
    this->audio()->setSampleRate(kHarnessRate, 128);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(live), before.size()), 0);
    // A new rate reaches the kernel (new delay memory) and the effect plays on.
    this->audio()->setSampleRate(96000.0f, 128);
    this->audio()->setSampleRate(48000.0f, 64);
    double level = 0.0;
    for (float y : this->playSine(48000)) {
        ASSERT_TRUE(std::isfinite(y));
        level += std::fabs(y);
    }
    // An average of about 0.02 per frame over 48000 frames, which an effect fallen silent after
    // the rate changes would not reach.
    EXPECT_GT(level, 1000.0);
}

TYPED_TEST(PitchRotaryComponent, ARecompileMovesTheWholeKernel)
{
    using Data = typename DataOf<TypeParam>::type;
    using Kernel = typename Data::Kernel;
    this->playSine(3000);
    // Takes the address of the data together with a copy of the kernel's bytes. The copy is needed
    // because the old block may no longer be there after the move.
    const auto kernelBytes = [this] {
        const auto* data = static_cast<const Data*>(this->m_component->getAudioDataPointer());
        std::vector<unsigned char> bytes(sizeof(Kernel));
        std::memcpy(bytes.data(), static_cast<const void*>(&data->getKernel()), bytes.size());
        return std::make_pair(static_cast<const void*>(data), bytes);
    };
    const auto before = kernelBytes();
    this->m_db.rack().onStructureChange(true); // the data moves to a new block
    const auto after = kernelBytes();
    // Without a new address nothing would have moved, and equal bytes would say nothing.
    EXPECT_NE(after.first, before.first);
    // The kernel is carried over byte for byte, delay positions and ramps included. This also
    // means that it cannot hold a pointer into its own block: the bytes would still name the old
    // place.
    EXPECT_EQ(after.second, before.second);
    double level = 0.0;
    for (float y : this->playSine(8000))
        level += std::fabs(y);
    EXPECT_GT(level, 100.0);
}

TYPED_TEST(PitchRotaryComponent, PresetSavedLoadedAndSavedAgainIsIdentical)
{
    // A fixed seed, so a failure comes back with the same values.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (const tRow& row : rowsOf<TypeParam>())
        this->audio()->findParameterByID(row.id)->setNormedValue(row.isBool ? std::round(u(random)) : u(random));
    const std::vector<uint8_t> first = saveToBytes([this](QZ::GP::Stream& s) { this->audio()->save(s); });
    auto* other = new TypeParam();
    insertIntoRack(this->m_db, other);
    loadFromBytes(first, [other](QZ::GP::Stream& s) { other->getAudio()->load(s); });
    // Comparing the bytes covers whatever a preset contains, while the loop below names the
    // parameter that differs.
    EXPECT_EQ(saveToBytes([other](QZ::GP::Stream& s) { other->getAudio()->save(s); }), first);
    for (const tRow& row : rowsOf<TypeParam>())
        EXPECT_FLOAT_EQ(other->getAudio()->findParameterByID(row.id)->getNormedValue(),
                        this->audio()->findParameterByID(row.id)->getNormedValue())
            << row.name;
    for (float y : this->playSine(8000))
        ASSERT_TRUE(std::isfinite(y));
}

TEST(PitchRotaryRegistry, RowsStandInTableOrderInTheModCategory)
{
    QZ::VANE::DB::Database db;
    db.init();
    const QZ::VANE::DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    // The category's ten types in table order.
    const unsigned long tableOrder[] = {13000, 29000, 28000, 20000, 31000, 35000, 37000, 74000, 75000, 76000};
    const std::vector<unsigned long> registered = categoryOrder(registry, "Mod");
    std::vector<unsigned long> expected;
    // Keeps the table's order but only the types found in this registry, so a type that is not
    // registered does not fail the test. A wrong order does, and so does an unknown type: with
    // 31000 before 29000, or with an ID outside the table, the lists differ.
    for (unsigned long id : tableOrder) {
        if (std::find(registered.begin(), registered.end(), id) != registered.end())
            expected.push_back(id);
    }
    EXPECT_EQ(registered, expected);

    // The first three forms are the icons of pages 0 to 2, the fourth is the info form.
    const struct { const char* name; unsigned long id; uint32_t forms[4]; const char* file; } rows[] = {
        {"Rotator", 31000, {210, 211, 209, 192}, "Rotator.cid"},
        {"Pitch Pedal", 37000, {306, 307, 283, 308}, "Pitch Pedal.cid"},
    };
    for (const auto& row : rows) {
        ComponentDescriptor* descriptor = registry.getDescriptor(row.id);
        ASSERT_NE(descriptor, nullptr) << row.name;
        EXPECT_STREQ(descriptor->getName(), row.name);
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(descriptor->getIconForm(page), row.forms[page]) << row.name;
        EXPECT_EQ(descriptor->getInfoForm(), row.forms[3]);
        EXPECT_EQ(descriptor->getCategory(), "Mod");
        EXPECT_STREQ(descriptor->getInfoFile(), row.file);
        Component* created = descriptor->create();
        EXPECT_EQ(created->getComponentsTableID(), row.id);
        // create() hands the component over, and as it goes into no rack, it is deleted here.
        delete created;
    }
}

// ---- Pitch Pedal ----

using PitchPedal = PitchRotaryComponent<Dizuva>;

// For a Dizuva only, as the cast is unchecked. The reference points into the live audio data, so
// it must be fetched again after a structure change, which moves that data.
const QZ::DSP::Dizuva2& liveKernel(Component* component)
{
    return static_cast<const DizuvaAudioData*>(component->getAudioDataPointer())->getKernel();
}

TEST_F(PitchPedal, IdentityAndForms)
{
    EXPECT_EQ(m_component->getComponentsTableID(), 37000u);
    EXPECT_EQ(m_component->getSmallUIID(), 310u);
    EXPECT_EQ(m_component->getMidUIID(), 309u);
    EXPECT_EQ(m_component->getBigUIID(), 141u);
}

TEST_F(PitchPedal, Texts)
{
    // Shift is 24 * (2x - 1) rounded to whole semitones: 0.51 gives 0.48 and shows 0, 0.52 gives
    // 0.96 and shows +1. Detune runs the same way to 100 cents, so 0.525 is +5. Delay grows by
    // equal factors, 100 over the whole range, which puts 31.6 ms in the middle between 3.2 and
    // 316.2.
    const struct { const char* name; float x; const char* text; } cases[] = {
        {"Min Shift", 0.0f, "-24"},     {"Min Shift", 1.0f, "+24"},      {"Max Shift", 0.75f, "+12"},
        {"Max Shift", 0.51f, " 0"},     {"Max Shift", 0.52f, "+1"},      {"Max Detune", 1.0f, "+100 ct"},
        {"Max Detune", 0.0f, "-100 ct"}, {"Max Detune", 0.525f, " +5 ct"}, {"Min Detune", 0.75f, "+50 ct"},
        {"Delay", 0.0f, "3.2 ms"},      {"Delay", 1.0f, "316.2 ms"},     {"Feedback", 0.0f, " 0.0 %"},
        {"Pedal", 0.25f, "25.0 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.name, c.x), c.text) << c.name << " " << c.x;
}

TEST_F(PitchPedal, ANewComponentPlaysTheInputDelayedNearTheSweepCentre)
{
    // Wet ramps up from silence over 7 control periods.
    std::vector<float> silence(128, 0.0f);
    // 128 frames are one control period, so the first call brings Wet to 1/7. Eight more make nine
    // in all, past the seven of the ramp, and Wet has to stand at exactly 1.
    play(silence);
    EXPECT_NEAR(liveKernel(m_component).ramp().currentLane(QZ::DSP::Dizuva2::eWet), 1.0f / 7.0f, 1e-4f);
    for (int i = 0; i < 8; ++i)
        play(silence);
    EXPECT_EQ(liveKernel(m_component).ramp().currentLane(QZ::DSP::Dizuva2::eWet), 1.0f);
    EXPECT_NEAR(liveKernel(m_component).ratio(), 1.0f, 1e-5f);

    // An impulse comes out once, whole, about 31.6 ms later.
    std::vector<float> in(4096, 0.0f);
    // Frame 100 leaves room in front, and 4096 frames are enough for the echo: 31.6 ms are about
    // 1394 frames, so the peak is due near 1494.
    in[100] = 1.0f;
    const std::vector<float> out = play(in);
    const auto peak = std::max_element(out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    // 44.1 frames make a millisecond.
    const double delayMs = static_cast<double>(peak - out.begin() - 100) / 44.1;
    EXPECT_NEAR(delayMs, 31.6, 0.2);
    double energy = 0.0;
    for (float y : out)
        energy += static_cast<double>(y) * y;
    // The impulse has an energy of 1. A sample read between two frames spreads over its neighbours
    // and loses part of that, hence the low bound; a second full echo would bring the sum near 2.
    EXPECT_GT(energy, 0.4);
    EXPECT_LT(energy, 1.01);
}

TEST_F(PitchPedal, PedalMovesBetweenTheTwoPitches)
{
    // 0.25 and 0.75 are -12 and +12 semitones, ratios of 0.5 and 2. The pedal moves between them
    // in semitones, so its middle gives 0 and a ratio of 1; halfway between the two ratios would
    // be 1.25.
    param("Min Shift")->setNormedValue(0.25f);
    param("Max Shift")->setNormedValue(0.75f);
    const struct { float pedal; float ratio; } cases[] = {{0.5f, 1.0f}, {1.0f, 2.0f}, {0.0f, 0.5f}};
    for (const auto& c : cases) {
        param("Pedal")->setNormedValue(c.pedal);
        // Lets the new pedal position reach the kernel, which is read straight afterwards.
        playSine(256);
        EXPECT_NEAR(liveKernel(m_component).ratio(), c.ratio, 1e-3f) << c.pedal;
    }
    // An octave up sounds at 880 Hz.
    param("Pedal")->setNormedValue(1.0f);
    const std::vector<float> out = playSine(22050);
    // Measures from frame 8820 on, after the change of pitch has settled. The remaining 13230
    // frames are 0.3 s and hold whole periods of both tones, 264 and 132, so neither leaks into
    // the other's level.
    EXPECT_GT(toneLevel(out, 8820, 880.0), 8.0 * toneLevel(out, 8820, 440.0));
}

// ---- Rotator ----

using RotaryComponent = PitchRotaryComponent<Rotator>;

// The counterpart of liveKernel() for a Rotator, with the same unchecked cast and the same limit
// on how long the reference is good.
const QZ::DSP::Rotator& liveRotor(Component* component)
{
    return static_cast<const RotatorAudioData*>(component->getAudioDataPointer())->getKernel();
}

TEST_F(RotaryComponent, IdentityFormsAndCompatibilityMode)
{
    EXPECT_EQ(m_component->getComponentsTableID(), 31000u);
    EXPECT_EQ(m_component->getSmallUIID(), 179u);
    EXPECT_EQ(m_component->getMidUIID(), 185u);
    EXPECT_EQ(m_component->getBigUIID(), 186u);
    EXPECT_TRUE(liveRotor(m_component).isKVCompatibilityMode());
}

TEST_F(RotaryComponent, Texts)
{
    // Balance and Pan count from the centre, 200 times the distance: 0.3 lies 0.2 below it and
    // shows 40 on the bass side. The two ends show the side alone, without a number.
    const struct { const char* name; float x; const char* text; } cases[] = {
        {"Speed", 1.0f, "Fast"},        {"Speed", 0.0f, "Slow"},          {"Balance", 0.3f, " 40 Bass"},
        {"Balance", 0.75f, " 50 Treble"}, {"Balance", 0.0f, "Bass"},      {"Balance", 1.0f, "Treble"},
        {"Pan", 0.0f, "Left"},          {"Pan", 0.75f, " 50 Right"},     {"Wet", 0.0f, " 0.0 %"},
        {"Cabinet Tone", 0.0f, "off"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.name, c.x), c.text) << c.name << " " << c.x;
}

TEST_F(RotaryComponent, ANewRotatorTurnsSlowWithCabinetToneFullyWet)
{
    // The kernel gets its values while the rack plays, so a stretch of signal comes before the
    // first look at it.
    playSine(4410);
    const QZ::DSP::Rotator& k = liveRotor(m_component);
    EXPECT_EQ(k.wet(), 1.0f);
    EXPECT_TRUE(k.isCabinetTone());
    EXPECT_NEAR(k.treble().fTargetSpeed, 0.72f, 1e-6f);
    EXPECT_NEAR(k.bass().fTargetSpeed, 0.72f, 1e-6f);
    EXPECT_GT(k.treble().fSpeed, 0.0f);
    // "Speed" aims both rotors at their fast speeds; they follow.
    param("Speed")->setValue(true);
    playSine(4410);
    EXPECT_NEAR(k.treble().fTargetSpeed, 6.62f, 1e-5f);
    EXPECT_NEAR(k.bass().fTargetSpeed, 6.22f, 1e-5f);
    // The target changes at once but the speed follows gradually: after a tenth of a second the
    // bass rotor is still below 6.0 on its way to 6.22.
    EXPECT_LT(k.bass().fSpeed, 6.0f);
}

TEST_F(RotaryComponent, WetZeroPassesTheInputWhileTheRotorsTurn)
{
    param("Wet")->setNormedValue(0.0f);
    // Lets Wet come down to zero before the comparison, which allows no difference at all.
    playSine(4410);
    // A copy of the number, not a reference, so the next stretch cannot change it.
    const float phase = liveRotor(m_component).treble().fPhase;
    const std::vector<float> out = playSine(4410);
    EXPECT_EQ(out, m_aIn);
    EXPECT_EQ(m_aRight, m_aIn);
    // The rotors have to go on turning while they cannot be heard, so that turning Wet up again
    // finds them in motion.
    EXPECT_NE(liveRotor(m_component).treble().fPhase, phase);
}

} // namespace

}  // namespace PitchAndRotaryComponents_test
