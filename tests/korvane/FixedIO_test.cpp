// The fixed input and output of every rack in the product's engine: Audio
// In, the preset volume, the amp analyser and Audio Out, created by a new
// Database in their order and run from host buffer to host buffer.
#include "ProductRack.h"
#include "ProductEngine.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "src/components/AmpAnalyser/AmpAnalyserAU_COMP.h"
#include "src/components/AmpAnalyser/AmpAnalyserAudioData_COMP.h"
#include "src/components/AmpAnalyser/AmpAnalyser_COMP.h"
#include "src/components/AudioIn/AudioInAudioData_COMP.h"
#include "src/components/AudioIn/AudioInComponent_COMP.h"
#include "src/components/AudioIn/ZOVuruziChannelState_COMP.h"
#include "src/components/AudioOut/AudioOutAudioData_COMP.h"
#include "src/components/AudioOut/AudioOutComponent_COMP.h"
#include "src/components/Framework/HeldPeaks_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponentAudioData_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponent_COMP.h"
#include "src/Products/Korvane/AudioThreadFPMode_AUDIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace FixedIO_test {

using namespace korvane_test;
using namespace QZ::VANE;
using namespace QZ::VANE::COMP;
using QZ::DSP::ExpTable;

namespace {

// The audio-tone foot controller as Audio In sees it: the channel state in
// its audio data; it passes the host's input on.
struct ControllerStandInData : HostInAudioData, ZOVuruziChannelState {};

class ControllerStandInAU : public AudioComponentAU<ControllerStandInAU, ControllerStandInData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        return HostInAU::doBuffer(data, system, frames);
    }
};

class ControllerStandIn : public Component {
public:
    static constexpr unsigned long kTableID = 6000;
    bool isFix() const override { return true; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override { return new ControllerStandInAU(); }
};

// A Database whose registry knows the four fixed components of the rack's
// input and output and the foot controller before them; a new rack model
// creates them.
class ProductEngine : public TestDatabase {
public:
    ProductEngine()
        : TestDatabase({describe<ControllerStandIn>("Stompdesk"), describe<AudioInComponent>("Audio In"),
                        describe<AmpAnalyser>("AmpAnalyser"), describe<AudioOutComponent>("Audio Out"),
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

    void set(Component* c, const char* id, float v) { parameter(c, id)->setValue(v); }
    template <class D>
    static D* live(Component* c)
    {
        return static_cast<D*>(c->getAudioDataPointer());
    }
    ZOVuruziChannelState& channels() { return *live<ControllerStandInData>(m_db.rack().getZOVuruzi(false)); }
    // The last run's host input 0 times a on output 0 and times b on output 1,
    // within the gate's colouring.
    void expectRouting(const std::vector<float>& left, const std::vector<float>& right, float a, float b,
                       const char* label)
    {
        for (size_t i = left.size() - 256; i < left.size(); ++i) {
            ASSERT_NEAR(left[i], a * m_aLastIn[i], 2e-3f) << label << " " << i;
            ASSERT_NEAR(right[i], b * m_aLastIn[i], 2e-3f) << label << " " << i;
        }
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
    const std::vector<unsigned long> expected = {ControllerStandIn::kTableID, AudioInComponent::kTableID,
                                                 AmpAnalyser::kTableID, AudioOutComponent::kTableID};
    EXPECT_EQ(ids, expected);
    // The product's registry adds its foot controllers ahead of Audio In, the
    // head tape deck, tuner and metronome behind it, and the tail tape deck
    // right before Audio Out.
    ProductDatabase product;
    ids.clear();
    for (Component* c = product.getSoundDatabase()->getRack()->getComponentList(); c != nullptr; c = c->getNext())
        ids.push_back(c->getComponentsTableID());
    EXPECT_EQ(ids, (std::vector<unsigned long>{6000, 63000, 2000, 69000, 4000, 12000, 66000, 70000, 3000}));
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

// The channel switches as a group of radio buttons over the controller's
// channel state, and the matrix each selection makes: one chosen input on
// both outputs, or the two inputs straight.
TEST_F(FixedIO, ChannelSelectionSetsTheMatrix)
{
    Component* in = m_db.rack().getAudioIn();
    set(in, "DK", false); // an active controller passes the inputs straight whatever is chosen
    const struct {
        const char* press;
        float value;
        float toOut0; // factor of input 0 into output 0, input 1 being -2 x input 0
        float toOut1;
        bool left, right, both, autoSelect;
    } cases[] = {
        {"LC", 1.0f, 1.0f, 1.0f, true, false, false, true},
        {"RC", 1.0f, -2.0f, -2.0f, false, true, false, false},
        {"RC", 0.0f, -2.0f, -2.0f, false, true, false, false}, // off changes nothing
        {"LC", 1.0f, 1.0f, 1.0f, true, false, false, false},
        {"BC", 1.0f, 1.0f, -2.0f, false, false, true, false},
        {"BC", 0.0f, 1.0f, -2.0f, false, false, true, false},
        {"RC", 1.0f, -2.0f, -2.0f, false, true, false, false},
    };
    for (const auto& c : cases) {
        set(in, c.press, c.value);
        std::vector<float> right;
        const std::vector<float> left = run(2048, 0.25f, -0.5f, 2, &right);
        const std::string label = std::string(c.press) + (c.value != 0.0f ? " on" : " off");
        expectRouting(left, right, c.toOut0, c.toOut1, label.c_str());
        EXPECT_EQ(valueOf(in, "LC"), c.left ? 1.0f : 0.0f) << label;
        EXPECT_EQ(valueOf(in, "RC"), c.right ? 1.0f : 0.0f) << label;
        EXPECT_EQ(valueOf(in, "BC"), c.both ? 1.0f : 0.0f) << label;
        EXPECT_EQ(valueOf(in, "AS"), c.autoSelect ? 1.0f : 0.0f) << label;
    }
    // Both channels switch the controller off; switching it on passes the
    // inputs straight and leaves both channels.
    set(in, "DK", true);
    set(in, "BC", true);
    EXPECT_FALSE(channels().m_bActive);
    set(in, "DK", true);
    EXPECT_FALSE(channels().m_bBothChannels);
    std::vector<float> right;
    const std::vector<float> left = run(2048, 0.25f, -0.5f, 2, &right);
    expectRouting(left, right, 1.0f, -2.0f, "controller on");
}

// While the controller searches its tone it passes both inputs; after more
// than six channel switches without the tone Audio In uses both channels and
// switches the controller off.
TEST_F(FixedIO, AutoSelectFallsBackToBothChannels)
{
    Component* in = m_db.rack().getAudioIn();
    run(256, 0.0f, 0.0f);
    ASSERT_TRUE(channels().m_bActive && channels().m_bAutoSelect);
    for (const uint32_t toggles : {6u, 7u}) {
        channels().m_uToggleCount = toggles;
        run(256, 0.0f, 0.0f);
        const bool fellBack = toggles > 6;
        EXPECT_EQ(channels().m_bActive, !fellBack) << toggles;
        EXPECT_EQ(channels().m_bBothChannels, fellBack) << toggles;
        EXPECT_EQ(valueOf(in, "AS"), fellBack ? 0.0f : 1.0f) << toggles;
        EXPECT_EQ(channels().m_uToggleCount, fellBack ? 0u : toggles) << toggles;
    }
}

// Learning the input volume: it starts at +20 dB and only drops; a block
// that would leave Audio In louder than full scale lowers it at once, so
// that it would peak at 0.631. Ended on a quiet signal it stays
// at +20 dB, and the shown value and the gain in force agree.
TEST_F(FixedIO, AudioInLearnsItsVolume)
{
    Component* in = m_db.rack().getAudioIn();
    run(2048, 0.0f, 0.0f);
    const struct {
        float amplitude;
        float shown; // "Volume" once learning ended
    } cases[] = {
        {0.05f, 1.0f},
        {0.0f, 1.0f},
        {2.0f, 0.5f * std::log10(0.631f / 2.0f) + 0.5f},
    };
    for (const auto& c : cases) {
        set(in, "LL", true);
        EXPECT_EQ(valueOf(in, "LL"), 1.0f);
        set(in, "A", 0.2f); // ignored while learning
        run(128, c.amplitude, c.amplitude);
        auto* data = live<AudioInAudioData>(in);
        if (c.amplitude > 1.0f) {
            // No ramp: the gain in force is already the lowered one.
            EXPECT_NEAR(data->gains().currentLane(AudioInAudioData::eIn0Out0), 0.631f / 2.0f, 2e-4f);
        }
        set(in, "LL", false);
        run(128, c.amplitude, c.amplitude);
        EXPECT_EQ(valueOf(in, "LL"), 0.0f) << c.amplitude;
        EXPECT_NEAR(valueOf(in, "A"), c.shown, 1e-4f) << c.amplitude;
        EXPECT_EQ(data->getVolumeGain(), ExpTable::getGainFromDB(40.0f * valueOf(in, "A") - 20.0f)) << c.amplitude;
    }
}

// The preset volume learns through Audio Out's "Learn Volume": from +20 dB
// a block peaking above 0.501 lowers it; at the end the law takes over.
TEST_F(FixedIO, PresetVolumeLearnsThroughAudioOut)
{
    Component* in = m_db.rack().getAudioIn();
    Component* out = m_db.rack().getAudioOut();
    set(in, "G", false);
    run(2048, 0.0f, 0.0f);
    auto* preset = live<PresetVolumeComponentAudioData>(m_db.rack().getPresetVolumeComponent());
    // A quiet signal leaves +20 dB, which the law then makes +20.25 dB.
    set(out, "LL", true);
    EXPECT_EQ(valueOf(out, "LL"), 1.0f);
    run(256, 0.02f, 0.02f);
    set(out, "LL", false);
    run(128, 0.02f, 0.02f);
    EXPECT_EQ(valueOf(out, "LL"), 0.0f);
    EXPECT_FLOAT_EQ(valueOf(out, "PV"), 1.0f);
    EXPECT_NEAR(preset->getTargetGain(), 10.294f, 1e-3f);
    // A signal peaking at 0.2: the first block lowers the gain from 10 to
    // 2.505 without a ramp; the learned level is 0.6994, whose gain is 2.554.
    set(out, "LL", true);
    run(128, 0.2f, 0.2f);
    EXPECT_NEAR(preset->getCurrentGain(), 2.505f, 2e-3f);
    set(out, "LL", false);
    run(128, 0.2f, 0.2f);
    EXPECT_NEAR(valueOf(out, "PV"), 0.6994f, 1e-4f);
    EXPECT_NEAR(preset->getTargetGain(), 2.554f, 1e-3f);
}

TEST_F(FixedIO, AudioOutParameterFlags)
{
    Component* out = m_db.rack().getAudioOut();
    const std::pair<const char*, uint32_t> flags[] = {
        {"LP", 0x105}, {"PV", 0x144}, {"MV", 0x144}, {"L", 0x101}, {"LL", 0x181}};
    for (const auto& [id, word] : flags)
        EXPECT_EQ(parameter(out, id)->getFlags(), word) << id;
    EXPECT_EQ(parameter(out, "LL")->getVersionStamp(), 503021647u);
    EXPECT_FLOAT_EQ(parameter(out, "MV")->getNormedValue(), 0.8653675f);
    EXPECT_EQ(valueOf(out, "LP"), 1.0f);
}

// The trigger in the running rack, with a user's component after the
// analyser: 1 a few ticks after a note on one channel starts, 0 about 0.1 s
// (34 ticks) after it stops.
TEST_F(FixedIO, InputTriggerFollowsTheInputInTheRack)
{
    insertIntoRack(m_db, new GainStageComponent());
    Modulator* trigger = m_db.rack().getAmpAnalyser()->getAudio()->getModulators().front();
    run(4096, 0.0f, 0.0f);
    ASSERT_EQ(trigger->getValue(), 0.0f);
    int ticks = 0;
    for (; ticks < 10 && trigger->getValue() == 0.0f; ++ticks)
        run(128, 0.05f, 0.0f);
    EXPECT_LE(ticks, 4); // the input's own gate opens first
    run(4096, 0.05f, 0.0f);
    EXPECT_EQ(trigger->getValue(), 1.0f);
    // The analyser passes its input on bit for bit.
    const auto* analyser = live<AmpAnalyserAudioData>(m_db.rack().getAmpAnalyser());
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(std::equal(analyser->m_pInputs[c], analyser->m_pInputs[c] + 128, analyser->m_pOutputs[c])) << c;
    ticks = 0;
    for (; ticks < 60 && trigger->getValue() == 1.0f; ++ticks)
        run(128, 0.0f, 0.0f);
    EXPECT_GE(ticks, 34);
    EXPECT_LE(ticks, 40);
}

// At a tiny sample rate the 20 ms glides round to no tick at all; they last
// one tick instead, and the learn length is still counted.
// The fixed chain (Audio In's matrix, noise reduction and blend, Audio
// Out's host write and the limiter at rest), while the master volume glides
// and while it rests, in blocks of 97 frames (eight, four and single frames
// at a time): the processor's paths give the baseline path's bits.
TEST_F(FixedIO, TheFixedChainGivesTheBaselineBitsOnTheProcessorsPaths)
{
    constexpr int kBlock = 97;
    constexpr int kBlocks = 12;
    std::vector<float> outputs[2][2];
    for (const bool baseline : {true, false}) {
        struct Hold {
            explicit Hold(bool on) { QZ::DSP::CpuFeatures::holdToBaseline(on); }
            ~Hold() { QZ::DSP::CpuFeatures::holdToBaseline(false); }
        } hold(baseline);
        ProductEngine engine;
        Component* out = engine.rack().getAudioOut();
        HostBlock block(kBlock * kBlocks, 0.0f, 0.0f);
        for (int n = 0; n < kBlock * kBlocks; ++n) {
            block.in(0)[n] = 0.4f * std::sin(0.05f * static_cast<float>(n));
            block.in(1)[n] = -0.3f * std::sin(0.031f * static_cast<float>(n));
        }
        for (int b = 0; b < kBlocks; ++b) {
            if (b == 3)
                parameter(out, "MV")->setValue(0.4f); // a glide down
            block.run(engine.audioRack(), b * kBlock, kBlock, 2, 2);
        }
        for (int c = 0; c < 2; ++c)
            outputs[baseline ? 0 : 1][c] = block.out(c);
    }
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(outputs[0][c].size(), outputs[1][c].size());
        EXPECT_EQ(std::memcmp(outputs[0][c].data(), outputs[1][c].data(), outputs[0][c].size() * sizeof(float)), 0)
            << "channel " << c;
    }
}

// Host blocks of whole eights with the gains at rest take Audio In's
// resting eights (the matrix, the noise reduction, the blend) and Audio
// Out's one pass (the pass-through copy, the held samples, the limiter's
// quiet test from their range, the host's samples): in the audio thread's
// floating-point mode, through quiet blocks, a loud burst the limiter holds
// and releases, a NaN and an absurd sample, the gate off and on, the
// limiter switched off (clip) and on, one host channel, and a glide of the
// master volume, the host's samples, both units' meters and the limiting
// gain after every block are the baseline path's, and Audio Out passes its
// input on.
TEST_F(FixedIO, BlocksOfWholeEightsGiveTheBaselineBits)
{
    constexpr int kBlock = 32;
    struct Step {
        int blocks;
        float left;
        float right;
        int outputs;
    };
    const Step program[] = {{200, 0.0f, 0.0f, 2},   {150, 0.3f, -0.25f, 2}, {60, 1.6f, -1.2f, 2},
                            {200, 0.4f, 0.35f, 2},  {3200, 0.4f, -0.3f, 2}, {40, 0.5f, 0.5f, 1},
                            {60, 1.4f, 0.2f, 1},    {100, 0.3f, 0.2f, 2},   {60, 1.5f, -1.5f, 2},
                            {100, 0.2f, 0.1f, 2}};
    struct Trace {
        std::vector<uint32_t> bits;
        std::vector<float> peaks;
        std::vector<float> gains;
    } traces[2];
    for (const bool baseline : {true, false}) {
        struct Hold {
            explicit Hold(bool on) { QZ::DSP::CpuFeatures::holdToBaseline(on); }
            ~Hold() { QZ::DSP::CpuFeatures::holdToBaseline(false); }
        } hold(baseline);
        const AUDIO::AudioThreadFPMode mode;
        ProductEngine engine;
        Component* in = engine.rack().getAudioIn();
        Component* out = engine.rack().getAudioOut();
        Trace& trace = traces[baseline ? 0 : 1];
        int frame = 0;
        int block = 0;
        for (const Step& step : program) {
            for (int b = 0; b < step.blocks; ++b, ++block) {
                if (block == 3810)
                    parameter(out, "LP")->setValue(false);
                if (block == 3950)
                    parameter(out, "LP")->setValue(true);
                if (block == 4100)
                    parameter(out, "MV")->setValue(0.7f);
                HostBlock host(kBlock, 0.0f, 0.0f);
                for (int n = 0; n < kBlock; ++n, ++frame) {
                    const float s = std::sin(0.05f * static_cast<float>(frame));
                    host.in(0)[n] = step.left * s;
                    host.in(1)[n] = step.right * std::sin(0.031f * static_cast<float>(frame));
                }
                if (block == 3000 || block == 3300)
                    parameter(in, "G")->setValue(block == 3300);
                if (block == 3805) {
                    host.in(0)[5] = std::numeric_limits<float>::quiet_NaN();
                    host.in(1)[17] = 3.0e30f;
                }
                host.run(engine.audioRack(), 0, kBlock, 2, step.outputs);
                for (int c = 0; c < 2; ++c) {
                    for (float x : host.out(c))
                        trace.bits.push_back(std::bit_cast<uint32_t>(x));
                }
                AUDIO::RackBlocker blocker;
                auto* d = static_cast<AudioOutAudioData*>(out->getAudioData(blocker));
                float left = 0.0f, right = 0.0f;
                d->getMaxLeftLevel(left);
                d->getMaxRightLevel(right);
                trace.peaks.push_back(left);
                trace.peaks.push_back(right);
                trace.gains.push_back(d->getKernel().getLimitingGain());
                auto* input = static_cast<AudioInAudioData*>(in->getAudioData(blocker));
                input->getLeftChannelLevel(left);
                input->getRightChannelLevel(right);
                trace.peaks.push_back(left);
                trace.peaks.push_back(right);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE(std::equal(d->m_pInputs[c], d->m_pInputs[c] + kBlock, d->m_pOutputs[c])) << block;
            }
        }
        // The program reaches the limiter: it limits, holds and recovers
        // before the limiter is switched off, and limits again.
        EXPECT_LT(trace.gains[400], 0.7f) << baseline;
        EXPECT_EQ(trace.gains[3800], 1.0f) << baseline;
        EXPECT_LT(trace.gains.back(), 0.7f) << baseline;
    }
    ASSERT_EQ(traces[0].bits.size(), traces[1].bits.size());
    for (size_t i = 0; i < traces[0].bits.size(); ++i)
        ASSERT_EQ(traces[0].bits[i], traces[1].bits[i]) << "block " << i / (2 * kBlock);
    EXPECT_EQ(traces[0].peaks, traces[1].peaks);
    EXPECT_EQ(traces[0].gains, traces[1].gains);
}

// The preset volume's glide, played in pieces of a control period as the
// host's blocks cut it: every frame's gain follows from its place in the
// period and each period starts from the gain the last one reached, so the
// glide rises without a step back and ends on its target.
TEST(PresetVolumeGlide, RisesFramebyFrameAcrossPiecesAndPeriods)
{
    PresetVolumeComponentAudioData d;
    d.setSampleRate(44100.0f, 128);
    std::vector<float> input(128, 0.5f);
    d.m_pInputs[0] = input.data();
    d.m_pInputs[1] = input.data();
    d.setPresetVolume(0.5f);
    const auto period = [&](std::vector<float>& played) {
        d.onControlRate();
        for (int done = 0; done < 128;) {
            const int n = std::min(37, 128 - done);
            d.m_pInputs[0] = input.data() + done;
            d.m_pInputs[1] = input.data() + done;
            d.process(n);
            played.insert(played.end(), d.m_pOutputs[0], d.m_pOutputs[0] + n);
            done += n;
        }
    };
    std::vector<float> played;
    for (int t = 0; t < 20; ++t)
        period(played);
    ASSERT_EQ(played.back(), 0.5f);
    played.clear();
    d.setPresetVolume(0.8f);
    for (int t = 0; t < 20; ++t)
        period(played);
    const float target = 0.5f * PresetVolumeComponentAudioData::gainOf(0.8f);
    EXPECT_EQ(played.back(), target);
    EXPECT_GT(played[128 * 3], 0.6f); // gliding
    EXPECT_LT(played[128 * 3], target);
    for (size_t i = 1; i < played.size(); ++i)
        ASSERT_GE(played[i], played[i - 1]) << i;
}

// A volume at rest plays every piece at its gain, the gain reached staying
// where it is: unity passes the input bit for bit (a -0 and a denormal too).
TEST(PresetVolumeGlide, AVolumeAtRestPlaysEveryPieceAtItsGain)
{
    for (const float volume : {0.5f, 0.25f, 0.8f}) {
        PresetVolumeComponentAudioData d;
        d.setSampleRate(44100.0f, 128);
        std::vector<float> input(128);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = i % 7 == 0 ? -0.0f : (i % 7 == 1 ? 1e-40f : 0.01f * static_cast<float>(i) - 0.6f);
        d.setPresetVolume(volume);
        const float gain = PresetVolumeComponentAudioData::gainOf(volume);
        for (int t = 0; t < 20; ++t) {
            d.onControlRate();
            d.m_pInputs[0] = d.m_pInputs[1] = input.data();
            d.process(128);
        }
        ASSERT_EQ(d.getCurrentGain(), gain) << volume;
        d.onControlRate();
        for (int done = 0; done < 128;) {
            const int n = std::min(37, 128 - done);
            d.m_pInputs[0] = d.m_pInputs[1] = input.data() + done;
            d.process(n);
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < n; ++j) {
                    const float expected = gain == 1.0f ? input[done + j] : input[done + j] * gain;
                    ASSERT_EQ(std::bit_cast<uint32_t>(d.m_pOutputs[c][j]), std::bit_cast<uint32_t>(expected))
                        << volume << " " << c << " " << done + j;
                }
            done += n;
        }
        EXPECT_EQ(d.getCurrentGain(), gain) << volume;
    }
}

TEST_F(FixedIO, GlidesLastATickAtTinySampleRates)
{
    ASSERT_TRUE(m_db.setSampleRate(1000.0f));
    Component* in = m_db.rack().getAudioIn();
    Component* out = m_db.rack().getAudioOut();
    run(512, 0.0f, 0.0f);
    set(in, "A", 1.0f);
    set(out, "MV", 1.0f);
    set(out, "PV", 1.0f);
    run(256, 0.0f, 0.0f);
    EXPECT_EQ(live<AudioInAudioData>(in)->gains().currentLane(AudioInAudioData::eIn0Out0),
              ExpTable::getGainFromDB(20.0f));
    EXPECT_EQ(live<AudioOutAudioData>(out)->getMasterGain(), AudioOutAudioData::masterGainOf(1.0f));
    auto* preset = live<PresetVolumeComponentAudioData>(m_db.rack().getPresetVolumeComponent());
    EXPECT_EQ(preset->getCurrentGain(), preset->getTargetGain());
}

} // namespace

namespace {

// The gate's kernel runs also while the gate is off: its reduction follows
// the signal unheard, and the lamp shows 0.
TEST_F(FixedIO, GateKernelRunsWhileTheGateIsOff)
{
    Component* in = m_db.rack().getAudioIn();
    auto reduction = [&] { return live<AudioInAudioData>(in)->getKernel().getGain(); };
    for (const bool gate : {true, false}) {
        set(in, "G", gate);
        run(4096, 0.3f, 0.3f);
        EXPECT_EQ(reduction(), 0.0f) << gate;
        const std::vector<float> quiet = run(8192, 1e-5f, 1e-5f); // below the -71 dB threshold
        EXPECT_GT(reduction(), 0.5f) << gate;
        EXPECT_EQ(valueOf(in, "L"), gate ? reduction() : 0.0f) << gate;
        // Off, the quiet signal passes as it is.
        if (!gate) {
            EXPECT_NEAR(quiet.back(), m_aLastIn.back() * AudioOutAudioData::masterGainOf(0.8653675f), 1e-9f);
        }
    }
}

} // namespace

namespace {

// One absurd input sample, with the limiter on and off: the host output
// stays within +12 dBFS and finite, and the chain plays a note again.
TEST_F(FixedIO, AnAbsurdInputSampleStaysWithinTwelveDecibelsAndTheChainRecovers)
{
    Component* out = m_db.rack().getAudioOut();
    for (const bool limiter : {true, false}) {
        set(out, "LP", limiter);
        for (const float spike : {1.0e12f, -1.0e30f, std::numeric_limits<float>::max()}) {
            run(4096, 0.0f, 0.0f);
            HostBlock block(128, 0.0f, 0.0f);
            block.in(0)[17] = spike;
            block.in(1)[17] = -spike;
            float peak = 0.0f;
            for (int b = 0; b < 8; ++b) {
                block.run(m_db.audioRack());
                for (int c = 0; c < 2; ++c) {
                    for (float s : block.out(c)) {
                        ASSERT_TRUE(std::isfinite(s)) << limiter << " " << spike;
                        peak = std::max(peak, std::fabs(s));
                    }
                }
                block.in(0)[17] = block.in(1)[17] = 0.0f;
            }
            EXPECT_LE(peak, 3.99f) << limiter << " " << spike;
            run(4096, 0.0f, 0.0f);
            const float first = peakOf(run(4096, 0.25f, 0.25f));
            if (limiter) {
                // The limiter took the spike (held at +60 dBFS) as a peak and
                // releases at its own rate: the note comes back.
                run(22050, 0.25f, 0.25f);
                EXPECT_GT(peakOf(run(4096, 0.25f, 0.25f)), first) << spike;
            } else {
                EXPECT_NEAR(first, 0.25f, 5e-3f) << spike;
            }
        }
    }
}

} // namespace

TEST(HeldPeaks, APeakThePanelTakesWhileABlockRunsStaysTaken)
{
    HeldPeaks peaks;
    peaks.raise(1.0f, 0.5f); // a loud block
    // The next block forms its own peaks from its samples; the panel takes
    // the held ones before that block ends.
    EXPECT_EQ(peaks.take(0), 1.0f);
    EXPECT_EQ(peaks.take(1), 0.5f);
    peaks.raise(0.25f, 0.125f);
    EXPECT_EQ(peaks.take(0), 0.25f);
    EXPECT_EQ(peaks.take(1), 0.125f);
    // Blocks nobody reads between keep the larger.
    peaks.raise(0.75f, 0.0f);
    peaks.raise(0.5f, 0.25f);
    EXPECT_EQ(peaks.take(0), 0.75f);
    EXPECT_EQ(peaks.take(1), 0.25f);
    EXPECT_EQ(peaks.take(0), 0.0f);
}

TEST(HeldPeaks, EachPeakIsTakenOnceWhileBlocksRaiseAndThePanelTakes)
{
    // One loud block, then quiet ones, while a panel takes as fast as it can:
    // the loud peaks are read exactly once, whatever the interleaving.
    HeldPeaks peaks;
    std::atomic<bool> stop{false};
    int loud = 0;
    std::thread panel([&] {
        const auto takeBoth = [&] { loud += int(peaks.take(0) == 1.0f) + int(peaks.take(1) == 1.0f); };
        while (!stop.load())
            takeBoth();
        takeBoth();
    });
    peaks.raise(1.0f, 1.0f);
    for (int block = 0; block < 20000; ++block)
        peaks.raise(0.25f, 0.125f);
    stop = true;
    panel.join();
    EXPECT_EQ(loud, 2);
}

}  // namespace FixedIO_test
