// What is particular to each modulation component: texts, the phaser's
// stored colour strength, stepped values reaching the kernels, lamps that
// ignore writes, the flanger's modes.
#include "EngineFixture.h"

#include "src/components/Ensemble/EnsembleAU_COMP.h"
#include "src/components/Ensemble/Ensemble_COMP.h"
#include "src/components/ElectricLady/ElectricLadyAudioData_COMP.h"
#include "src/components/ElectricLady/ElectricLady_COMP.h"
#include "src/components/FlangerTC/FlangerTCAudioData_COMP.h"
#include "src/components/FlangerTC/FlangerTC_COMP.h"
#include "src/components/OrangePhaser/OrangePhaserAudioData_COMP.h"
#include "src/components/OrangePhaser/OrangePhaser_COMP.h"
#include "src/components/PhaserBT/ColorStrengthStreamConverter_COMP.h"
#include "src/components/PhaserBT/PhaserBTAudioData_COMP.h"
#include "src/components/PhaserBT/PhaserBT_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace ModulationComponentDetails_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// One component of type C behind the host input, and helpers.
template <class C>
class InRack : public ::testing::Test {
protected:
    // The host input and output go in before the component under test. The fixture keeps only a
    // plain pointer to the component and does not delete it.
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new C();
        insertIntoRack(m_db, m_component);
    }
    // Looks up by name, not by ID. Callers use the result at once, so the name must be one the
    // component has.
    ParameterBase* param(const char* name) const { return m_component->getAudio()->findParameterByName(name); }
    // Passes the component along because some converters read its other parameters: the same rate
    // position reads as Hz or as a note value depending on the sync switch.
    std::string text(const char* name, float x)
    {
        std::string t;
        param(name)->getValueToText()(x, t, m_component);
        return t;
    }
    // Runs frames of constant input; returns the left output.
    std::vector<float> run(int frames, float input = 0.25f)
    {
        // Both channels get the same constant. Each call goes on with the same rack, so filter,
        // delay and LFO states carry over from one run to the next.
        HostBlock block(frames, input, input);
        block.run(m_db.audioRack());
        return block.out(0);
    }
    template <class D>
    D* live() const
    {
        // The cast is unchecked, so D must be the audio data class that belongs to C.
        return static_cast<D*>(m_component->getAudioDataPointer());
    }

    TestDatabase m_db;
    C* m_component = nullptr;
};

using TremoloDetails = InRack<Tremolo>;

TEST_F(TremoloDetails, PanTextAndSyncedRateText)
{
    EXPECT_EQ(text("Pan", 0.0f), "Left");
    EXPECT_EQ(text("Pan", 1.0f), "Right");
    EXPECT_EQ(text("Rate", 0.5f), "2.04 Hz");
    param("TempoSync")->setValue(true);
    EXPECT_EQ(text("Rate", 0.5f), "1/4");
    EXPECT_EQ(text("Width", 0.5f), "5.00");
}

using PhaserDetails = InRack<PhaserBT>;

TEST(ColorStrength, StoredAsTheFeedbackMagnitudeAndLoadedAsTheNearestEntry)
{
    const ColorStrengthStreamConverter converter;
    // Positions are rounded to the nearest entry and held within the table: 2.4 is stored as entry
    // 2 (0.74), -2 as the first entry and 7 as the last.
    const struct { float position; float stored; } saves[] = {
        {0.0f, 0.15f}, {1.0f, 0.40f}, {2.0f, 0.74f}, {3.0f, 0.85f}, {2.4f, 0.74f}, {-2.0f, 0.15f}, {7.0f, 0.85f}};
    for (const auto& s : saves)
        EXPECT_EQ(converter.real2Streamed(s.position), s.stored) << s.position;
    // The nearest stored value wins: 0.6 is 0.14 from 0.74 but 0.2 from 0.40, so it loads as 2.
    // The midpoints 0.275 and 0.795 are expected to go to the lower entry, and values beyond the
    // table go to its ends.
    const struct { float stored; float position; } loads[] = {
        {0.74f, 2.0f}, {0.6f, 2.0f}, {0.275f, 0.0f}, {0.795f, 2.0f}, {1.0f, 3.0f}, {-0.5f, 0.0f}, {0.4f, 1.0f}};
    for (const auto& l : loads)
        EXPECT_EQ(converter.streamed2Real(l.stored), l.position) << l.stored;
}

TEST_F(PhaserDetails, ColourStrengthTextsAndItsStoredForm)
{
    const char* names[] = {"Low", "Medium", "Normal", "High"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text("Color Strength", static_cast<float>(i) / 3.0f), names[i]);
    // Index 2 is saved as 0.74 and comes back as index 2.
    param("Color Strength")->setNormedValue(2.0f / 3.0f);
    const std::vector<uint8_t> bytes = saveToBytes([this](QZ::GP::Stream& s) { param("Color Strength")->save(s); });
    // Moves the parameter away from the saved entry, so that index 2 can only come back through
    // the load.
    param("Color Strength")->setNormedValue(0.0f);
    loadFromBytes(bytes, [this](QZ::GP::Stream& s) { param("Color Strength")->load(s); });
    float position = 0.0f;
    param("Color Strength")->getValue(position);
    EXPECT_FLOAT_EQ(position, 2.0f);
    bool found = false;
    // Tries every byte offset because the position of the value in the stream is not fixed here.
    // memcpy allows the read at unaligned offsets, and the bound keeps all four bytes inside the
    // buffer.
    for (size_t i = 0; i + 4 <= bytes.size() && !found; ++i) {
        float f;
        std::memcpy(&f, bytes.data() + i, 4);
        found = f == 0.74f;
    }
    EXPECT_TRUE(found);
}

TEST_F(PhaserDetails, NotchesRotateAndLamp)
{
    EXPECT_EQ(text("Notches", 0.0f), "1");
    EXPECT_EQ(text("Notches", 1.0f), "5");
    // Without a component this converter must leave the text as it was. The ensemble's vibrato
    // rate converter, in contrast, still writes its text when given none.
    std::string kept = "kept";
    param("Notches")->getValueToText()(0.5f, kept, nullptr);
    EXPECT_EQ(kept, "kept");
    for (const int n : {1, 5}) {
        param("Notches")->setValue(n);
        // The kernel is read only after twelve blocks, which gives the new count time to arrive
        // there.
        run(128 * 12);
        EXPECT_EQ(live<PhaserBTAudioData>()->m_aKernel.activeSections(), n);
    }
    EXPECT_EQ(text("Rotate", 0.5f), " +0 deg");
    EXPECT_EQ(text("Rotate", 0.0f), "-180 deg");
    float rotate = 1.0f;
    param("Rotate")->getValue(rotate);
    EXPECT_EQ(rotate, 0.0f); // default: no phase difference
    // The lamp ignores writes and shows the kernel.
    run(2000);
    // No block runs between this write and the comparison, so the kernel's lamp value cannot move
    // in between and a stored 0.123 would show.
    param("Lamp")->setValue(0.123f);
    float lamp = 0.0f;
    param("Lamp")->getValue(lamp);
    EXPECT_FLOAT_EQ(lamp, live<PhaserBTAudioData>()->m_aKernel.getLFOLamp());
}

using EnsembleDetails = InRack<Ensemble>;

TEST_F(EnsembleDetails, ModeAndVibratoRateTexts)
{
    // The switch lies at 0.5, which itself already counts as Vibrato.
    EXPECT_EQ(text("Mode", 0.5f), "Vibrato");
    EXPECT_EQ(text("Mode", 0.49f), "Chorus");
    EXPECT_EQ(text("Vibrato Rate", 0.5f), "6.1 Hz");
    std::string none;
    // Called directly with no component to ask for the sync state, the converter falls back to the
    // text in Hz.
    EnsembleAU::ensemble_vibrato_rate(0.5f, none, nullptr);
    EXPECT_EQ(none, "6.1 Hz");
    param("Tempo Sync")->setValue(true);
    EXPECT_EQ(text("Vibrato Rate", 0.5f), "1/8T");
    EXPECT_EQ(text("Vibrato Rate", 1.0f), "1/16T");
    EXPECT_EQ(text("Wet", 0.5f), "50.0 %");
    EXPECT_EQ(text("Volume", 1.0f), "10.00");
    EXPECT_EQ(param("Stereo")->getVersionStamp(), 502181003u);
}

TEST_F(EnsembleDetails, SyncedPresetPlaysSynced)
{
    param("Mode")->setValue(true);
    param("Tempo Sync")->setValue(true);
    run(256);
    // Vibrato Rate 0.5: 3 cycles per beat, 6 Hz at 120 beats per minute.
    EXPECT_NEAR(live<EnsembleAudioData>()->m_aKernel.lfoIncrement() * 44100.0f * 0.5f, 6.0f, 1e-3f);
}

using VizodaDetails = InRack<OrangePhaser>;

TEST_F(VizodaDetails, NotchesBetweenStepsTakeTheNearestCountWhileTheTextShowsItsBand)
{
    // 0.26 * 6 is 1.56. Rounded to the nearest step this is 2, which gives 2 + 2 = 4 notches in
    // the kernel and from getValue; the text cuts it to 1 and shows 3.
    param("Notches")->setNormedValue(0.26f);
    run(128 * 20);
    EXPECT_EQ(live<OrangePhaserAudioData>()->m_aKernel.innerStages(), 2); // 4 stages
    EXPECT_EQ(text("Notches", 0.26f), "3");
    // On the exact steps text and count agree, from 2 at k = 0 to 8 at k = 6.
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(text("Notches", static_cast<float>(k) / 6.0f), std::to_string(2 + k)) << k;
    int notches = 0;
    param("Notches")->getValue(notches);
    EXPECT_EQ(notches, 4);
}

TEST_F(VizodaDetails, DefaultsAndTexts)
{
    float colour = 0.0f;
    param("Color")->getValue(colour);
    EXPECT_FLOAT_EQ(colour, 0.4217f);
    EXPECT_EQ(text("Rate", 0.5f), "1.07 Hz");
    EXPECT_EQ(text("Dry Wet", 0.5f), " 50 % Dry /  50 % Wet");
    param("Sync")->setValue(true);
    EXPECT_EQ(text("Rate", 0.5f), "1/2");
}

using LadyDetails = InRack<ElectricLady>;

TEST_F(LadyDetails, DefaultTextsAndSyncedRate)
{
    EXPECT_EQ(text("Color", 0.5f), "5.00");
    EXPECT_EQ(text("Depth", 0.5f), "5.00");
    EXPECT_EQ(text("Rate", 0.5f), "0.44 Hz");
    EXPECT_EQ(text("Rotate", 0.5f), " +0 deg");
    EXPECT_EQ(text("Rotate", 0.0f), "-180 deg");
    EXPECT_EQ(text("Rotate", 1.0f), "+180 deg");
    EXPECT_EQ(text("Dry Wet", 0.5f), " 50 % Dry /  50 % Wet");
    // The same position changes from a frequency to a note length once sync is on.
    param("Sync")->setValue(true);
    EXPECT_EQ(text("Rate", 0.5f), "1/1");
}

TEST_F(LadyDetails, LedIsDarkInStaticMode)
{
    param("Rate")->setValue(0.0f);
    // Lets the LFO run for 0.1 s at 44.1 kHz, so the LED is lit before static mode is switched on.
    run(4410);
    float led = 0.0f;
    param("LED")->getValue(led);
    EXPECT_GT(led, 0.0f);
    // No block follows, so the LED must read 0 from the switch alone and not from a later update
    // of the kernel.
    param("Static")->setValue(true);
    param("LED")->getValue(led);
    EXPECT_EQ(led, 0.0f);
}

using FlangerDetails = InRack<FlangerTC>;

TEST_F(FlangerDetails, ModeTextsAndKernelModesAgree)
{
    // 0.3 tells rounding from cutting: 0.3 * 2 is 0.6, which rounds to mode 1, while cutting would
    // give mode 0, Chorus. Text and kernel must agree on it.
    const struct { float x; const char* text; QZ::DSP::FlangerTC::eMode mode; } cases[] = {
        {0.0f, "Chorus", QZ::DSP::FlangerTC::eChorus},
        {0.5f, "Pitch Modulation", QZ::DSP::FlangerTC::ePitchModulation},
        {1.0f, "Flanger", QZ::DSP::FlangerTC::eFlanger},
        {0.3f, "Pitch Modulation", QZ::DSP::FlangerTC::ePitchModulation}, // nearest, as the adaptor
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text("Mode", c.x), c.text);
        param("Mode")->setNormedValue(c.x);
        // The mode in effect is read only after 2200 frames, about 50 ms at 44.1 kHz, and not
        // directly after the parameter is set.
        run(2200);
        EXPECT_EQ(live<FlangerTCAudioData>()->m_aKernel.modeInEffect(), c.mode) << c.x;
    }
}

TEST_F(FlangerDetails, TextsAndSyncedRate)
{
    EXPECT_EQ(text("Rate", 0.0f), "0.10 Hz");
    // The middle of the range is 1 Hz, the geometric mean of 0.1 and 10, so equal steps of the
    // control multiply the rate by equal factors.
    EXPECT_EQ(text("Rate", 0.5f), "1.00 Hz");
    EXPECT_EQ(text("Rate", 1.0f), "10.00 Hz");
    EXPECT_EQ(text("Stereo", 0.0f), "0.00");
    EXPECT_EQ(text("Stereo", 1.0f), "10.00");
    EXPECT_EQ(text("Intensity", 1.0f), "6.00");
    EXPECT_EQ(text("Width", 1.0f), "6.00");
    param("Sync")->setValue(1);
    EXPECT_EQ(text("Rate", 0.5f), "1/2");
}

TEST_F(FlangerDetails, ResumeEmptiesTheLineAndSettlesTheLfo)
{
    param("Intensity")->setValue(1.0f);
    // Fills the delay line with signal at full intensity, so anything left in it would be heard
    // after the resume.
    run(4000);
    // The lamp must read 0 straight after this call, with no block run in between.
    m_component->suspend();
    float lamp = 1.0f;
    param("Lamp")->getValue(lamp);
    EXPECT_EQ(lamp, 0.0f);
    // From here the input is silent, so any sample of 1e-6 or more in the next 256 frames would
    // have to come from state kept across the suspension.
    m_component->resume();
    // Silence in: the empty line gives (close to) silence out at once.
    for (float y : run(256, 0.0f))
        ASSERT_LT(std::fabs(y), 1e-6f);
}

} // namespace

}  // namespace ModulationComponentDetails_test
