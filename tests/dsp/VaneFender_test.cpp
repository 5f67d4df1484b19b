/*
 * Checks the amplifier kernel at three levels: the targets and coefficients its setters produce,
 * the state of its supply, vibrato and reverb, and the sound it puts out. Setters only leave a
 * request; the kernel takes it at onControlRate, so tests that read state tick first. Tests of
 * single values use kernels from kernelWith, while those that listen to the output use FenderRig,
 * which also supplies reverb memory. Audible effects are judged by comparison, such as a tail
 * against a dry run or the LFO's frequency against its neighbours, and not against stored samples.
 */
#include "dsp/src/VaneFender_DSP.h"

#include "dsp/src/DelayMemory_DSP.h"
#include "TubeKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VaneFender_test {

using namespace korvane_test;
using QZ::DSP::VaneFender;

namespace {

// The default rate. The frame counts in the tests below are based on it: 2205 frames are 50 ms and
// 22050 are half a second.
constexpr float kFenderRate = 44100.0f;

// A prepared kernel whose reverb has its storage, as its audio unit gives it.
struct FenderRig {
    // The memory is reserved for this rate before its pointer and size go to the kernel, and the
    // kernel has both before it is prepared. The closing tick lets a test read settled state at
    // once.
    explicit FenderRig(float rate = kFenderRate)
    {
        memory.reserve(VaneFender::reverbStorageFloatsFor(rate));
        kernel = std::make_unique<VaneFender>();
        kernel->setReverbStorage(memory.data(), memory.size());
        prepareKernel(*kernel, rate);
        kernel->onControlRate();
    }
    // Runs frames of the input, then returns the output.
    std::vector<float> run(const std::vector<float>& input) { return runKernel(*kernel, input); }
    // The gain node's lowest value while the input runs.
    float lowestGain(const std::vector<float>& input)
    {
        // Also the result when the input is shorter than one control period.
        float lowest = 1.0f;
        std::vector<float> slice(kControlPeriod);
        // Only whole periods run; a remainder is dropped. The node is read once after each slice,
        // so the result is the lowest of those readings. The kernel's state carries on from
        // earlier runs.
        for (size_t done = 0; done + kControlPeriod <= input.size(); done += kControlPeriod) {
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(done), kControlPeriod, slice.begin());
            runKernel(*kernel, slice);
            lowest = std::min(lowest, kernel->vibrato().fNode);
        }
        return lowest;
    }

    // Declared before the kernel so that it outlives it.
    QZ::DSP::DelayMemory memory;
    std::unique_ptr<VaneFender> kernel;
};

// The RMS of each whole block, less the mean of all blocks, so that a steady level does not leak
// into a search for a slow modulation. A trailing part block is ignored: 88200 samples in blocks
// of 64 give 1378 values. Input shorter than a block gives an empty result.
std::vector<float> envelope(const std::vector<float>& x, size_t block)
{
    std::vector<float> e;
    for (size_t i = 0; i + block <= x.size(); i += block) {
        double s = 0.0;
        for (size_t j = i; j < i + block; ++j)
            s += static_cast<double>(x[j]) * x[j];
        e.push_back(static_cast<float>(std::sqrt(s / static_cast<double>(block))));
    }
    double mean = 0.0;
    for (float v : e)
        mean += v;
    mean /= static_cast<double>(e.size());
    for (float& v : e)
        v -= static_cast<float>(mean);
    return e;
}

// Sum of squares over from up to but not including to. It is not divided by the length, so windows
// of different lengths do not compare directly, and to must not exceed the size.
double energy(const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return s;
}

} // namespace

TEST(VaneFender, SettersGiveTheirTargets)
{
    using K = VaneFender;
    // Each row gives a name, the setters to call, the lane to read, the expected target and the
    // tolerance. An empty lambda checks the defaults. For bass 1 the product is 0.61082655 x
    // 0.9206, about 0.5623.
    expectTargets<K>({
        {"volume 0", [](K& k) { k.setParamVolume(0.0f); }, K::eVolumeLane, 0.0, 0.0},
        {"volume 1", [](K& k) { k.setParamVolume(1.0f); }, K::eVolumeLane, 1.0, 1e-4},
        {"bright off", [](K&) {}, K::eBrightLane, 0.0, 0.0},
        {"bright at volume 0.5", [](K& k) { k.setParamBright(true); }, K::eBrightLane, 2.47875, 1e-4},
        {"bright at volume 0", [](K& k) {
             // Bright is switched on before the volume moves, so the expected 8.835 appears only
             // if the volume also feeds the bright lane.
             k.setParamBright(true);
             k.setParamVolume(0.0f);
         }, K::eBrightLane, 0.5 * 17.67, 1e-4},
        {"bright at volume 1", [](K& k) {
             // The same order at full volume, where bright adds nothing.
             k.setParamBright(true);
             k.setParamVolume(1.0f);
         }, K::eBrightLane, 0.0, 1e-4},
        {"middle 0", [](K& k) { k.setParamMid(0.0f); }, K::eMiddleLane, 0.0, 0.0},
        {"middle 1", [](K& k) { k.setParamMid(1.0f); }, K::eMiddleLane, (1.0 - dBToGain(-35.0)) * 0.0989, 1e-5},
        {"treble 0", [](K& k) { k.setParamTreble(0.0f); }, K::eTrebleLane, 0.012748, 2e-5},
        {"treble 1", [](K& k) { k.setParamTreble(1.0f); }, K::eTrebleLane, 0.53759, 2e-5},
        {"bass 1", [](K& k) { k.setParamBass(1.0f); }, K::eBassLane, 0.61082655 * (1.0 - 0.0794), 1e-4},
        {"feedback", [](K&) {}, K::eFeedbackLane, -0.0098, 1e-9},
    });
}

TEST(VaneFender, CornersOfTheSetters)
{
    // Each row picks one coefficient from the model; cornerHz turns it into hertz, which must
    // match within 1 %. The volume row is 118.8 semitones, or 9.9 octaves, above 8.1758 Hz: about
    // 7811 Hz.
    const struct {
        const char* what;
        std::function<void(VaneFender&)> set;
        std::function<float(const VaneFender&)> corner;
        double hertz;
    } cases[] = {
        {"bass 0.5", [](VaneFender&) {}, [](const VaneFender& k) { return k.model().fBassCorner; }, 333.7},
        {"bass 1", [](VaneFender& k) { k.setParamBass(1.0f); }, [](const VaneFender& k) { return k.model().fBassCorner; }, 73.4},
        {"volume 0.5", [](VaneFender&) {}, [](const VaneFender& k) { return k.model().fVolumeCorner; },
         8.1758 * std::pow(2.0, 118.8 / 12.0)},
        {"vibrato on", [](VaneFender& k) { k.setParamVibratoOn(true); },
         [](const VaneFender& k) { return k.model().fVibratoChannelCorner; }, 196.0},
        {"vibrato off", [](VaneFender&) {}, [](const VaneFender& k) { return k.model().fVibratoChannelCorner; }, 2.575},
        {"lamp on", [](VaneFender&) {}, [](const VaneFender& k) { return k.model().fLampOnCorner; }, 29.1},
        {"lamp off", [](VaneFender&) {}, [](const VaneFender& k) { return k.model().fLampOffCorner; }, 10.3},
    };
    for (const auto& c : cases) {
        auto kernel = kernelWith<VaneFender>(c.set);
        EXPECT_NEAR(cornerHz(*kernel, c.corner(*kernel)), c.hertz, 0.01 * c.hertz) << c.what;
    }
    // Volume 0: the corner lies above the audio band (the low-pass is open).
    auto open = kernelWith<VaneFender>([](VaneFender& k) { k.setParamVolume(0.0f); });
    // Compared as the raw coefficient, which must be exactly 1.
    EXPECT_EQ(open->model().fVolumeCorner, 1.0f);
    // Bass 0: likewise.
    auto noBass = kernelWith<VaneFender>([](VaneFender& k) { k.setParamBass(0.0f); });
    EXPECT_EQ(noBass->model().fBassCorner, 1.0f);
}

TEST(VaneFender, FeedbackTapIsTheSameAtEveryRate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        auto kernel = kernelWith<VaneFender>([](VaneFender&) {}, rate);
        // The coefficient itself is fixed, so unlike a corner set in hertz this one moves in
        // frequency with the sample rate.
        EXPECT_NEAR(kernel->model().fFeedbackTapCorner, 0.56291f, 1e-4f) << rate;
    }
}

TEST(VaneFender, SupplyLaws)
{
    auto kernel = kernelWith<VaneFender>([](VaneFender&) {});
    // Dividing by the period takes the sample rate out of the per-sample steps checked below.
    const float period = kernel->rates().fPeriod;
    EXPECT_EQ(kernel->supply().fBPlus, 485.0f);
    // 485 x -0.099 is -48.015; less 9.7 that is -57.715, and scaled about -406939.
    EXPECT_NEAR(kernel->gridBias(), (1.0 * 485.0 * -0.099 - 9.7) * 7050.8286, 1.0);
    EXPECT_NEAR(kernel->supply().fCharge / period, 1000.0 * dBToGain(-26.0), 0.5);
    EXPECT_NEAR(kernel->supply().fDischarge / period, -476.4 * dBToGain(-41.0), 0.01);
    EXPECT_NEAR(kernel->supply().fHumIncrement / period, 120.0, 1e-3);
    // With the variac at 0 the supply stops at 1 and does not reach 0.
    auto floor = kernelWith<VaneFender>([](VaneFender& k) { k.setParamVariac(0.0f); });
    EXPECT_EQ(floor->supply().fBPlus, 1.0f);
}

// After a resume every weight ramps up from 0; the feedback weight reaches
// its fixed value after one ramp length.
TEST(VaneFender, FeedbackWeightRampsInAfterResume)
{
    auto kernel = std::make_unique<VaneFender>();
    prepareKernel(*kernel, kFenderRate);
    // One control period is shorter than the ramp, so the weight must lie strictly between 0 and
    // its target.
    runKernel(*kernel, silence(kControlPeriod));
    const float early = kernel->ramp().currentLane(VaneFender::eFeedbackLane);
    EXPECT_LT(early, 0.0f);
    EXPECT_GT(early, -0.0098f);
    // About 1323 frames, 30 ms, which is enough for the ramp to finish.
    runKernel(*kernel, silence(static_cast<size_t>(0.03f * kFenderRate)));
    EXPECT_FLOAT_EQ(kernel->ramp().currentLane(VaneFender::eFeedbackLane), -0.0098f);
}

TEST(VaneFender, VibratoRunsOnlyWithSwitchAndIntensity)
{
    // The switch is on but the intensity is 0, so the vibrato must stay stopped.
    auto kernel = kernelWith<VaneFender>([](VaneFender& k) {
        k.setParamVibratoOn(true);
        k.setParamVibIntens(0.0f);
    });
    EXPECT_FALSE(kernel->vibrato().bRunning);
    kernel->setParamVibIntens(1.0f);
    kernel->onControlRate();
    EXPECT_TRUE(kernel->vibrato().bRunning);
    // Full intensity is 0.88, not 1. That leaves 1 - 0.88 = 0.12, the lowest gain
    // VibratoModulatesATone accepts.
    EXPECT_FLOAT_EQ(kernel->vibrato().fIntensity, 0.88f);
    runKernel(*kernel, silence(20000));
    EXPECT_GT(kernel->vibrato().fPhase, 0.0f);

    // Stopping resets nothing; a new start begins with the lamp off.
    kernel->setParamVibratoOn(false);
    kernel->onControlRate();
    EXPECT_FALSE(kernel->vibrato().bRunning);
    EXPECT_GT(kernel->vibrato().fPhase, 0.0f);
    // The phase is still above 0 from the last run, so the zero checked below can only come from
    // the new start.
    kernel->setParamVibratoOn(true);
    kernel->onControlRate();
    EXPECT_EQ(kernel->vibrato().fPhase, 0.0f);
    EXPECT_EQ(kernel->vibrato().fTarget, 1.0f);
    EXPECT_EQ(kernel->vibrato().fNode, 1.0f);
    // The first dip comes after 80 % of a cycle.
    const size_t beforeLamp = static_cast<size_t>(0.75 * kFenderRate / kernel->vibrato().fRate);
    runKernel(*kernel, silence(beforeLamp));
    EXPECT_EQ(kernel->vibrato().fNode, 1.0f);
}

// A steady tone comes out amplitude-modulated at the LFO's rate; the gain
// never falls below 0.12.
TEST(VaneFender, VibratoModulatesATone)
{
    // The middle speed gives the geometric mean of the two ends: the square root of 3.86 x 12.25
    // is about 6.875 Hz.
    const struct {
        float speed;
        double hertz;
    } cases[] = {{0.0f, 3.86}, {0.5f, 6.875}, {1.0f, 12.25}};
    for (const auto& c : cases) {
        FenderRig rig;
        rig.kernel->setParamVibratoOn(true);
        rig.kernel->setParamVibIntens(1.0f);
        rig.kernel->setParamVibSpeed(c.speed);
        rig.kernel->onControlRate();
        EXPECT_NEAR(rig.kernel->vibrato().fRate, c.hertz, 0.01 * c.hertz) << c.speed;
        const std::vector<float> out = rig.run(sine(500.0f, 0.01f, kFenderRate, 88200));
        constexpr size_t kBlock = 64;
        // The envelope has one value per block, so its own sample rate is 44100 / 64, about 689
        // Hz.
        const double blockRate = kFenderRate / kBlock;
        const std::vector<float> env = envelope(out, kBlock);
        const size_t frames = env.size() - 100; // past the fade-in
        const double at = toneAmplitude(env, c.hertz, blockRate, frames);
        // The LFO's frequency must stand out threefold against points below and above it. At 3.86
        // Hz these are 2.7 and 5.4 Hz, far enough apart for the 1278 envelope values, about 1.85
        // s, to separate them.
        EXPECT_GT(at, 3.0 * toneAmplitude(env, 0.7 * c.hertz, blockRate, frames)) << c.speed;
        EXPECT_GT(at, 3.0 * toneAmplitude(env, 1.4 * c.hertz, blockRate, frames)) << c.speed;
        // The same kernel runs on for another second, at least three full cycles even at the
        // slowest speed, so a dip is certain to fall inside it.
        const float lowest = rig.lowestGain(sine(500.0f, 0.01f, kFenderRate, 44100));
        EXPECT_GE(lowest, 0.12f) << c.speed;
        EXPECT_LT(lowest, 0.5f) << c.speed;
    }
}

TEST(VaneFender, ReverbIsActiveOnlyWithSwitchAndLevel)
{
    FenderRig rig;
    VaneFender& k = *rig.kernel;
    EXPECT_FALSE(k.isReverbActive());
    k.setParamReverbOn(true);
    k.setParamReverbLevel(0.0f);
    // The switch is on but the level is 0, so this tick must leave the reverb inactive.
    k.onControlRate();
    EXPECT_FALSE(k.isReverbActive());
    k.setParamReverbLevel(0.25f);
    k.onControlRate();
    EXPECT_TRUE(k.isReverbActive());
    // The level reaches the wet lane unscaled.
    EXPECT_FLOAT_EQ(k.reverb().target(VaneFender::Reverb::eWetLane), 0.25f);
    EXPECT_FALSE(k.reverb().isSuspended());
    // The level stays at 0.25, so the switch alone has to stop the reverb and suspend it.
    k.setParamReverbOn(false);
    k.onControlRate();
    EXPECT_FALSE(k.isReverbActive());
    EXPECT_TRUE(k.reverb().isSuspended());
}

// A reverb switched off after a burst and on again starts from empty
// springs: the tail it held is gone.
TEST(VaneFender, ReverbStartsEmptyWhenActivated)
{
    // Returns the energy left after a 50 ms burst, with or without the reverb being switched off
    // and on in between.
    auto tailAfterBurst = [](bool toggled) {
        FenderRig rig;
        rig.kernel->setParamReverbOn(true);
        rig.kernel->setParamReverbLevel(1.0f);
        rig.kernel->setParamReverbTime(0.8f);
        rig.run(sine(700.0f, 0.05f, kFenderRate, 2205));
        if (toggled) {
            rig.kernel->setParamReverbOn(false);
            // This period gives the kernel a tick with the switch off. Setting it off and on with
            // nothing run between would leave no change to see.
            rig.run(silence(kControlPeriod));
            rig.kernel->setParamReverbOn(true);
        }
        const std::vector<float> out = rig.run(silence(22050));
        // The first 4410 frames, 100 ms, are skipped so that the end of the direct sound does not
        // count.
        return energy(out, 4410, out.size());
    };
    // A thousandth of the energy is 30 dB less.
    EXPECT_LT(tailAfterBurst(true), 1e-3 * tailAfterBurst(false));
}

// A burst leaves a tail that lasts longer with a longer Reverb Time; without
// the reverb the amplifier falls silent at once.
TEST(VaneFender, ReverbTailFollowsReverbTime)
{
    // The energy from 0.3 s to 1 s, divided by the energy during the burst, so that the output
    // level cancels out and only the decay is compared.
    auto tailAfterBurst = [](bool on, float time) {
        FenderRig rig;
        rig.kernel->setParamReverbOn(on);
        rig.kernel->setParamReverbLevel(1.0f);
        rig.kernel->setParamReverbTime(time);
        std::vector<float> input = sine(700.0f, 0.05f, kFenderRate, 44100);
        // Burst and silence form one input, so frame positions in the output count from the start
        // of the burst.
        std::fill(input.begin() + 2205, input.end(), 0.0f);
        const std::vector<float> out = rig.run(input);
        return energy(out, 13230, 44100) / energy(out, 0, 2205);
    };
    const double dry = tailAfterBurst(false, 0.5f);
    const double shortTail = tailAfterBurst(true, 0.2f);
    const double longTail = tailAfterBurst(true, 0.8f);
    EXPECT_GT(shortTail, 100.0 * dry);
    EXPECT_GT(longTail, 3.0 * shortTail);
}

// Silence, DC, a full-scale tone and input that is not a number, with the
// reverb and the vibrato running: the output stays finite and bounded.
TEST(VaneFender, StableWithHostileInput)
{
    // The index in a failure message follows this order: 0 silence, 1 DC, 2 the tone, 3 NaN, 4
    // minus infinity.
    const std::vector<std::vector<float>> inputs = {
        silence(22050), std::vector<float>(22050, 0.5f), sine(220.0f, 1.0f, kFenderRate, 22050),
        std::vector<float>(22050, std::numeric_limits<float>::quiet_NaN()),
        std::vector<float>(22050, -std::numeric_limits<float>::infinity())};
    for (size_t i = 0; i < inputs.size(); ++i) {
        // A new rig for each input, so that nothing one input leaves behind affects the next.
        FenderRig rig;
        rig.kernel->setParamReverbOn(true);
        rig.kernel->setParamReverbLevel(1.0f);
        rig.kernel->setParamVibratoOn(true);
        rig.kernel->setParamBright(true);
        std::vector<float> out = rig.run(inputs[i]);
        // Half a second of silence follows, because a bad value caught in a filter or in the
        // reverb's memory would keep coming out after the input has ended.
        const std::vector<float> after = rig.run(silence(22050));
        out.insert(out.end(), after.begin(), after.end());
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v)) << "input " << i;
        EXPECT_LT(peak(out), 10.0f) << "input " << i;
    }
}

}  // namespace VaneFender_test
