// The octave divider ("Vodoviv") and the harmonic synthesizer in the real
// rack: identity and forms, parameter tables, defaults reaching the kernel,
// the mono sum on both outputs, value texts, presets saved, loaded and saved
// again, an unchanged sample rate leaving the data alone.
#include "EngineFixture.h"

#include "src/components/PicoSynth/PicoSynthAU_COMP.h"
#include "src/components/PicoSynth/PicoSynth_COMP.h"
#include "src/components/Vodoviv/VodovivAU_COMP.h"
#include "src/components/Vodoviv/Vodoviv_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace OctaveSynthComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// Expected coefficients are computed with this rate, so it must equal the rate the fixture's rack
// runs at.
constexpr float c_fRackRate = 44100.0f;

// One expected parameter. The text is the one shown at the normalized position 0.5, or at 0 for a
// switch.
struct tRow {
    const char* name;
    const char* id;
    bool isBool;
    const char* textAtDefault;
};

struct tIdentity {
    unsigned long tableID;
    uint32_t small, mid, big;
    uint32_t stamp; // on every parameter, or 0
    std::vector<tRow> rows;
};

// Declared without a general body, so a component type added to the list below without its own
// specialization fails at link time.
template <class C>
tIdentity identityOf();

template <>
tIdentity identityOf<Vodoviv>()
{
    // The order follows tIdentity: table ID, small, mid and big form, stamp, rows. A stamp of 0
    // turns the stamp check off. Leading blanks in the texts are part of the expected output,
    // which pads numbers to a fixed width.
    return {35000, 292, 284, 291, 0,
            {{"Direct", "D", false, "-6.0 dB"}, {"Octave 1", "o1", false, "-12.0 dB"},
             {"Octave 2", "o2", false, "-12.0 dB"}, {"Cutoff 1", "C1", false, " 294 Hz"},
             {"Resonance 1", "Res1", false, "0.70"}, {"Cutoff 2", "C2", false, " 131 Hz"},
             {"Resonance 2", "Res2", false, "0.70"}}};
}

template <>
tIdentity identityOf<PicoSynth>()
{
    return {76000, 464, 466, 465, 601271415,
            {{"Trig", "t", false, "50.0 %"}, {"SubOctave", "s", false, "50.0 %"}, {"Dry", "g", false, "50.0 %"},
             {"Octave", "o", false, "50.0 %"}, {"Square", "c", false, "50.0 %"}, {"Delay", "d", false, " 650 ms"},
             {"Resonance", "r", false, "5.00"}, {"StartFrequency", "a", false, " 880 Hz"},
             {"StopFrequency", "e", false, " 880 Hz"}, {"Rate", "w", false, "2.040 s"}, {"Bass", "b", true, "off"},
             {"Threshold", "h", false, "0.0050"}}};
}

template <class C>
class OctaveSynthComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new C();
        insertIntoRack(m_db, m_component);
    }

    ComponentAudio* audio() const { return m_component->getAudio(); }
    ParameterBase* param(const char* name) const { return audio()->findParameterByName(name); }
    // D must be the audio data class that belongs to C, because the cast is not checked.
    template <class D>
    typename D::Kernel& kernel()
    {
        // The blocker is released on return, so the reference is meant to be read between runs of
        // the rack, as the tests do after play() has come back.
        QZ::VANE::AUDIO::RackBlocker blocker;
        return static_cast<D*>(m_component->getAudioData(blocker))->m_aKernel;
    }

    // Runs left and right through the rack; returns both outputs.
    void play(const std::vector<float>& left, const std::vector<float>& right)
    {
        // The block length comes from left alone, so right must have the same number of samples.
        HostBlock block(static_cast<int>(left.size()));
        block.in(0) = left;
        block.in(1) = right;
        block.run(m_db.audioRack());
        m_out[0] = block.out(0);
        m_out[1] = block.out(1);
    }

    std::string text(const char* name, float x, Component* component)
    {
        // The starting text stays visible when a converter writes nothing, which KernelTexts
        // relies on.
        std::string t = "unchanged";
        param(name)->getValueToText()(x, t, component);
        return t;
    }

    TestDatabase m_db;
    C* m_component = nullptr;
    std::vector<float> m_out[2];
};

using Types = ::testing::Types<Vodoviv, PicoSynth>;
// Each TYPED_TEST below runs once per listed type. The base class depends on the type there, which
// is why members are reached through this->.
TYPED_TEST_SUITE(OctaveSynthComponent, Types);

TYPED_TEST(OctaveSynthComponent, IdentityFormsParametersAndDefaultTexts)
{
    const tIdentity spec = identityOf<TypeParam>();
    EXPECT_EQ(this->m_component->getComponentsTableID(), spec.tableID);
    EXPECT_EQ(this->m_component->getSmallUIID(), spec.small);
    EXPECT_EQ(this->m_component->getMidUIID(), spec.mid);
    EXPECT_EQ(this->m_component->getBigUIID(), spec.big);
    EXPECT_TRUE(this->m_component->canBeSuspended());
    // The collection holds one parameter more than the table lists: 8 for Vodoviv's 7 rows, 13 for
    // PicoSynth's 12.
    ASSERT_EQ(this->audio()->getParameterCollection().size(), spec.rows.size() + 1);
    for (const tRow& row : spec.rows) {
        ParameterBase* p = this->audio()->findParameterByID(row.id);
        // Must stop the test here, since the checks below dereference p.
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_STREQ(p->getDisplayName(), row.name);
        EXPECT_EQ(p->isBool(), row.isBool) << row.name;
        EXPECT_EQ(p->isFloat(), !row.isBool) << row.name;
        EXPECT_TRUE(p->hasFlag(ParameterBase::kSaved)) << row.name;
        EXPECT_TRUE(p->hasFlag(ParameterBase::kAutomatable)) << row.name;
        if (spec.stamp != 0) {
            EXPECT_EQ(p->getVersionStamp(), spec.stamp) << row.name;
        }
        // text() looks the parameter up by name while the loop found it by ID, so both ways have
        // to work for each row.
        EXPECT_EQ(this->text(row.name, row.isBool ? 0.0f : 0.5f, this->m_component), row.textAtDefault) << row.name;
    }
}

TYPED_TEST(OctaveSynthComponent, MonoInputGivesTheSameSignalOnBothOutputs)
{
    std::vector<float> left(8820), silence(8820, 0.0f);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.4f * std::sin(2.0f * 3.14159265f * 196.0f * static_cast<float>(i) / c_fRackRate);
    this->play(left, silence);
    // Compares the samples exactly, without a tolerance: a signal on the left input alone must
    // come out the same on both sides.
    EXPECT_EQ(this->m_out[0], this->m_out[1]);
    double energy = 0.0;
    // Skips the first 0.1 s so that the start-up does not count. An energy above 1.0 over 4410
    // samples means an RMS above about 0.015, which rules out silence but says nothing about the
    // exact level.
    for (size_t i = 4410; i < left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(this->m_out[0][i]));
        energy += this->m_out[0][i] * this->m_out[0][i];
    }
    EXPECT_GT(energy, 1.0);
}

TYPED_TEST(OctaveSynthComponent, AnUnchangedSampleRateLeavesTheDataAlone)
{
    // Gives the kernel a non-zero history first; on fresh data a needless reset could go
    // unnoticed.
    this->play(std::vector<float>(3000, 0.1f), std::vector<float>(3000, 0.1f));
    ComponentAudioData* live = this->m_component->getAudioDataPointer();
    const size_t size = static_cast<size_t>(this->audio()->getComponentAudioDataSize() - 32);
    std::vector<unsigned char> before(size);
    // A raw byte copy also covers filter and ramp state that has no getter. The last 32 bytes of
    // the reported size are left out of the comparison.
    std::memcpy(before.data(), static_cast<const void*>(live), size);
    this->audio()->setSampleRate(c_fRackRate, 128);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(live), size), 0);
    // Now the rate really changes. The data may differ after this, but the output has to stay
    // finite.
    this->audio()->setSampleRate(48000.0f, 128);
    this->play(std::vector<float>(2000, 0.1f), std::vector<float>(2000, -0.3f));
    for (float y : this->m_out[0])
        ASSERT_TRUE(std::isfinite(y));
}

TYPED_TEST(OctaveSynthComponent, PresetSavedLoadedAndSavedAgainIsIdentical)
{
    // The fixed seed gives the same values on each run with a given library, so a failure can be
    // repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (const tRow& row : identityOf<TypeParam>().rows)
        this->audio()->findParameterByID(row.id)->setNormedValue(u(random));
    const std::vector<uint8_t> first = saveToBytes([this](QZ::GP::Stream& s) { this->audio()->save(s); });
    // The second component starts from its defaults, so matching values must have come through the
    // stream.
    auto* other = new TypeParam();
    insertIntoRack(this->m_db, other);
    loadFromBytes(first, [other](QZ::GP::Stream& s) { other->getAudio()->load(s); });
    // Equal bytes cover whatever save() writes; the loop below compares the values themselves and
    // names the parameter that differs.
    EXPECT_EQ(saveToBytes([other](QZ::GP::Stream& s) { other->getAudio()->save(s); }), first);
    for (const tRow& row : identityOf<TypeParam>().rows) {
        float a = 0.0f, b = 0.0f;
        this->audio()->findParameterByID(row.id)->getValue(a);
        other->getAudio()->findParameterByID(row.id)->getValue(b);
        EXPECT_FLOAT_EQ(a, b) << row.name;
    }
}

// Vodoviv alone.
using VodovivComponent = OctaveSynthComponent<Vodoviv>;

TEST_F(VodovivComponent, DefaultsReachTheKernel)
{
    // Silence is enough here: the kernel gets its settings while blocks run, and 2048 frames let
    // the smoothed levels arrive exactly at their targets, as the exact comparisons require.
    this->play(std::vector<float>(2048, 0.0f), std::vector<float>(2048, 0.0f));
    const QZ::DSP::VaneOctaver& k = kernel<VodovivAudioData>();
    // The levels are linear gains that match the default texts: 20 * log10(0.5) is about -6.0 dB
    // and 0.25 gives about -12.0 dB.
    EXPECT_EQ(k.levels().currentLane(QZ::DSP::VaneOctaver::eDirect), 0.5f);
    EXPECT_EQ(k.levels().currentLane(QZ::DSP::VaneOctaver::eOctave1), 0.25f);
    EXPECT_EQ(k.levels().currentLane(QZ::DSP::VaneOctaver::eOctave2), 0.25f);
    // Turns a frequency into radians per sample: 293.66 Hz gives 293.66 * 6.283 / 44100, about
    // 0.0418. The shortened 2 pi changes this by roughly 1e-6, well inside the tolerance.
    const float w = 6.283f / c_fRackRate;
    EXPECT_NEAR(k.filterCoeffs().lane(1), 293.66f * w, 1e-5f);
    EXPECT_NEAR(k.filterCoeffs().lane(2), 130.81f * w, 1e-5f);
    EXPECT_NEAR(k.damping().lane(1), 0.6f, 1e-6f);
    EXPECT_NEAR(k.damping().lane(2), 0.6f, 1e-6f);
}

TEST_F(VodovivComponent, CentredStereoIsSummedSoHalfDirectHasOneChannelsLevel)
{
    // With both octaves at zero only the direct path is left to measure.
    param("Octave 1")->setNormedValue(0.0f);
    param("Octave 2")->setNormedValue(0.0f);
    play(std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f)); // past the rack's start-up ramp
    std::vector<float> in(22050);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / c_fRackRate);
    // The same signal on both inputs doubles in the sum, and the default direct gain of 0.5 halves
    // it again, so the expected ratio is 2 * 0.5 = 1.
    play(in, in);
    double out = 0.0, ref = 0.0;
    // Measures the second half, after the filters and levels have settled. Its 11025 samples hold
    // 250 whole cycles of 1000 Hz, so no partial cycle distorts the RMS.
    for (size_t i = 11025; i < in.size(); ++i) {
        out += m_out[0][i] * m_out[0][i];
        ref += in[i] * in[i];
    }
    EXPECT_NEAR(std::sqrt(out / ref), 1.0, 0.01);
}

TEST_F(VodovivComponent, ValueTexts)
{
    // Octave levels reach half the gain of Direct, hence -6.0 dB at the top against 0.0 dB. A gain
    // of zero has no logarithm and must appear as "-Inf dB".
    const struct { const char* name; float x; const char* text; } cases[] = {
        {"Direct", 1.0f, "0.0 dB"},    {"Direct", 0.0f, "-Inf dB"},   {"Octave 1", 1.0f, "-6.0 dB"},
        {"Octave 2", 0.0f, "-Inf dB"}, {"Cutoff 1", 0.0f, "  10 Hz"}, {"Cutoff 1", 1.0f, "8372 Hz"},
        {"Cutoff 2", 0.0f, "   5 Hz"}, {"Cutoff 2", 1.0f, "3729 Hz"}, {"Resonance 1", 0.0f, "0.42"},
        {"Resonance 2", 1.0f, "0.98"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.name, c.x, m_component), c.text) << c.name << " " << c.x;
        // These texts have to come out the same without a component, so the conversion must not
        // depend on one.
        EXPECT_EQ(text(c.name, c.x, nullptr), c.text) << c.name << " without a component";
    }
}

// The harmonic synthesizer alone.
using SynthComponent = OctaveSynthComponent<PicoSynth>;

TEST_F(SynthComponent, DefaultsReachTheKernel)
{
    play(std::vector<float>(2048, 0.0f), std::vector<float>(2048, 0.0f));
    const QZ::DSP::MicroSynth& k = kernel<PicoSynthAudioData>();
    using QZ::DSP::MicroSynth;
    for (const auto lane : {MicroSynth::eSub, MicroSynth::eDry, MicroSynth::eSquare})
        EXPECT_EQ(k.levels().currentLane(lane), 0.25f) << lane;
    // 200 Hz in radians per sample, about 0.0285. The octave level is scaled down by h * (h +
    // 2.25), about 0.0649, so 0.75 becomes roughly 0.7013 and depends on the sample rate.
    const float h = 200.0f * 6.2831855f / c_fRackRate;
    EXPECT_NEAR(k.levels().currentLane(MicroSynth::eOctave), 0.75f * (1.0f - h * (h + 2.25f)), 1e-6f);
    // 0.6505 s is the middle of the delay range, (0.001 + 1.3) / 2. The attack is a step per
    // sample: 1 / 28687, about 3.49e-5.
    EXPECT_NEAR(k.gateAttack(), 1.0f / (0.6505f * c_fRackRate), 1e-9f);
    EXPECT_NEAR(k.damping(), 0.6365f, 1e-6f);
    // The sweep counts in MIDI notes: 880 Hz is one octave above A4, so 69 + 12 = 81.
    EXPECT_FLOAT_EQ(k.sweepNote(), 81.0f);
    EXPECT_NEAR(k.bassCoeff(), 20.0f * 6.2831855f / c_fRackRate, 1e-9f);
}

TEST_F(SynthComponent, KernelTexts)
{
    // The frequency scale is geometric, so the default of 880 Hz at 0.5 is the root of the two
    // ends multiplied, about 92.5 * 8372. Delay and Rate are linear: (0.08 + 4.0) / 2 = 2.04 s.
    const struct { const char* name; float x; const char* text; } cases[] = {
        {"StartFrequency", 0.0f, "  92 Hz"}, {"StopFrequency", 1.0f, "8372 Hz"}, {"Delay", 0.0f, "   1 ms"},
        {"Delay", 1.0f, "1300 ms"},          {"Rate", 0.0f, "0.080 s"},        {"Rate", 1.0f, "4.000 s"},
        {"Threshold", 1.0f, "0.0100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.name, c.x, m_component), c.text) << c.name << " " << c.x;
        // Unlike Vodoviv's texts, these need the component. Given null, the converter must leave
        // the string as it was.
        EXPECT_EQ(text(c.name, c.x, nullptr), "unchanged") << c.name;
    }
    EXPECT_EQ(text("Bass", 1.0f, m_component), "on");
    EXPECT_EQ(text("Resonance", 1.0f, m_component), "10.00");
}

TEST_F(SynthComponent, ASampleRateChangeFadesTheVoicesInAgain)
{
    play(std::vector<float>(2048, 0.0f), std::vector<float>(2048, 0.0f));
    // The change goes through the rack here, not straight to the component's audio part.
    m_db.rack().setSampleRate(48000.0f, 128);
    const QZ::DSP::MicroSynth& k = kernel<PicoSynthAudioData>();
    // The level falls to zero at the change, before another block runs, so the voices do not come
    // back at full level.
    EXPECT_EQ(k.levels().currentLane(QZ::DSP::MicroSynth::eDry), 0.0f);
    EXPECT_NEAR(k.gateAttack(), 1.0f / (0.6505f * 48000.0f), 1e-9f);
    // Ten blocks of 128 frames, about 27 ms at 48000 Hz, must be enough for the ramp to land
    // exactly on 0.25 again.
    play(std::vector<float>(128 * 10, 0.0f), std::vector<float>(128 * 10, 0.0f));
    EXPECT_EQ(k.levels().currentLane(QZ::DSP::MicroSynth::eDry), 0.25f);
}

} // namespace

}  // namespace OctaveSynthComponents_test
