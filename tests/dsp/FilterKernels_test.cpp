// What every filter and wah kernel shares: the 20 ms ramp in control ticks at
// the usual rates (and at least one tick for a very long control period),
// tiny changes landing at once, bounded output for silence, DC, full-scale
// noise and broken samples, identical output however the audio is cut into
// blocks, and a byte copy taken mid-stream carrying on identically.
#include "ModulationRig.h"

#include "dsp/src/AutoFilter_DSP.h"
#include "dsp/src/FourPoleFilter_DSP.h"
#include "dsp/src/TalkWah_DSP.h"
#include "dsp/src/VaneBaby_DSP.h"
#include "dsp/src/WahWah_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace FilterKernels_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// Per kernel: a typical setting, a change that ramps, and a change so small
// that it lands at the next tick.
template <class K>
struct Voicing;

template <>
struct Voicing<FourPoleFilter> {
    static void set(FourPoleFilter& k)
    {
        k.setParamCutOff(0.5f);
        k.setParamResonance(0.6f);
        // Mode 0.25 with slope 0.5 gives both low-pass and both band-pass outputs a non-zero
        // weight, so the shared tests run a mix of four outputs.
        k.setParamCrossFadeLBH(0.25f);
        k.setParamCrossFade24(0.5f);
    }
    static void move(FourPoleFilter& k) { k.setParamCutOff(0.8f); }
    static void nudge(FourPoleFilter& k) { k.setParamCrossFadeLBH(0.25f + 1e-6f); }
};

template <>
struct Voicing<WahWah> {
    static void set(WahWah& k)
    {
        // The braced list compiles only while all these setters have the same signature; a setter
        // taking another type needs its own call, as the bool ones of the other kernels do.
        for (auto setter : {&WahWah::setParamLpBpHp, &WahWah::setParamDry, &WahWah::setParamPitchMin,
                            &WahWah::setParamPitchMid, &WahWah::setParamPitchMax, &WahWah::setParamResMin,
                            &WahWah::setParamResMid, &WahWah::setParamResMax, &WahWah::setParamLvlMin,
                            &WahWah::setParamLvlMid, &WahWah::setParamLvlMax})
            (k.*setter)(0.5f);
        k.setParamPedal(0.3f);
    }
    static void move(WahWah& k) { k.setParamPedal(0.9f); }
    // Floats just above 0.5 are about 6e-8 apart, so adding 1e-7 still yields a different value.
    static void nudge(WahWah& k) { k.setParamDry(0.5f + 1e-7f); }
};

template <>
struct Voicing<VaneBaby> {
    static void set(VaneBaby& k) { k.setParamPedal(0.3f); }
    static void move(VaneBaby& k) { k.setParamPedal(0.9f); }
    // Every value moves with the pedal: the position reached again.
    static void nudge(VaneBaby& k) { k.setParamPedal(0.9f); }
};

template <>
struct Voicing<TalkWah> {
    static void set(TalkWah& k)
    {
        k.setParamMouth(0.5f);
        k.setParamSize(0.5f);
        k.setParamLevel(0.5f);
        k.setParamTrbl(true);
    }
    static void move(TalkWah& k) { k.setParamMouth(0.1f); }
    static void nudge(TalkWah& k) { k.setParamLevel(0.5f + 1e-9f); }
};

template <>
struct Voicing<AutoFilter> {
    static void set(AutoFilter& k)
    {
        for (auto setter : {&AutoFilter::setParamSens, &AutoFilter::setParamRange, &AutoFilter::setParamPeak,
                            &AutoFilter::setParamMode, &AutoFilter::setParamAttack, &AutoFilter::setParamRelease})
            (k.*setter)(0.5f);
        k.setParamUpDown(true);
        k.setParamBias(0.0f);
        k.setParamWet(1.0f);
    }
    static void move(AutoFilter& k) { k.setParamMode(0.9f); }
    // Nudged downwards from full wet, which keeps the value within 0..1; floats just below 1 are
    // about 6e-8 apart, so it does change.
    static void nudge(AutoFilter& k) { k.setParamWet(1.0f - 1e-7f); }
};

// The generator is seeded afresh on each call, so the same arguments give the same samples and a
// failing run can be repeated.
std::vector<float> noise(int frames, float amplitude, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> s(frames);
    for (float& x : s)
        x = dist(gen);
    return s;
}

template <class K>
class FilterKernel : public ::testing::Test {
protected:
    // The settings go in before resume(), so the first processed frame already belongs to the
    // chosen voicing.
    void start(KernelRig<K>& rig, float rate, int period = 128)
    {
        rig.setRate(rate, period);
        Voicing<K>::set(rig.kernel());
        rig.kernel().resume();
    }

    // True once no lane moves any more. Steps are stored four lanes to a vector, so lane 6 is slot
    // 2 of vector 1, while current and target values take the flat lane number. The comparison is
    // exact: a ramp that only added up its steps could miss the target by rounding and would not
    // count as landed.
    template <int N>
    static bool landed(const ParamRamp<N>& ramp)
    {
        for (int lane = 0; lane < ParamRamp<N>::c_iLanes; ++lane) {
            if (ramp.step(lane / 4).lane(lane % 4) != 0.0f || ramp.currentLane(lane) != ramp.target(lane))
                return false;
        }
        return true;
    }
};

using Kernels = ::testing::Types<FourPoleFilter, WahWah, VaneBaby, TalkWah, AutoFilter>;
// Every TYPED_TEST below runs once for each listed kernel. A kernel added to the list also needs a
// Voicing specialisation, because the primary template is only declared and its use would not
// compile.
TYPED_TEST_SUITE(FilterKernel, Kernels);

TYPED_TEST(FilterKernel, RampSpansTwentyMillisecondsInControlTicks)
{
    AudioThreadMode mode;
    // At 44.1 kHz 20 ms are 882 frames or 6.89 periods of 128, giving 7 ticks; at 48 kHz 960
    // frames are 7.5 periods, giving 8; at 96 kHz 1920 frames are exactly 15. With a period of
    // 4096 the ramp would be 0.22 of a period and is held at one tick.
    const struct {
        float rate;
        int period;
        int ticks;
    } cases[] = {{44100.0f, 128, 7}, {48000.0f, 128, 8}, {96000.0f, 128, 15}, {44100.0f, 4096, 1}};
    for (const auto& c : cases) {
        KernelRig<TypeParam> rig;
        this->start(rig, c.rate, c.period);
        std::vector<float> l, r;
        rig.runMono(std::vector<float>(c.period, 0.0f), l, r);
        const RampClock& clock = rig.kernel().ramp().clock();
        EXPECT_EQ(clock.length(), c.ticks) << c.rate << " Hz, period " << c.period;
        // The factor is the reciprocal of the ramp length in frames, 1 / (128 * 7) = 1/896 in the
        // first case.
        EXPECT_FLOAT_EQ(clock.factor(), 1.0f / static_cast<float>(c.period * c.ticks));
    }
}

TYPED_TEST(FilterKernel, ChangesLandAtTheEndOfTheRampAndTinyOnesAtOnce)
{
    AudioThreadMode mode;
    KernelRig<TypeParam> rig;
    this->start(rig, 44100.0f);
    std::vector<float> l, r;
    // Ten periods outlast a ramp of seven and its landing tick, so the change below starts from
    // settled values.
    rig.runMono(std::vector<float>(128 * 10, 0.1f), l, r);
    ASSERT_TRUE(this->landed(rig.kernel().ramp()));

    Voicing<TypeParam>::move(rig.kernel());
    rig.runMono(std::vector<float>(128, 0.1f), l, r); // the tick that starts the ramp
    EXPECT_FALSE(this->landed(rig.kernel().ramp()));
    // Seven periods of steps have now run, yet the ramp has not landed: that is left to the tick
    // opening the eighth period.
    rig.runMono(std::vector<float>(128 * 6, 0.1f), l, r);
    EXPECT_FALSE(this->landed(rig.kernel().ramp()));
    rig.runMono(std::vector<float>(128, 0.1f), l, r);
    EXPECT_TRUE(this->landed(rig.kernel().ramp())); // seven periods of steps, then the landing tick

    Voicing<TypeParam>::nudge(rig.kernel());
    // 18 whole periods have run so far, so this single frame opens a new one and is enough to
    // reach the next tick.
    rig.runMono(std::vector<float>(1, 0.1f), l, r);
    EXPECT_TRUE(this->landed(rig.kernel().ramp()));
}

TYPED_TEST(FilterKernel, OutputStaysFiniteAndBoundedForAnyInput)
{
    AudioThreadMode mode;
    const int frames = 44100;
    std::vector<float> broken = noise(frames, 0.5f, 7);
    // NaN and infinity alternate. 997 shares no factor with 128, so they keep falling at different
    // places within the control period.
    for (int i = 0; i < frames; i += 997)
        broken[i] = (i / 997) % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> inputs = {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 1.0f),
                                                    noise(frames, 1.0f, 3), broken};
    for (size_t i = 0; i < inputs.size(); ++i) {
        // A fresh rig for each input keeps the filter state left by one signal out of the next.
        KernelRig<TypeParam> rig;
        this->start(rig, 44100.0f);
        std::vector<float> l, r;
        rig.runMono(inputs[i], l, r);
        float peak = 0.0f;
        for (int n = 0; n < frames; ++n) {
            ASSERT_TRUE(std::isfinite(l[n]) && std::isfinite(r[n])) << "input " << i << " frame " << n;
            peak = std::max(peak, std::max(std::fabs(l[n]), std::fabs(r[n])));
        }
        // One generous ceiling serves all the kernels: it catches feedback that runs away and says
        // nothing about the correct level.
        EXPECT_LT(peak, 200.0f) << "input " << i;
        if (i == 0) {
            EXPECT_LT(peak, 1e-3f); // silence stays (practically) silent
        }
    }
}

TYPED_TEST(FilterKernel, BlockSizesDoNotChangeTheOutput)
{
    AudioThreadMode mode;
    const std::vector<float> in = noise(128 * 40, 0.5f, 11);
    std::vector<std::vector<float>> results;
    for (int block : {128, 1, 37, 1000}) {
        KernelRig<TypeParam> rig;
        this->start(rig, 48000.0f);
        std::vector<float> outL(in.size()), outR(in.size());
        const size_t half = in.size() / 2;
        for (size_t at = 0; at < in.size();) {
            // Blocks are cut short at the halfway frame, so the setting changes after exactly 2560
            // frames, or 20 periods, for every block size. With blocks of 37, for example, the
            // 70th block shrinks to 7 frames; uncut, it would delay the change by 30 frames and
            // the outputs would differ for that reason alone.
            const size_t end = at < half ? half : in.size();
            const int n = static_cast<int>(std::min<size_t>(block, end - at));
            rig.run(in.data() + at, in.data() + at, outL.data() + at, outR.data() + at, n);
            at += n;
            if (at == half)
                Voicing<TypeParam>::move(rig.kernel());
        }
        results.push_back(outL);
    }
    // The comparison with the 128-frame run is exact, so even a rounding difference that depends
    // on the block size fails.
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]) << "case " << i;
}

// Two rigs get the same settings and input, and only one is moved to a byte copy halfway. The
// state must therefore not depend on the kernel's own address, as a pointer into itself would.
TYPED_TEST(FilterKernel, AByteCopyTakenMidStreamCarriesOnIdentically)
{
    AudioThreadMode mode;
    const std::vector<float> in = noise(128 * 30, 0.5f, 5);
    KernelRig<TypeParam> moved, stayed;
    this->start(moved, 44100.0f);
    this->start(stayed, 44100.0f);
    std::vector<float> a(in.size()), b(in.size()), scratch(in.size());
    // The cut lies 50 frames into the 13th control period, so the position within the period has
    // to survive the copy as well as the filter state.
    const int half = 128 * 12 + 50;
    Voicing<TypeParam>::move(moved.kernel());
    Voicing<TypeParam>::move(stayed.kernel());
    // Both rigs may write their right channel to the same scratch buffer because only the left
    // outputs are compared.
    moved.run(in.data(), in.data(), a.data(), scratch.data(), half);
    stayed.run(in.data(), in.data(), b.data(), scratch.data(), half);
    moved.moveToByteCopy();
    const int rest = static_cast<int>(in.size()) - half;
    moved.run(in.data() + half, in.data() + half, a.data() + half, scratch.data(), rest);
    stayed.run(in.data() + half, in.data() + half, b.data() + half, scratch.data(), rest);
    EXPECT_EQ(a, b);
}

} // namespace

}  // namespace FilterKernels_test
