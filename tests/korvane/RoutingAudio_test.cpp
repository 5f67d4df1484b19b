// Signals through the parallel paths in the compiled rack: the input
// routing of B and Mix, the Split Mix law with its ramp, dual mono, the
// crossover's bands and frequency, and parts without master.
#include "RoutingRack.h"

#include "dsp/src/CrossOverFilter_DSP.h"
#include "src/components/CrossOver/CrossOverAAudioData_COMP.h"
#include "src/components/SplitBase/SplitConv_COMP.h"

#include <cmath>
#include <string>

namespace RoutingAudio_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// Adds a test signal and access to the crossover's filter to the shared rack. Each test gets a new
// fixture, so parameters and filter memory do not pass between tests.
class RoutingAudio : public RoutingRack {
protected:
    // A sine mixture that covers both bands of any crossover frequency.
    static std::vector<float> routingTestSignal(int frames, float scale)
    {
        // At 44.1 kHz the three sines lie near 100 Hz, 5 kHz and 16 kHz. Their amplitudes add up
        // to 0.9, so the signal stays below scale in size.
        std::vector<float> x(frames);
        for (int i = 0; i < frames; ++i)
            x[i] = scale * (0.5f * std::sin(0.0142f * i) + 0.3f * std::sin(0.71f * i) + 0.1f * std::sin(2.3f * i));
        return x;
    }
    // The A part's filter in its live data.
    static QZ::DSP::CrossOverFilter& filterOf(CrossOverA* a)
    {
        // The cast holds for a CrossOverA and nothing else. A compile lays the live data out anew,
        // so fetch the reference again after a rack edit instead of keeping it.
        return static_cast<COMP::CrossOverAAudioData*>(a->getAudioDataPointer())->m_aFilter;
    }
};

TEST_F(RoutingAudio, EmptyPathsAtTheDefaultsGiveTheInput)
{
    struct Case {
        const char* what;
        unsigned long id;
    };
    for (const Case& c : {Case{"split", SplitA::kTableID}, Case{"crossover", CrossOverA::kTableID}}) {
        SCOPED_TRACE(c.what);
        rack().clearRack();
        auto* a = static_cast<SplitBaseA*>(create(c.id));
        rack().insertComponent(a, nullptr, true, false, true);
        run(std::vector<float>(512), std::vector<float>(512)); // past the compile's fade-in
        const std::vector<float> left = routingTestSignal(2048, 1.0f);
        const std::vector<float> right = routingTestSignal(2048, -0.5f);
        const StereoOut out = run(left, right);
        // The split adds two equal copies at half level, the crossover its low and high bands;
        // both sums must give the input back sample by sample.
        for (int i = 0; i < 2048; ++i) {
            ASSERT_NEAR(out.left[i], left[i], 1e-5f) << i;
            ASSERT_NEAR(out.right[i], right[i], 1e-5f) << i;
        }
    }
}

TEST_F(RoutingAudio, BAndMixTakeTheirInputsFromThePaths)
{
    auto* a = addSplit<SplitA>();
    // The rack's order is A, path A, B, path B, Mix, so a stage inserted before B lies on path A
    // and one inserted before Mix on path B.
    GainStageComponent* pathA = m_db.addGainStage(a->getSplitBaseB());
    GainStageComponent* pathB = m_db.addGainStage(a->getSplitBaseMix());
    Component* mix = a->getSplitBaseMix();
    set(pathA, "Gain", 0.5f);
    set(pathB, "Gain", 2.0f);
    auto [left, right] = settle(0.5f, -0.25f);
    // At the centre each path counts half: the left side is (0.25 + 1.0) / 2 = 0.625. If B passed
    // on path A's output instead of A's input, path B would give 0.5 instead of 1.0.
    EXPECT_NEAR(left, (0.5f * 0.5f + 2.0f * 0.5f) / 2.0f, 1e-6f);
    EXPECT_NEAR(right, (0.5f * -0.25f + 2.0f * -0.25f) / 2.0f, 1e-6f);
    // Path A alone, path B alone.
    set(mix, "Crossfade", 0.0f);
    std::tie(left, right) = settle(0.5f, -0.25f);
    EXPECT_NEAR(left, 0.25f, 1e-6f);
    EXPECT_NEAR(right, -0.125f, 1e-6f);
    set(mix, "Crossfade", 1.0f);
    std::tie(left, right) = settle(0.5f, -0.25f);
    EXPECT_NEAR(left, 1.0f, 1e-6f);
    EXPECT_NEAR(right, -0.5f, 1e-6f);
}

TEST_F(RoutingAudio, TheSplitMixLaw)
{
    auto* a = addSplit<SplitA>();
    Component* mix = a->getSplitBaseMix();
    const float l = 0.5f;
    const float r = -0.25f;
    struct Case {
        const char* what;
        float crossfade, panA, panB;
        bool invert, dualMono;
        float left, right;
    };
    // The rows fit a left share of path A of 2 x (1 - crossfade) x (1 - pan A): 2 x 1 x 0.5 = 1 in
    // the centre and 2 x 1 x 1 = 2 hard left. In dual mono path A carries the left input to both
    // sides and path B the right one, so the default crossfade gives (0.5 - 0.25) / 2 = 0.125.
    const Case cases[] = {
        {"defaults", 0.5f, 0.5f, 0.5f, false, false, l, r},
        {"path A at unity", 0.0f, 0.5f, 0.5f, false, false, l, r},
        {"path A to the left", 0.0f, 0.0f, 0.5f, false, false, 2.0f * l, 0.0f},
        {"path B to the right", 1.0f, 0.5f, 1.0f, false, false, 0.0f, 2.0f * r},
        {"path B inverted", 0.5f, 0.5f, 0.5f, true, false, 0.0f, 0.0f},
        {"dual mono", 0.5f, 0.5f, 0.5f, false, true, (l + r) / 2.0f, (l + r) / 2.0f},
        {"dual mono, path A only", 0.0f, 0.5f, 0.5f, false, true, l, l},
        {"dual mono, path B only", 1.0f, 0.5f, 0.5f, false, true, r, r},
    };
    // All five parameters are set in each round, because the same Mix keeps the values of the row
    // before.
    for (const Case& c : cases) {
        set(mix, "Crossfade", c.crossfade);
        set(mix, "Pan A", c.panA);
        set(mix, "Pan B", c.panB);
        set(mix, "Invert Phase", c.invert);
        set(mix, "Dual Mono", c.dualMono);
        const auto [left, right] = settle(l, r);
        EXPECT_NEAR(left, c.left, 1e-6f) << c.what;
        EXPECT_NEAR(right, c.right, 1e-6f) << c.what;
    }
}

TEST_F(RoutingAudio, AMixChangeGlidesOverTwentyMilliseconds)
{
    auto* a = addSplit<SplitA>();
    settle(1.0f, 1.0f);
    set(a->getSplitBaseMix(), "Invert Phase", true); // 1 -> 0 over 7 periods at 44.1 kHz
    // 20 ms are 882 frames at 44.1 kHz, which round up to 7 periods of 128, or 896 frames. The
    // 1024 frames thus hold the glide and one period of silence after it.
    const StereoOut out = run(std::vector<float>(1024, 1.0f), std::vector<float>(1024, 1.0f));
    // One period of 128 frames per host block: the glide falls step by step
    // and lands on silence after seven periods.
    EXPECT_NEAR(out.left[0], 1.0f - 1.0f / (7 * 128), 1e-4f);
    EXPECT_NEAR(out.left[3 * 128 + 63], 1.0f - (3 * 128 + 64) / (7.0f * 128), 1e-4f);
    // The fall must be strict from frame to frame, so a gain that moved once per period and then
    // held its level would fail here.
    for (int i = 1; i < 7 * 128; ++i)
        ASSERT_LT(out.left[i], out.left[i - 1]) << i;
    EXPECT_NEAR(out.left[7 * 128 - 1], 0.0f, 1e-4f);
    EXPECT_EQ(out.left[1023], 0.0f);
}

TEST_F(RoutingAudio, TheCrossoverSplitsIntoBandsAndMixesThemBack)
{
    auto* a = addSplit<CrossOverA>();
    Component* mix = a->getSplitBaseMix();
    // DC settles to all low band: path A alone doubles it, path B alone is
    // silent, and the inverted high band leaves 2 low - input = input.
    struct Case {
        const char* what;
        float crossfade;
        bool invert;
        float gain;
    };
    for (const Case& c : {Case{"low path", 0.0f, false, 2.0f}, Case{"high path", 1.0f, false, 0.0f},
                          Case{"high inverted", 0.5f, true, 1.0f}}) {
        set(mix, "Crossfade", c.crossfade);
        set(mix, "Invert High Phase", c.invert);
        // The filter has memory, so the DC figures hold once it has come to rest; the tolerance is
        // wider than for the split.
        const auto [left, right] = settle(0.5f, -0.25f, 16384);
        EXPECT_NEAR(left, c.gain * 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(right, c.gain * -0.25f, 1e-4f) << c.what;
    }
    // Inverted high band at the defaults: low - high = 2 low - input, with
    // the low band the filter gives for the same input.
    set(mix, "Crossfade", 0.5f);
    // Silence empties the filter's memory and lets the crossfade change run out, so the rack's
    // filter starts the comparison in the same state as the new reference.
    settle(0.0f, 0.0f);
    QZ::DSP::CrossOverFilter reference;
    reference.init();
    reference.setSampleRate(m_db.getSampleRate());
    // 0.5 has to match the default of the Mix's Frequency, which this test does not set.
    reference.setCoefficient(reference.coefficientFor(0.5f));
    const std::vector<float> x = routingTestSignal(1024, 1.0f);
    std::vector<float> low(1024), lowR(1024), high(1024), highR(1024);
    float* inputs[2] = {const_cast<float*>(x.data()), const_cast<float*>(x.data())};
    float* outputs[4] = {low.data(), lowR.data(), high.data(), highR.data()};
    for (int offset = 0; offset < 1024; offset += 128) {
        float* in[2] = {inputs[0] + offset, inputs[1] + offset};
        float* o[4] = {outputs[0] + offset, outputs[1] + offset, outputs[2] + offset, outputs[3] + offset};
        reference.processBuffer(in, o, 128);
    }
    const StereoOut out = run(x, x);
    // The phase is still inverted from the last row of the loop above. The bands add up to the
    // input, so high is x - low and the reference's high output is not needed.
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(out.left[i], 2.0f * low[i] - x[i], 1e-5f) << i;
}

TEST_F(RoutingAudio, TheCrossoverFrequencyFollowsMovesEditsAndRates)
{
    GainStageComponent* top = m_db.addGainStage();
    auto* a = addSplit<CrossOverA>();
    Component* mix = a->getSplitBaseMix();
    set(mix, "Frequency", 0.2f);
    const float expected = filterOf(a).coefficientFor(0.2f);
    // Equality is exact here and after the edits below: a compile has to carry the coefficient
    // over unchanged.
    EXPECT_EQ(filterOf(a).getCoefficient(), expected);
    // Each compile lays the data out again; the coefficient goes along.
    rack().moveComponent(a, top);
    EXPECT_EQ(filterOf(a).getCoefficient(), expected);
    m_db.addGainStage(a->getSplitBaseB());
    m_db.addGainStage(mix);
    EXPECT_EQ(filterOf(a).getCoefficient(), expected);
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_EQ(filterOf(a).getCoefficient(), expected);

    // The top frequency: held at the limit at 44.1 kHz, about 0.5236 at 96.
    set(mix, "Frequency", 1.0f);
    // The figures fit 2 x pi x f / rate with f = 8000 Hz: about 1.14 at 44.1 kHz, which is past
    // the limit, and 0.5236 at 96 kHz. The new rate alone must bring the new coefficient, without
    // the frequency being set again.
    EXPECT_EQ(filterOf(a).getCoefficient(), 0.99999875f);
    ASSERT_TRUE(m_db.setSampleRate(96000.0f));
    EXPECT_NEAR(filterOf(a).getCoefficient(), 0.5236f, 1e-3f);
}

TEST_F(RoutingAudio, PartsWithoutMasterReadSilence)
{
    // A B alone outputs silence, whatever enters the rack.
    Component* b = addAlone(SplitB::kTableID);
    EXPECT_EQ(settle(0.5f, -0.25f), std::make_pair(0.0f, 0.0f));
    // A Mix alone mixes what precedes it with silence for path A.
    rack().removeComponent(b, true);
    addAlone(SplitMix::kTableID);
    // Path A is silent and the crossfade is at its centre, so half of the input remains: 0.25 and
    // -0.125.
    auto [left, right] = settle(0.5f, -0.25f);
    EXPECT_NEAR(left, 0.25f, 1e-6f);
    EXPECT_NEAR(right, -0.125f, 1e-6f);
    // CrossOver parts alone: no A to write into, nothing to read from.
    rack().clearRack();
    Component* crossB = addAlone(CrossOverB::kTableID);
    Component* crossMix = addAlone(CrossOverMix::kTableID);
    set(crossMix, "Frequency", 0.7f);
    // B stands in front of Mix and gives out silence, so Mix has nothing on either path. Once B is
    // removed, the rack's input reaches Mix as path B.
    EXPECT_EQ(settle(0.5f, -0.25f), std::make_pair(0.0f, 0.0f));
    rack().removeComponent(crossB, true);
    std::tie(left, right) = settle(0.5f, -0.25f);
    EXPECT_NEAR(left, 0.5f, 1e-6f); // gain 4 x 0.5 x 0.5 on path B's input
}

TEST_F(RoutingAudio, ParametersAndTheirTexts)
{
    auto* split = addSplit<SplitA>();
    auto* cross = addSplit<CrossOverA>();
    struct Case {
        Component* mix;
        const char* name;
        const char* id;
        uint32_t flags;
        uint32_t stamp;
    };
    const uint32_t kCrossStamp = 503160924u;
    const Case cases[] = {
        {split->getSplitBaseMix(), "Pan A", "PanA", 0x144, 0},
        {split->getSplitBaseMix(), "Pan B", "PanB", 0x144, 0},
        {split->getSplitBaseMix(), "Crossfade", "XFade", 0x144, 0},
        {split->getSplitBaseMix(), "Dual Mono", "DM", 0x145, 0},
        {split->getSplitBaseMix(), "Invert Phase", "iP", 0x144, 503021652u},
        {cross->getSplitBaseMix(), "Pan A", "PanA", 0x144, kCrossStamp},
        {cross->getSplitBaseMix(), "Pan B", "PanB", 0x144, kCrossStamp},
        {cross->getSplitBaseMix(), "Crossfade", "XFade", 0x144, kCrossStamp},
        {cross->getSplitBaseMix(), "Frequency", "f", 0x144, kCrossStamp},
        {cross->getSplitBaseMix(), "Invert High Phase", "iP", 0x144, kCrossStamp},
    };
    for (const Case& c : cases) {
        COMP::ParameterBase* p = c.mix->getAudio()->findParameterByName(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(c.mix->getAudio()->findParameterByID(c.id), p) << c.name;
        EXPECT_EQ(p->getFlags(), c.flags) << c.name;
        EXPECT_EQ(p->getVersionStamp(), c.stamp) << c.name;
    }
    // The table has five rows per family, so these counts rule out a parameter it does not list.
    EXPECT_EQ(split->getSplitBaseMix()->getAudio()->getParameterCollection().size(), 5u);
    EXPECT_EQ(cross->getSplitBaseMix()->getAudio()->getParameterCollection().size(), 5u);
    EXPECT_TRUE(split->getAudio()->getParameterCollection().empty());
    EXPECT_TRUE(split->getSplitBaseB()->getAudio()->getParameterCollection().empty());

    std::string text;
    // The text gives path A's share first: at 0.25 of the way to B, 75 are left for A.
    COMP::xfade(0.25f, text, nullptr);
    EXPECT_EQ(text, "75:25");
    COMP::xfade(0.5f, text, nullptr);
    EXPECT_EQ(text, "50:50");
    // The scale is logarithmic, 80 x 100^v, so the middle is 80 x 10 = 800. The number is padded
    // to four places, which gives the texts equal length.
    for (auto [v, expected] : {std::pair{0.0f, "  80 Hz"}, std::pair{0.5f, " 800 Hz"}, std::pair{1.0f, "8000 Hz"}}) {
        COMP::xfade_freq(v, text, nullptr);
        EXPECT_EQ(text, expected) << v;
    }
}

TEST_F(RoutingAudio, TheProductRegistryKnowsBothFamilies)
{
    DB::Database product;
    product.init();
    struct Case {
        unsigned long id;
        const char* name;
    };
    // The IDs are written out instead of taken from kTableID. Stored connections name components
    // by them, so a changed ID has to show here.
    for (const Case& c : {Case{7000, "Split A"}, Case{8000, "Split B"}, Case{9000, "Split Mix"},
                          Case{50000, "CrossOver A"}, Case{51000, "CrossOver B"}, Case{52000, "CrossOver Mix"}}) {
        Component* created = product.getComponentsDatabase()->createComponent(static_cast<int>(c.id));
        ASSERT_NE(created, nullptr) << c.name;
        EXPECT_EQ(created->getComponentsTableID(), c.id);
        EXPECT_STREQ(product.getComponentsDatabase()->getComponentName(c.id), c.name);
        // The component was not put into a rack, so it is given back by hand, before deInit.
        product.getComponentsDatabase()->deleteComponent(created, false, false);
    }
    product.deInit();
}

} // namespace

}  // namespace RoutingAudio_test
