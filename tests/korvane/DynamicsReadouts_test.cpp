// The "Vol" components in a running rack: levels, lamps and meters read
// through their parameters, threshold learning from the "Learn" switch, and
// the noise reduction's stored threshold across versions.
#include "DynamicsRack.h"

#include "dsp/src/ExpTable_DSP.h"
#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/CompPedal/CompPedalAudioData_COMP.h"
#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Limiter/Limiter_COMP.h"
#include "src/components/NoiseGate/NoiseGate_COMP.h"
#include "src/components/NoiseGate/NoiseGateAudioData_COMP.h"
#include "src/components/NoiseReduction/NoiseReduction_COMP.h"
#include "src/components/NoiseReduction/NoiseReductionAudioData_COMP.h"
#include "src/components/NoiseReduction/ThresholdStreamConverter_COMP.h"
#include "src/components/TubeCompressor/TubeCompressor_COMP.h"
#include "src/components/TubeCompressor/TubeCompressorAudioData_COMP.h"
#include "src/components/Limiter/LimiterAudioData_COMP.h"
#include "src/components/VolumePedal/VolumePedalAudioData_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace DynamicsReadouts_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;
using QZ::DSP::ExpTable;

namespace {

class VolReadouts : public DynamicsRack {
protected:
    // Bursts of DC on both channels at the given levels, with silence between.
    static std::vector<float> bursts(std::initializer_list<float> levels, size_t total)
    {
        std::vector<float> s(total, 0.0f);
        size_t at = 500;
        for (float level : levels) {
            for (size_t i = at; i < at + 300 && i < total; ++i)
                s[i] = level;
            at += 4000;
        }
        return s;
    }

    template <class D>
    static D* live(Component* c)
    {
        return static_cast<D*>(c->getAudioDataPointer());
    }
};

TEST_F(VolReadouts, VolumePedalSitsAtMinusTwentyDecibelsByDefault)
{
    Component* pedal = insert<VolumePedal>();
    const StereoRun out = run(std::vector<float>(2048, 0.5f));
    EXPECT_FLOAT_EQ(out.left[512], 0.5f * ExpTable::getGainFromDB(-20.0f) * m_db.hostGain());
    EXPECT_NEAR(out.right[2047], 0.05f, 1e-5f);
    // Pedal to the toe: "Volume" itself (0 dB) after one ramp.
    set(pedal, "Pedal", 1.0f);
    EXPECT_FLOAT_EQ(run(std::vector<float>(1024, 0.5f)).left[896], 0.5f * m_db.hostGain());
}

TEST_F(VolReadouts, ARateChangeConvertsEverySettingAgain)
{
    Component* pedal = insert<VolumePedal>();
    Component* gate = insert<NoiseGate>();
    Component* limiter = insert<Limiter>();
    Component* nr = insert<NoiseReduction>();
    set(gate, "Hold Time", 0.0f);
    set(limiter, "Hold Time", 0.0f);
    ASSERT_TRUE(m_db.setSampleRate(48000.0f));
    run(std::vector<float>(1024, 0.1f));
    for (Component* c : {pedal, gate, limiter, nr})
        EXPECT_FALSE(c->isSuspended());
    EXPECT_EQ(live<VolumePedalAudioData>(pedal)->m_aKernel.getRamp().clock().length(), 8);
    // 0.1 s of 128-frame ticks at 48 kHz, not the hold of the old rate (34)
    // or the limiter's 2-second default (750).
    EXPECT_EQ(live<NoiseGateAudioData>(gate)->m_aKernel.getHoldTicks(), 38);
    EXPECT_EQ(live<LimiterAudioData>(limiter)->m_aKernel.getHoldLength(), 38);
    EXPECT_EQ(live<NoiseReductionAudioData>(nr)->m_aKernel.getLearnTicks(), 188);
    EXPECT_EQ(live<NoiseReductionAudioData>(nr)->m_aKernel.getCore().fs, 48000.0f);
}

TEST_F(VolReadouts, LimiterLampFollowsTheLimitingAndIsDarkWhileSwitchedOff)
{
    Component* limiter = insert<Limiter>();
    set(limiter, "Hold Time", 0.0f);
    set(limiter, "Release Time", 0.0f);
    run(std::vector<float>(1024, 0.5f));
    EXPECT_EQ(value(limiter, "Lamp"), 0.0f);
    std::vector<float> loud(256, 0.5f);
    loud[100] = 1.6f;
    const StereoRun out = run(loud);
    EXPECT_EQ(out.left[100], 1.0f);
    EXPECT_EQ(value(limiter, "Lamp"), 1.0f);
    // Hold 0.1 s, then back at unity within about 0.4 s.
    run(std::vector<float>(44100 / 2, 0.5f));
    EXPECT_EQ(value(limiter, "Lamp"), 0.0f);
    run(loud);
    EXPECT_EQ(value(limiter, "Lamp"), 1.0f);
    set(limiter, "On/Off", 0.0f);
    run(std::vector<float>(8192, 0.5f)); // the fade-out ends, the kernel is suspended
    EXPECT_TRUE(limiter->isSuspended());
    EXPECT_EQ(value(limiter, "Lamp"), 0.0f);
    // Writing the lamp changes nothing.
    set(limiter, "Lamp", 1.0f);
    EXPECT_EQ(value(limiter, "Lamp"), 0.0f);
}

TEST_F(VolReadouts, NoiseGateLearnsAndTheThresholdReadsBackOnce)
{
    Component* gate = insert<NoiseGate>();
    ParameterBase* threshold = parameter(gate, "Threshold");
    set(gate, "Learn", 1.0f);
    bool learning = false;
    parameter(gate, "Learn")->getValue(learning);
    EXPECT_TRUE(learning);
    // Bursts of 0.1 on both channels (power 0.02): the threshold ends at 0.04.
    run(bursts({0.001f, 0.01f, 0.1f, 0.05f}, 128 * 180));
    parameter(gate, "Learn")->getValue(learning);
    EXPECT_FALSE(learning);
    // The panel's poll takes the learned value over once and sends it back.
    threshold->updateInternalValue();
    const float learned = 1.0f + std::log10(0.04f) / 6.0f;
    EXPECT_NEAR(value(gate, "Threshold"), learned, 1e-5f);
    EXPECT_FALSE(live<NoiseGateAudioData>(gate)->m_aKernel.isThresholdChanged());
    run(std::vector<float>(128, 0.0f));
    EXPECT_NEAR(live<NoiseGateAudioData>(gate)->m_aKernel.getThresholdPower(), 0.04f, 1e-5f);
    // The gate lamp shows the gate closing after the learning.
    EXPECT_GT(value(gate, "Gate"), 0.9f);
}

TEST_F(VolReadouts, NoiseGateLearnedThresholdAboveTheRangeIsLimitedToOne)
{
    Component* gate = insert<NoiseGate>();
    set(gate, "Learn", 1.0f);
    run(bursts({0.6f}, 128 * 180)); // power 0.72 at the crossing: 1.44 learned
    parameter(gate, "Threshold")->updateInternalValue();
    EXPECT_EQ(value(gate, "Threshold"), 1.0f);
    run(std::vector<float>(128, 0.0f));
    EXPECT_EQ(live<NoiseGateAudioData>(gate)->m_aKernel.getThresholdPower(), 1.0f);
}

TEST_F(VolReadouts, NoiseReductionKnobFollowsTheRisingThreshold)
{
    Component* nr = insert<NoiseReduction>();
    ParameterBase* threshold = parameter(nr, "Threshold");
    set(nr, "Learn", 1.0f);
    std::vector<float> polled;
    for (float peak : {0.001f, 0.004f, 0.02f, 0.005f}) {
        std::vector<float> s(128 * 40, 0.0f);
        s[1000] = peak;
        run(s);
        threshold->updateInternalValue(); // the panel's poll
        polled.push_back(value(nr, "Threshold"));
        // Moving the knob while the kernel learns changes nothing.
        set(nr, "Threshold", 0.95f);
    }
    EXPECT_NEAR(polled[0], (20.0f * std::log10(0.004f) + 80.0f) / 90.0f, 1e-4f);
    EXPECT_GT(polled[1], polled[0]);
    EXPECT_GT(polled[2], polled[1]);
    EXPECT_EQ(polled[3], polled[2]);
    run(std::vector<float>(128 * 30, 0.0f));
    bool learning = true;
    parameter(nr, "Learn")->getValue(learning);
    EXPECT_FALSE(learning);
    threshold->updateInternalValue();
    EXPECT_EQ(value(nr, "Threshold"), polled[2]);
}

TEST_F(VolReadouts, NoiseReductionLearningOnSilenceLeavesShownStoredAndInForceAlike)
{
    Component* nr = insert<NoiseReduction>();
    set(nr, "Learn", 1.0f);
    run(std::vector<float>(128 * 180, 0.0f));
    ParameterBase* threshold = parameter(nr, "Threshold");
    threshold->updateInternalValue();
    EXPECT_EQ(value(nr, "Threshold"), 0.0f);
    // In force: -80 dB, the level that a value of 0 sets.
    const auto& core = live<NoiseReductionAudioData>(nr)->m_aKernel.getCore();
    EXPECT_EQ(core.thresholdFactor, ExpTable::getGainFromDB(80.0f));
    // Stored: the same 0, read back unchanged.
    Component* copy = insert<NoiseReduction>();
    loadFromBytes(saveToBytes([nr](QZ::GP::Stream& s) { nr->save(s); }),
                  [copy](QZ::GP::Stream& s) { copy->load(s); });
    EXPECT_EQ(value(copy, "Threshold"), 0.0f);
}

TEST_F(VolReadouts, NoiseReductionGateReadsHowFarItIsClosed)
{
    Component* nr = insert<NoiseReduction>();
    run(std::vector<float>(4096, 0.0f));
    EXPECT_EQ(value(nr, "Gate"), 1.0f);
    std::vector<float> tone(8192);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(0.4 * static_cast<double>(i)));
    run(tone);
    EXPECT_NEAR(value(nr, "Gate"), 0.0f, 1e-3f);
}

// The threshold parameter's chunk, written field by field: the base block
// (remote range), then the value block with the F32, an empty block for the
// adaptor and the converter's block holding its own block with version 2.
std::vector<uint8_t> thresholdChunk(float stored, bool withConverterBlock)
{
    using QZ::VANE::DB::ChunkBlockWrite;
    return saveToBytes([&](QZ::GP::Stream& s) {
        ChunkBlockWrite base(&s, 1);
        base << 0.0f << 1.0f;
        base.endBlockWrite();
        ChunkBlockWrite block(&s, 1);
        block << stored;
        {
            ChunkBlockWrite adaptor(&s, 1);
            adaptor.endBlockWrite();
        }
        {
            ChunkBlockWrite converter(&s, 1);
            if (withConverterBlock) {
                ChunkBlockWrite version(&s, 1);
                version << int32_t{2};
                version.endBlockWrite();
            }
            converter.endBlockWrite();
        }
        block.endBlockWrite();
    });
}

TEST_F(VolReadouts, NoiseReductionThresholdIsStoredWithItsConverterVersion)
{
    Component* nr = insert<NoiseReduction>();
    ParameterBase* threshold = parameter(nr, "Threshold");
    set(nr, "Threshold", 0.3f);
    EXPECT_EQ(saveToBytes([threshold](QZ::GP::Stream& s) { threshold->save(s); }), thresholdChunk(0.3f, true));
}

TEST_F(VolReadouts, NoiseReductionConvertsEveryOlderThreshold)
{
    Component* nr = insert<NoiseReduction>();
    ParameterBase* threshold = parameter(nr, "Threshold");
    const auto load = [threshold](const std::vector<uint8_t>& chunk) {
        loadFromBytes(chunk, [threshold](QZ::GP::Stream& s) { threshold->load(s); });
    };
    // An older preset's 0.5 (-25 dB on its scale) is the same level here.
    load(thresholdChunk(0.5f, false));
    EXPECT_NEAR(value(nr, "Threshold"), 0.6111f, 1e-4f);
    std::string text;
    threshold->getValueToText()(value(nr, "Threshold"), text, nr);
    EXPECT_EQ(text, "-25.0dB");
    // Saved again it carries version 2 and reloads unchanged.
    const std::vector<uint8_t> resaved = saveToBytes([threshold](QZ::GP::Stream& s) { threshold->save(s); });
    EXPECT_EQ(resaved, thresholdChunk(value(nr, "Threshold"), true));
    set(nr, "Threshold", 0.2f);
    load(resaved);
    EXPECT_NEAR(value(nr, "Threshold"), 0.6111f, 1e-4f);
    // An older preset after a newer one is converted again.
    load(thresholdChunk(0.5f, false));
    EXPECT_NEAR(value(nr, "Threshold"), 0.6111f, 1e-4f);
    // A converter block that is not a chunk block is refused.
    std::vector<uint8_t> broken = thresholdChunk(0.5f, true);
    broken[broken.size() - 5] ^= 0x40;
    EXPECT_THROW(load(broken), QZ::VANE::DB::ChunkBlockError);
}

TEST_F(VolReadouts, LearnAndGateAreNeverStoredAndPresetsNeverStartLearning)
{
    for (Component* c : {static_cast<Component*>(insert<NoiseGate>()), static_cast<Component*>(insert<NoiseReduction>())}) {
        const std::vector<uint8_t> idle = saveToBytes([c](QZ::GP::Stream& s) { c->save(s); });
        set(c, "Learn", 1.0f);
        EXPECT_EQ(saveToBytes([c](QZ::GP::Stream& s) { c->save(s); }), idle);
        Component* copy = c->getComponentsTableID() == NoiseGate::kTableID ? static_cast<Component*>(insert<NoiseGate>())
                                                                           : static_cast<Component*>(insert<NoiseReduction>());
        loadFromBytes(idle, [copy](QZ::GP::Stream& s) { copy->load(s); });
        bool learning = true;
        parameter(copy, "Learn")->getValue(learning);
        EXPECT_FALSE(learning);
    }
}

TEST_F(VolReadouts, CompressorMetersReadTheKernelsGain)
{
    Component* stomp = insert<CompPedal>();
    Component* tube = insert<TubeCompressor>();
    set(stomp, "Sustain", 1.0f);
    std::vector<float> loud(44100);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = 0.5f * static_cast<float>(std::sin(0.03 * static_cast<double>(i)));
    run(loud);
    const auto* stompData = live<CompPedalAudioData>(stomp);
    EXPECT_EQ(stompData->getGainLevel(), 1.0f - stompData->m_aKernel.getGainState());
    EXPECT_LT(stompData->getGainLevel(), 0.9f);
    const auto* tubeData = live<TubeCompressorAudioData>(tube);
    EXPECT_LT(tubeData->m_aKernel.getGainReduction(), -1.0f);
    EXPECT_FLOAT_EQ(value(tube, "Meter"), ExpTable::getGainFromDB(tubeData->m_aKernel.getGainReduction()));
    set(tube, "Meter", 0.0f); // writing the meter changes nothing
    EXPECT_FLOAT_EQ(value(tube, "Meter"), tubeData->getGainLevel());
    run(std::vector<float>(44100 * 2, 0.0f));
    EXPECT_GT(value(tube, "Meter"), 0.99f);
}

} // namespace

}  // namespace DynamicsReadouts_test
