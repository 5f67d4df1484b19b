// The fixed input and output of every rack in the product's engine: Audio
// In, the preset volume, the amp analyser and Audio Out, created by a new
// Database in their order and run from host buffer to host buffer.
#include "ProductRack.h"

#include "dsp/src/ExpTable_DSP.h"
#include "src/components/AmpAnalyser/AmpAnalyserAU_COMP.h"
#include "src/components/AmpAnalyser/AmpAnalyser_COMP.h"
#include "src/components/AudioIn/AudioInComponent_COMP.h"
#include "src/components/AudioOut/AudioOutAudioData_COMP.h"
#include "src/components/AudioOut/AudioOutComponent_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponentAudioData_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponent_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace korvane_test;
using namespace QZ::VANE;
using namespace QZ::VANE::COMP;

namespace {

// A Database whose registry knows the four fixed components of the rack's
// input and output; a new rack model creates them.
class ProductEngine : public TestDatabase {
public:
    ProductEngine()
        : TestDatabase({describe<AudioInComponent>("Audio In"), describe<AmpAnalyser>("AmpAnalyser"),
                        describe<AudioOutComponent>("Audio Out"),
                        describe<PresetVolumeComponent>("PresetVolumeComponent")})
    {
    }
};

class FixedIO : public ::testing::Test {
protected:
    // Runs frames of a 1 kHz sine of the given amplitudes (left, right)
    // through the rack in 128-frame pieces; returns the host output's left
    // channel (the right one into `second`) and keeps the input in m_aLastIn.
    std::vector<float> run(int frames, float left, float right, int outputs = 2, std::vector<float>* second = nullptr)
    {
        HostBlock block(frames, 0.0f, 0.0f);
        for (int n = 0; n < frames; ++n) {
            const float s = std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(m_iPhase++) / 44100.0f);
            block.in(0)[n] = left * s;
            block.in(1)[n] = right * s;
        }
        for (int offset = 0; offset < frames; offset += 128)
            block.run(m_db.audioRack(), offset, std::min(128, frames - offset), 2, outputs);
        m_aLastIn = block.in(0);
        if (second != nullptr)
            *second = block.out(1);
        return block.out(0);
    }
    // The largest |output| over the last 256 frames of a run.
    static float peakOf(const std::vector<float>& v)
    {
        float peak = 0.0f;
        for (size_t i = v.size() - 256; i < v.size(); ++i)
            peak = std::max(peak, std::fabs(v[i]));
        return peak;
    }
    ParameterBase* parameter(Component* c, const char* id) { return c->getAudio()->findParameterByID(id); }
    float valueOf(Component* c, const char* id)
    {
        float v = 0.0f;
        parameter(c, id)->getValue(v);
        return v;
    }
    std::string textOf(Component* c, const char* id, float normalised)
    {
        std::string text;
        parameter(c, id)->getValueToText()(normalised, text, c);
        return text;
    }

    ProductEngine m_db;
    int m_iPhase = 0;
    std::vector<float> m_aLastIn;
};

TEST_F(FixedIO, EveryNewRackHasTheFourInTheirOrder)
{
    std::vector<unsigned long> ids;
    for (Component* c = m_db.rack().getComponentList(); c != nullptr; c = c->getNext())
        ids.push_back(c->getComponentsTableID());
    // The preset volume joins the chain only while the rack compiles.
    const std::vector<unsigned long> expected = {AudioInComponent::kTableID, AmpAnalyser::kTableID,
                                                 AudioOutComponent::kTableID};
    EXPECT_EQ(ids, expected);
    ASSERT_NE(m_db.rack().getPresetVolumeComponent(), nullptr);
    EXPECT_EQ(m_db.rack().getPresetVolumeComponent()->getComponentsTableID(), PresetVolumeComponent::kTableID);
}

TEST_F(FixedIO, HostInputReachesHostOutputTimesTheDefaultMasterGain)
{
    run(4096, 0.0f, 0.0f); // past the fade-in after the compilation
    std::vector<float> right;
    const std::vector<float> left = run(1024, 0.25f, -0.5f, 2, &right);
    const float master = AudioOutAudioData::masterGainOf(0.8653675f);
    EXPECT_NEAR(master, 1.000016f, 1e-6f);
    // Audio In's gate at its default threshold leaves a played note alone.
    for (size_t i = left.size() - 256; i < left.size(); ++i) {
        EXPECT_NEAR(left[i], m_aLastIn[i] * master, 1e-3f) << i;
        EXPECT_NEAR(right[i], -2.0f * m_aLastIn[i] * master, 2e-3f) << i;
    }
}

TEST_F(FixedIO, BrokenSamplesNeverReachTheHost)
{
    run(2048, 0.0f, 0.0f);
    std::vector<float> right;
    const std::vector<float> left = run(256, std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(), 2, &right);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
    // And the chain recovers at once.
    const std::vector<float> after = run(4096, 0.25f, 0.25f);
    EXPECT_NEAR(peakOf(after), 0.25f, 5e-3f);
}

TEST_F(FixedIO, OneHostChannelGetsChannelOneAndNoneGetsNothing)
{
    run(2048, 0.0f, 0.0f);
    const std::vector<float> one = run(512, 0.1f, -0.3f, 1);
    EXPECT_NEAR(one.back(), -3.0f * m_aLastIn.back(), 2e-3f);
    EXPECT_EQ(peakOf(run(512, 0.1f, -0.3f, 0)), 0.0f);
}

TEST_F(FixedIO, MasterVolumeLawAndTexts)
{
    Component* out = m_db.rack().getAudioOut();
    EXPECT_NEAR(AudioOutAudioData::masterGainOf(0.0f), 2e-7f, 1e-7f);
    EXPECT_NEAR(AudioOutAudioData::masterGainOf(1.0f), 1.99528f, 1e-4f);
    EXPECT_EQ(textOf(out, "MV", 0.0f), "-Inf dB");
    EXPECT_EQ(textOf(out, "MV", 0.8653675f), " +0.0dB");
    EXPECT_EQ(textOf(out, "MV", 1.0f), " +6.0dB");
    EXPECT_EQ(textOf(out, "PV", 0.0f), "-20.0dB");
}

TEST_F(FixedIO, LimiterOffClipsAndLimiterOnLimits)
{
    Component* out = m_db.rack().getAudioOut();
    parameter(out, "MV")->setValue(1.0f); // +6 dB
    run(4096, 0.0f, 0.0f);
    const float loud = peakOf(run(512, 0.9f, 0.9f));
    EXPECT_LE(loud, 0.99992f);
    EXPECT_GT(loud, 0.9f);
    parameter(out, "LP")->setValue(false);
    EXPECT_EQ(peakOf(run(512, 0.9f, 0.9f)), 1.0f);
    // The meters see the level before the limiter and the clip.
    float peak = 0.0f;
    AUDIO::RackBlocker blocker;
    static_cast<AudioOutAudioData*>(out->getAudioData(blocker))->getMaxLeftLevel(peak);
    EXPECT_NEAR(peak, 0.9f * 1.99528f, 2e-2f);
}

TEST_F(FixedIO, PresetVolumeActsThroughAudioOutAndTravelsWithPresets)
{
    Component* out = m_db.rack().getAudioOut();
    parameter(out, "PV")->setValue(0.0f);
    run(4096, 0.0f, 0.0f);
    EXPECT_NEAR(peakOf(run(512, 0.5f, 0.5f)), 0.5f * 0.07061f, 1e-3f);
    EXPECT_FLOAT_EQ(valueOf(out, "PV"), 0.0f);
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { out->savePresetPartOfFixComponent(s); });
    parameter(out, "PV")->setValue(0.5f);
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { out->loadPresetPartOfFixComponent(s); });
    EXPECT_FLOAT_EQ(valueOf(out, "PV"), 0.0f);
}

TEST_F(FixedIO, AudioInVolumeLawTextsAndFlags)
{
    Component* in = m_db.rack().getAudioIn();
    EXPECT_EQ(textOf(in, "A", 0.5f), " +0.0dB");
    EXPECT_EQ(textOf(in, "T", parameter(in, "T")->getNormedValue()), "-71.0dB");
    EXPECT_NEAR(parameter(in, "T")->getNormedValue(), 0.15f, 1e-6f);
    const std::pair<const char*, uint32_t> flags[] = {{"LC", 0x1C5}, {"A", 0x144}, {"G", 0x045}, {"L", 0x101},
                                                      {"T", 0x144},  {"Lrn", 0x1C1}, {"LL", 0x181}};
    for (const auto& [id, word] : flags)
        EXPECT_EQ(parameter(in, id)->getFlags(), word) << id;
    parameter(in, "A")->setValue(1.0f);
    run(4096, 0.0f, 0.0f);
    EXPECT_NEAR(peakOf(run(512, 0.05f, 0.05f)), 0.05f * 10.00014f, 5e-3f);
}

TEST_F(FixedIO, AmpAnalyserPublishesInputTrigger)
{
    const std::vector<Modulator*>& modulators = m_db.rack().getAmpAnalyser()->getAudio()->getModulators();
    ASSERT_EQ(modulators.size(), 1u);
    EXPECT_EQ(modulators.front()->getName(), "Input Trigger");
    EXPECT_EQ(modulators.front()->getID(), "IT");
    run(2048, 0.0f, 0.0f);
    EXPECT_EQ(modulators.front()->getValue(), 0.0f);
}

} // namespace
