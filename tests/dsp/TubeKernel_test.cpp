// The frame every tube kernel shares, shown on the Zeruz kernel (and on all
// five where a rule holds for each).
#include "dsp/src/VaneAC30_DSP.h"
#include "dsp/src/VaneBassman_DSP.h"
#include "dsp/src/VaneFender_DSP.h"
#include "dsp/src/VaneJCM_DSP.h"
#include "dsp/src/VaneRectifier_DSP.h"
#include "dsp/src/VaneSVT_DSP.h"
#include "dsp/src/VaneVevozIdu_DSP.h"
#include "dsp/src/VaneZeruz_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <xmmintrin.h>
#include <type_traits>
#include <memory>

namespace TubeKernel_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

std::unique_ptr<VaneZeruz> preparedZeruz(float rate = 44100.0f)
{
    auto kernel = std::make_unique<VaneZeruz>();
    prepareKernel(*kernel, rate);
    return kernel;
}

} // namespace

TEST(TubeKernelFrame, InterpolationRowsAndDecimationTaps)
{
    const float rows[4][4] = {{-0.0234375f, 0.2265625f, 0.8671875f, -0.0703125f},
                              {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
                              {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f},
                              {0.0f, 1.0f, 0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        const float t = 0.25f * static_cast<float>(k + 1);
        for (int tap = -2; tap <= 1; ++tap)
            EXPECT_EQ(VaneZeruz::Hermite(tap, t), rows[k][tap + 2]) << "t " << t << " tap " << tap;
    }
    float sum = 0.0f;
    for (int j = 0; j < 16; ++j)
        sum += 0.25f * VaneZeruz::Hermite((j + 1) / 4 - 2, static_cast<float>((j + 1) % 4) / 4.0f);
    EXPECT_EQ(sum, 1.0f);
    EXPECT_EQ(VaneZeruz::Hermite(2, 0.5f), 0.0f);
}

// The register starts at 1 and shifts in bit 31 xor bit 6 at every sub-step;
// resume keeps it.
TEST(TubeKernelFrame, NoiseRegisterRunsFromSeedOne)
{
    auto kernel = preparedZeruz();
    EXPECT_EQ(kernel->noiseRegister(), 1u);
    runKernel(*kernel, silence(1)); // four sub-steps: 2, 4, 8, 16
    EXPECT_EQ(kernel->noiseRegister(), 16u);
    runKernel(*kernel, silence(1)); // 32, 64, then bit 6 feeds back: 129, 258
    EXPECT_EQ(kernel->noiseRegister(), 258u);
    kernel->resume();
    kernel->onControlRate();
    EXPECT_EQ(kernel->noiseRegister(), 258u);
}

// A frame's four values are the ones four single shifts give, in the
// inputs' order (lane 3 first), over a long run of the register.
TEST(TubeKernelFrame, NoiseFrameMatchesFourSingleSteps)
{
    TubeNoise noise;
    noise.reset();
    uint32_t reference = 1;
    for (int frame = 0; frame < 100000; ++frame) {
        alignas(16) float values[4];
        noise.nextFrame().store(values);
        for (int step = 0; step < 4; ++step) {
            reference = (reference << 1) | (((reference >> 31) ^ (reference >> 6)) & 1u);
            const float expected = (reference & 2u) != 0 ? 1.0f : -1.0f;
            ASSERT_EQ(values[3 - step], expected) << "frame " << frame << " step " << step;
        }
        ASSERT_EQ(noise.registerValue(), reference) << "frame " << frame;
    }
}

// A frame's four mains parabolas are those of four single steps, bit for bit,
// with the phase where the steps leave it: over many wraps, for both mains
// frequencies at the lowest and highest rates, and from phases just below a
// wrap.
TEST(TubeKernelFrame, MainsFrameMatchesFourSingleSteps)
{
    struct Case {
        float fIncrement;
        float fPhase;
    };
    const Case cases[] = {
        {2.0f * 50.0f / (4.0f * 44100.0f), 0.0f},
        {2.0f * 60.0f / (4.0f * 44100.0f), 0.0f},
        {2.0f * 60.0f / (4.0f * 192000.0f), -0.25f},
        {2.0f * 50.0f / (4.0f * 22050.0f), 0.9995f},
        {0.3f, 0.95f}, // a wrap in every few frames, at any of the four steps
        {0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        TubeSupply frame;
        frame.fBPlus = 1.37f;
        frame.setHumIncrement(c.fIncrement);
        frame.fHumPhase = c.fPhase;
        TubeSupply steps = frame;
        for (int i = 0; i < 40000; ++i) {
            alignas(16) float values[4];
            frame.nextFrameMains().store(values);
            for (int step = 0; step < 4; ++step) {
                const float expected = steps.nextMains();
                ASSERT_EQ(std::memcmp(&values[3 - step], &expected, sizeof(float)), 0)
                    << "increment " << c.fIncrement << " frame " << i << " step " << step;
            }
            ASSERT_EQ(std::memcmp(&frame.fHumPhase, &steps.fHumPhase, sizeof(float)), 0)
                << "increment " << c.fIncrement << " frame " << i;
        }
    }
}

// The Zedo 800 reads its block's lanes 0 and 1 with the two-lane line read:
// each lane gives readLine's bits at its own position and curve, in the
// table, at both ends, beyond them and for a NaN (entry 0), whatever lanes
// 2 and 3 hold.
TEST(TubeKernelFrame, TwoLaneLineReadGivesTheBitsOfSingleReads)
{
    const float* lines[2] = {tubeLines(9), tubeLines(24)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float positions[] = {-inf, -1e30f, -40.0f, -1.0f, -0.99999994f, -0.5f, -0.0f, 0.0f, 0.25f, 1.0f,
                               127.5f, 253.99998f, 254.0f, 254.5f, 255.0f, 255.5f, 255.99998f, 256.0f,
                               300.0f, 2147483648.0f, 1e30f, inf, nan};
    for (float u0 : positions) {
        for (float u1 : positions) {
            const Vec4 read = CurveLookup::readLinesTwoLanes(lines, Vec4(u0, u1, nan, 1e30f));
            const float expected[2] = {CurveLookup::readLine(lines[0], u0), CurveLookup::readLine(lines[1], u1)};
            for (int l = 0; l < 2; ++l) {
                uint32_t got = 0;
                uint32_t want = 0;
                const float value = read.lane(l);
                std::memcpy(&got, &value, sizeof got);
                std::memcpy(&want, &expected[l], sizeof want);
                EXPECT_EQ(got, want) << "lane " << l << " at " << u0 << ", " << u1;
            }
        }
    }
}

TEST(TubeKernelFrame, RampLengthFollowsTheRateAndLastsAtLeastOneTick)
{
    const struct {
        float rate;
        int period;
        int ticks;
    } cases[] = {{44100.0f, 128, 7}, {48000.0f, 128, 8}, {96000.0f, 128, 15}, {8000.0f, 4096, 1}};
    for (const auto& c : cases) {
        auto kernel = std::make_unique<VaneZeruz>();
        startDSPOnce();
        kernel->init();
        kernel->m_fSampleRate = c.rate;
        kernel->m_iControlPeriod = c.period;
        kernel->updateRateDependantValues();
        kernel->onControlRate();
        EXPECT_EQ(kernel->ramp().clock().length(), c.ticks) << c.rate;
        EXPECT_FLOAT_EQ(kernel->ramp().clock().factor(), 1.0f / (4.0f * c.period * c.ticks)) << c.rate;
    }
}

// A knob change ramps over exactly the ramp length (7 control periods at
// 44.1 kHz); a change too small to hear (an increment below about 3.2e-8 per
// step) lands at once.
TEST(TubeKernelFrame, ChangesRampOverTheLengthOrSnapWhenTiny)
{
    auto kernel = preparedZeruz();
    runKernel(*kernel, silence(128 * 8)); // the fade-in of the resume is over
    const float from = kernel->ramp().current(0).lane(0);
    kernel->setParamPresence(1.0f);
    runKernel(*kernel, silence(128 * 6));
    EXPECT_NEAR(kernel->ramp().current(0).lane(0), from / 7.0f, 1e-7f);
    runKernel(*kernel, silence(128));
    kernel->onControlRate();
    EXPECT_EQ(kernel->ramp().current(0).lane(0), 0.0f);
    EXPECT_EQ(kernel->ramp().current(1).lane(0), 0.00389367f);

    kernel->setParamPresence(1.0f - 1e-6f); // moves the target by about 4e-9
    kernel->onControlRate();
    EXPECT_EQ(kernel->ramp().current(0).lane(0), kernel->ramp().target(0));
    EXPECT_EQ(kernel->ramp().step(0).lane(0), 0.0f);
    EXPECT_GT(kernel->ramp().target(0), 0.0f);
}

TEST(TubeKernelFrame, DirectBoxAndNoRowGiveTheSameFlatLoad)
{
    const std::vector<float> input = sine(220.0f, 0.2f, 44100.0f, 4410);
    auto noRow = preparedZeruz();
    auto directBox = preparedZeruz();
    directBox->setCabinetImpedance(tSpeakerRow::c_iDirectBox, kResonantSpeakerRow);
    EXPECT_EQ(runKernel(*noRow, input), runKernel(*directBox, input));
    const SpeakerLoad& load = directBox->speakerLoad();
    EXPECT_EQ((load.vB1 * load.vB1 + load.vA1 * load.vA1 + load.vB2 * load.vB2 + load.vA2 * load.vA2).sum(), 0.0f);
    EXPECT_EQ(load.vGain.lane(2), 1.0f);
    EXPECT_EQ(load.vGain.lane(0) + load.vGain.lane(1), 0.0f);
}

// With a cabinet's row the output rises at the row's resonance relative to
// the flat load, and less so far above it.
TEST(TubeKernelFrame, SpeakerRowRaisesItsResonance)
{
    auto level = [](const float* row, float frequency) {
        auto kernel = preparedZeruz();
        kernel->setCabinetImpedance(row != nullptr ? 3 : 0, row);
        const auto out = runKernel(*kernel, sine(frequency, 0.003f, 44100.0f, 13230));
        return toneAmplitude(out, frequency, 44100.0, 4410);
    };
    const double atResonance = level(kResonantSpeakerRow, kResonanceHz) / level(nullptr, kResonanceHz);
    const double above = level(kResonantSpeakerRow, 2000.0f) / level(nullptr, 2000.0f);
    EXPECT_GT(atResonance, 1.5 * above);
    EXPECT_GT(atResonance, 1.5);
}

TEST(TubeKernelFrame, BrokenInputIsReadAsSilence)
{
    std::vector<float> clean = sine(440.0f, 0.2f, 44100.0f, 2048);
    std::vector<float> broken = clean;
    for (size_t i = 100; i < clean.size(); i += 97) {
        clean[i] = 0.0f;
        broken[i] = (i % 2) != 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    }
    auto a = preparedZeruz();
    auto b = preparedZeruz();
    EXPECT_EQ(runKernel(*a, clean), runKernel(*b, broken));
}

// The supplies' reciprocals scale the grids on the kernels' feedback loops,
// where a difference in the last place grows into an audible one at high
// gain. They are correctly rounded, so every processor gives the same bits
// (its reciprocal estimate differs between makers), in the audio thread's
// rounding toward minus infinity and in the nearest rounding of other
// threads alike.
TEST(TubeKernelFrame, SupplyReciprocalsAreCorrectlyRounded)
{
    const unsigned saved = _mm_getcsr();
    for (const unsigned rounding : {0x0000u, 0x2000u}) {
        _mm_setcsr((saved & ~0x6000u) | rounding);
        int wrong = 0;
        for (float v = 1e-3f; v < 1e4f; v *= 1.0001f) {
            for (const float x : {v, -v}) {
                const float r = exactReciprocal(Vec4(x)).first();
                const float want = static_cast<float>(1.0 / static_cast<double>(x));
                wrong += r != want ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "rounding bits " << rounding;
    }
    _mm_setcsr(saved);
}

namespace {

template <class K>
class TubeKernelHandOver : public ::testing::Test {};

using AllKernels = ::testing::Types<VaneZeruz, VaneAC30, VaneBassman, VaneJCM, VaneRectifier, VaneFender>;
TYPED_TEST_SUITE(TubeKernelHandOver, AllKernels);

// Every knob of each kernel, in registration order.
template <class K>
std::vector<std::function<void(K&)>> allSettings();

template <>
std::vector<std::function<void(VaneZeruz&)>> allSettings<VaneZeruz>()
{
    return {[](VaneZeruz& k) { k.setParamVolume1(0.7f); }, [](VaneZeruz& k) { k.setParamVolume2(0.3f); },
            [](VaneZeruz& k) { k.setParamBass(0.9f); },    [](VaneZeruz& k) { k.setParamMid(0.2f); },
            [](VaneZeruz& k) { k.setParamTreble(0.6f); },  [](VaneZeruz& k) { k.setParamPresence(0.8f); },
            [](VaneZeruz& k) { k.setParamHz(true); },      [](VaneZeruz& k) { k.setParamVariac(0.6f); },
            [](VaneZeruz& k) { k.setParamSag(0.1f); },     [](VaneZeruz& k) { k.setParamResponse(0.7f); },
            [](VaneZeruz& k) { k.setParamBias(0.4f); }};
}

template <>
std::vector<std::function<void(VaneAC30&)>> allSettings<VaneAC30>()
{
    return {[](VaneAC30& k) { k.setParamNormalVolume(0.4f); }, [](VaneAC30& k) { k.setParamBrilliantVolume(0.7f); },
            [](VaneAC30& k) { k.setParamTreble(0.9f); },       [](VaneAC30& k) { k.setParamBass(0.2f); },
            [](VaneAC30& k) { k.setParamToneCut(0.3f); },      [](VaneAC30& k) { k.setParamTremoloSpeed(0.8f); },
            [](VaneAC30& k) { k.setParamTremoloDepth(0.5f); }, [](VaneAC30& k) { k.setParamHz(true); },
            [](VaneAC30& k) { k.setParamVariac(0.4f); },       [](VaneAC30& k) { k.setParamSag(0.8f); },
            [](VaneAC30& k) { k.setParamResponse(0.3f); },     [](VaneAC30& k) { k.setParamBias(0.6f); }};
}

template <>
std::vector<std::function<void(VaneBassman&)>> allSettings<VaneBassman>()
{
    return {[](VaneBassman& k) { k.setParamVolBright(0.3f); }, [](VaneBassman& k) { k.setParamVolNormal(0.8f); },
            [](VaneBassman& k) { k.setParamBass(0.1f); },      [](VaneBassman& k) { k.setParamMid(0.9f); },
            [](VaneBassman& k) { k.setParamTreble(0.4f); },    [](VaneBassman& k) { k.setParamPresence(0.2f); },
            [](VaneBassman& k) { k.setParamHz(true); },        [](VaneBassman& k) { k.setParamVariac(0.55f); },
            [](VaneBassman& k) { k.setParamSag(0.7f); },       [](VaneBassman& k) { k.setParamResponse(0.2f); },
            [](VaneBassman& k) { k.setParamBias(0.3f); }};
}

template <>
std::vector<std::function<void(VaneJCM&)>> allSettings<VaneJCM>()
{
    return {[](VaneJCM& k) { k.setParamPreVolume(0.8f); }, [](VaneJCM& k) { k.setParamMaster(0.3f); },
            [](VaneJCM& k) { k.setParamBass(0.7f); },      [](VaneJCM& k) { k.setParamMid(0.2f); },
            [](VaneJCM& k) { k.setParamTreble(0.9f); },    [](VaneJCM& k) { k.setParamPresence(0.6f); },
            [](VaneJCM& k) { k.setParamHz(true); },        [](VaneJCM& k) { k.setParamVariac(0.45f); },
            [](VaneJCM& k) { k.setParamSag(0.3f); },       [](VaneJCM& k) { k.setParamResponse(0.8f); },
            [](VaneJCM& k) { k.setParamBias(0.7f); },      [](VaneJCM& k) { k.setParamHiGain(true); }};
}

template <>
std::vector<std::function<void(VaneRectifier&)>> allSettings<VaneRectifier>()
{
    return {[](VaneRectifier& k) { k.setParamMaster(0.6f); },   [](VaneRectifier& k) { k.setParamGain(0.8f); },
            [](VaneRectifier& k) { k.setParamBass(0.3f); },     [](VaneRectifier& k) { k.setParamMid(0.7f); },
            [](VaneRectifier& k) { k.setParamTreble(0.2f); },   [](VaneRectifier& k) { k.setParamPresence(0.9f); },
            [](VaneRectifier& k) { k.setParamVariac(0.6f); },   [](VaneRectifier& k) { k.setParamSag(0.4f); },
            [](VaneRectifier& k) { k.setParamResponse(0.6f); }, [](VaneRectifier& k) { k.setParamMode(3); },
            [](VaneRectifier& k) { k.setParamBias(0.2f); },     [](VaneRectifier& k) { k.setParamHz(false); }};
}

template <>
std::vector<std::function<void(VaneFender&)>> allSettings<VaneFender>()
{
    return {[](VaneFender& k) { k.setParamVolume(0.7f); },      [](VaneFender& k) { k.setParamBright(true); },
            [](VaneFender& k) { k.setParamBass(0.3f); },        [](VaneFender& k) { k.setParamMid(0.8f); },
            [](VaneFender& k) { k.setParamTreble(0.2f); },      [](VaneFender& k) { k.setParamVariac(0.6f); },
            [](VaneFender& k) { k.setParamSag(0.3f); },         [](VaneFender& k) { k.setParamResponse(0.7f); },
            [](VaneFender& k) { k.setParamBias(0.4f); },        [](VaneFender& k) { k.setParamHz(false); },
            [](VaneFender& k) { k.setParamReverbLevel(0.6f); }, [](VaneFender& k) { k.setParamReverbOn(true); },
            [](VaneFender& k) { k.setParamReverbTime(0.3f); },  [](VaneFender& k) { k.setParamReverbSize(0.8f); },
            [](VaneFender& k) { k.setParamVibIntens(0.7f); },   [](VaneFender& k) { k.setParamVibSpeed(0.2f); },
            [](VaneFender& k) { k.setParamVibratoOn(true); }};
}

} // namespace

// Settings, a speaker row and a resume arriving in any order between two
// control ticks end in the same state: the outputs agree bit for bit.
TYPED_TEST(TubeKernelHandOver, OrderOfSettingsNeverChangesTheEndState)
{
    auto settings = allSettings<TypeParam>();
    auto forward = std::make_unique<TypeParam>();
    auto backward = std::make_unique<TypeParam>();
    prepareKernel(*forward, 48000.0f);
    prepareKernel(*backward, 48000.0f);
    for (auto& set : settings)
        set(*forward);
    forward->setCabinetImpedance(7, kResonantSpeakerRow);
    forward->resume();
    backward->resume();
    backward->setCabinetImpedance(7, kResonantSpeakerRow);
    for (auto it = settings.rbegin(); it != settings.rend(); ++it)
        (*it)(*backward);
    const std::vector<float> input = sine(330.0f, 0.3f, 48000.0f, 2400);
    EXPECT_EQ(runKernel(*forward, input), runKernel(*backward, input));
}

// The rate change is staged: the kernel runs at the new rate from the next
// tick, with every corner recomputed there.
TYPED_TEST(TubeKernelHandOver, RateChangeTakesEffectAtTheNextTick)
{
    auto changed = std::make_unique<TypeParam>();
    auto fresh = std::make_unique<TypeParam>();
    prepareKernel(*changed, 44100.0f);
    changed->onControlRate();
    changed->m_fSampleRate = 96000.0f;
    changed->updateRateDependantValues();
    EXPECT_EQ(changed->rates().fSampleRate, 44100.0f);
    changed->resume();
    prepareKernel(*fresh, 96000.0f);
    const std::vector<float> input = sine(440.0f, 0.2f, 96000.0f, 2048);
    EXPECT_EQ(runKernel(*changed, input), runKernel(*fresh, input));
    EXPECT_EQ(changed->rates().fSampleRate, 96000.0f);
}

// A kernel fresh from init stays silent until a speaker load is handed over
// (the Vezavadez's output level comes from its mode instead); a resume
// before any setter starts from the Variac's default, never from B+ = 0.
TYPED_TEST(TubeKernelHandOver, SilentAfterInitUntilTheFirstSpeakerLoad)
{
    auto kernel = std::make_unique<TypeParam>();
    startDSPOnce();
    kernel->init();
    kernel->m_fSampleRate = 44100.0f;
    kernel->m_iControlPeriod = 128;
    kernel->updateRateDependantValues();
    if constexpr (std::is_same_v<TypeParam, VaneRectifier>)
        kernel->setParamMode(VaneRectifier::eClean); // what its audio unit does at init
    kernel->resume();
    const std::vector<float> tone = sine(440.0f, 0.1f, 44100.0f, 4410);
    const std::vector<float> before = runKernel(*kernel, tone);
    EXPECT_GT(kernel->supply().fBPlus, 100.0f);
    if constexpr (!std::is_same_v<TypeParam, VaneRectifier>) {
        EXPECT_EQ(peak(before), 0.0f);
    }
    kernel->setCabinetImpedance(0, nullptr);
    const std::vector<float> after = runKernel(*kernel, tone);
    EXPECT_GT(peak(after), 0.001f);
    EXPECT_TRUE(std::isfinite(peak(after)));
}

// Every tube kernel, for the rules of the shared frame.
template <class K>
class TubeKernelOrder : public ::testing::Test {};

using EveryTubeKernel =
    ::testing::Types<VaneZeruz, VaneAC30, VaneBassman, VaneJCM, VaneRectifier, VaneFender, VaneSVT, VaneVevozIdu>;
TYPED_TEST_SUITE(TubeKernelOrder, EveryTubeKernel);

// A buffer that comes before the kernel's first control tick (the rates,
// the load and the resume still staged) is silence, and the kernel sounds
// from its first tick on as one whose ticks came first.
TYPED_TEST(TubeKernelOrder, BufferBeforeTheFirstTickLeavesTheKernelSounding)
{
    auto early = std::make_unique<TypeParam>();
    auto usual = std::make_unique<TypeParam>();
    for (TypeParam* kernel : {early.get(), usual.get()}) {
        prepareKernel(*kernel, 48000.0f);
        if constexpr (std::is_same_v<TypeParam, VaneRectifier>)
            kernel->setParamMode(VaneRectifier::eClean); // what its audio unit does at init
    }
    const std::vector<float> tone = sine(220.0f, 0.3f, 48000.0f, 9600);
    std::vector<float> left(kControlPeriod);
    std::vector<float> right(kControlPeriod);
    const float* in[2] = {tone.data(), tone.data()};
    float* out[2] = {left.data(), right.data()};
    early->processBuffer(in, out, kControlPeriod);
    EXPECT_EQ(peak(left), 0.0f);
    EXPECT_EQ(peak(right), 0.0f);
    const std::vector<float> after = runKernel(*early, tone);
    EXPECT_GT(peak(after), 0.001f);
    EXPECT_TRUE(allFinite(after));
    EXPECT_EQ(after, runKernel(*usual, tone));
}

}  // namespace TubeKernel_test
