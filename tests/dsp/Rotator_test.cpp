// The rotary speaker: its distance curve, rate-dependent values and filter
// coefficients, rotor speeds, accelerations and parking, the tap-gain and wet
// ramps, the routing with and without cabinet tone, the tap delays of a
// parked rotor, and what every kernel guarantees (silence without denormals,
// bounded output, NaN input, block sizes, byte copies, silence before a rate).
#include "ModulationRig.h"

#include "dsp/src/Rotator_DSP.h"
#include "dsp/src/StandardRotator_DSP.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace Rotator_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

using RotorRig = KernelRig<Rotator>;

// The component's defaults: slow, every speed, acceleration and spread 0.5,
// balance, pan and distance in the middle, cabinet tone on, fully wet.
void componentDefaults(Rotator& k)
{
    // The eleven setters in the list share one signature, which lets the loop hold them as member
    // pointers; a setter with another signature can't join it and needs its own call, like the
    // three below the loop.
    k.setKVCompatibilityMode(true);
    for (auto setter : {&Rotator::setParamTrblSlow, &Rotator::setParamTrblFast, &Rotator::setParamBassSlow,
                        &Rotator::setParamBassFast, &Rotator::setParamTrblAccel, &Rotator::setParamBassAccel,
                        &Rotator::setParamTrblSpread, &Rotator::setParamBassSpread, &Rotator::setParamBalance,
                        &Rotator::setParamPan, &Rotator::setParamDistance})
        (k.*setter)(0.5f);
    k.setParamSlowFast(0.0f);
    k.setParamCabinetTone(1.0f);
    k.setParamWet(1.0f);
}

// Both channels start at n zeros, so play() can hand out their data pointers at once.
struct Stereo {
    explicit Stereo(size_t n) : left(n, 0.0f), right(n, 0.0f) {}
    std::vector<float> left, right;
};

// The members are built in the order they stand: the audio thread's denormal mode is on before the
// rig exists and stays on until the rig is gone. Keep m_aMode ahead of rig.
class RotorKernel : public ::testing::Test {
protected:
    // A fresh kernel at the rate with the component's defaults, resumed.
    void start(float fs = 44100.0f, int period = 128)
    {
        // The order matters. The parameters go in before resume(), since resume() takes the wet
        // amount at its target; set afterwards, it would ramp over the first ticks and blur the
        // tests that compare early output.
        rig.kernel().init();
        rig.setRate(fs, period);
        componentDefaults(rig.kernel());
        rig.kernel().resume();
    }
    // Control ticks only (the rotor model runs without audio).
    void ticks(int n)
    {
        // No audio passes here, so rotor speeds and phases advance but the LFO values do not. A
        // test that reads those values or the ramped gains has to use play() instead.
        for (int i = 0; i < n; ++i)
            rig.kernel().onControlRate();
    }
    Stereo play(const std::vector<float>& left, const std::vector<float>& right)
    {
        // The length comes from the left channel alone, so the right one must be at least as long
        // or the kernel reads past its end.
        Stereo out(left.size());
        rig.run(left.data(), right.data(), out.left.data(), out.right.data(), static_cast<int>(left.size()));
        return out;
    }
    AudioThreadMode m_aMode;
    RotorRig rig;
};

TEST(RotorCurve, ValuesAndShape)
{
    // The anchors pin the shape as well as the values: the low point at 31 and the high point at
    // 95 lie half a turn (64 entries) apart, and 63 and 127, each 32 entries from the low point,
    // share one value.
    const struct { int i; float value; } anchors[] = {{0, 0.146632f}, {15, -0.572705f}, {31, -1.0f}, {63, 0.192582f},
                                                      {79, 0.784134f}, {95, 1.0f},      {127, 0.192582f}};
    for (const auto& a : anchors)
        EXPECT_NEAR(Rotator::s_pLeslieLfo[a.i], a.value, 2e-6f) << a.i;
    int negative = 0;
    for (int i = 0; i < Rotator::kCurveLength; ++i) {
        // The curve is not negative for half the turn: entries 4 to 58 give 58 - 4 + 1 = 55 of
        // them.
        negative += Rotator::s_pLeslieLfo[i] < 0.0f ? 1 : 0;
        EXPECT_EQ(Rotator::s_pLeslieLfo[i] < 0.0f, i >= 4 && i <= 58) << i;
    }
    EXPECT_EQ(negative, 55);
    // Interpolated, wrapping from the last entry to the first.
    EXPECT_FLOAT_EQ(Rotator::leslieAt(31.0f), -1.0f);
    // Halfway between the last entry and the first, each weighs one half: (0.192582 + 0.146632) /
    // 2 = 0.1696.
    EXPECT_FLOAT_EQ(Rotator::leslieAt(127.5f), 0.5f * (Rotator::s_pLeslieLfo[127] + Rotator::s_pLeslieLfo[0]));
}

TEST_F(RotorKernel, RateDependentValuesAndFilterTable)
{
    // Each row holds a rate and the values expected there. The divisors are whole numbers close to
    // rate / 110.145, which is 400.4 at 44.1 kHz and 435.8 at 48 kHz.
    const struct { float fs; float lfoDivisor; int ramp; float xf, xd, bf, bd, tf, td; } rates[] = {
        {44100.0f, 400.0f, 7, 0.32384f, 0.95262f, 0.10834f, 0.60903f, 0.75883f, 0.60875f},
        {48000.0f, 436.0f, 8, 0.30130f, 0.95517f, 0.09953f, 0.60903f, 0.70695f, 0.60577f},
    };
    for (const auto& r : rates) {
        start(r.fs);
        const Rotator& k = rig.kernel();
        EXPECT_FLOAT_EQ(k.lfoRampFactor(), 1.001f / r.lfoDivisor) << r.fs;
        EXPECT_EQ(k.rampLength(), r.ramp) << r.fs;
        EXPECT_NEAR(k.rotorTickStep(), 128.0f / r.fs * 110.145f, 1e-6f);
        EXPECT_NEAR(k.crossover().fFrequency, r.xf, 2e-5f) << r.fs;
        EXPECT_NEAR(k.crossover().fDamping, r.xd, 2e-5f) << r.fs;
        EXPECT_NEAR(k.bassPeak().fFrequency, r.bf, 2e-5f) << r.fs;
        EXPECT_NEAR(k.bassPeak().fDamping, r.bd, 2e-5f) << r.fs;
        EXPECT_NEAR(k.treblePeak().fFrequency, r.tf, 2e-5f) << r.fs;
        EXPECT_NEAR(k.treblePeak().fDamping, r.td, 2e-5f) << r.fs;
    }
    // Relies on the loop having left the kernel at its last row, 48 kHz: 128 / 48000 * 110.145 =
    // 0.2937. Adding or reordering rows changes what this line reads.
    EXPECT_NEAR(rig.kernel().rotorTickStep(), 0.2937f, 1e-4f);
    start(44100.0f);
    EXPECT_NEAR(rig.kernel().rotorTickStep(), 0.3197f, 1e-4f);
}

TEST_F(RotorKernel, LongControlPeriodsKeepTheRotorsInTimeAndTheLfoInRange)
{
    for (const int period : {128, 1024, 4096}) {
        start(44100.0f, period);
        rig.kernel().setParamSlowFast(1.0f);
        rig.kernel().setParamTrblAccel(1.0f);
        const std::vector<float> in = sine(700.0, 44100.0, period);
        // Runs at least a second of audio at the highest acceleration, so the count below starts
        // at a steady speed. The extra block makes up for the division rounding down: at 4096
        // samples, 10 + 1 blocks.
        for (int block = 0; block < 44100 / period + 1; ++block)
            play(in, in); // up to speed
        // Whole control periods for about two seconds: 6.62 turns a second.
        const int blocks = 88200 / period;
        float turns = 0.0f, last = rig.kernel().treble().fPhase;
        for (int block = 0; block < blocks; ++block) {
            const Stereo out = play(in, in);
            const float phase = rig.kernel().treble().fPhase;
            // A phase lower than the last one has wrapped at 128: from 120 to 10 counts (10 + 128
            // - 120) / 128 of a turn. This holds only while a block is shorter than one turn; at
            // 4096 samples and 6.62 turns a second a block covers about 0.62 turns, but from about
            // 6660 samples whole turns would go missing.
            turns += (phase >= last ? phase - last : phase + 128.0f - last) / 128.0f;
            last = phase;
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_LT(std::fabs(rig.kernel().lfoValues().lane(lane)), 1.15f) << period;
            for (float y : out.left)
                ASSERT_LT(std::fabs(y), 4.0f) << period;
        }
        // The expected count uses the samples really played, since whole blocks fall short of two
        // seconds: 21 blocks of 4096 are 86016 samples, or 12.9 turns.
        EXPECT_NEAR(turns, 6.62f * static_cast<float>(blocks * period) / 44100.0f, 0.1f) << period;
    }
}

TEST_F(RotorKernel, SpeedsAndAccelerations)
{
    start();
    ticks(1);
    EXPECT_NEAR(rig.kernel().treble().fTargetSpeed, 0.72f, 1e-6f);
    EXPECT_NEAR(rig.kernel().bass().fTargetSpeed, 0.72f, 1e-6f);
    rig.kernel().setParamSlowFast(1.0f);
    ticks(1);
    EXPECT_NEAR(rig.kernel().treble().fTargetSpeed, 6.62f, 1e-5f);
    EXPECT_NEAR(rig.kernel().bass().fTargetSpeed, 6.22f, 1e-5f);
    // A speed of the mode not in use is only stored.
    rig.kernel().setParamTrblSlow(1.0f);
    ticks(1);
    EXPECT_NEAR(rig.kernel().treble().fTargetSpeed, 6.62f, 1e-5f);

    // Time constants of the speed change per acceleration setting.
    const struct { float x; float treble; float bass; } accels[] = {
        {0.0f, 3.52f, 21.1f}, {0.5f, 0.257f, 1.57f}, {1.0f, 0.0145f, 0.112f}};
    for (const auto& a : accels) {
        rig.kernel().setParamTrblAccel(a.x);
        rig.kernel().setParamBassAccel(a.x);
        ticks(1);
        // Turns the acceleration back into seconds. Each step, 110.145 of them a second, leaves 1
        // - accel of the distance to the target, so the time constant is -1 / (110.145 * ln(1 -
        // accel)). An acceleration of 0.0347 gives about 0.257 s. The value must lie strictly
        // between 0 and 1 for the logarithm to give a usable time.
        const auto tau = [](float accel) { return -1.0f / (110.145f * std::log(1.0f - accel)); };
        EXPECT_NEAR(tau(rig.kernel().treble().fAcceleration), a.treble, 0.02f * a.treble) << a.x;
        EXPECT_NEAR(tau(rig.kernel().bass().fAcceleration), a.bass, 0.02f * a.bass) << a.x;
    }
}

TEST_F(RotorKernel, FastSwitchApproachesAtTheAcceleration)
{
    start();
    ticks(3446 * 2); // 20 s at 128 samples: both rotors at their slow speed
    EXPECT_NEAR(rig.kernel().treble().fSpeed, 0.72f, 1e-3f);
    rig.kernel().setParamSlowFast(1.0f);
    // About one time constant of the treble rotor at acceleration 0.5 (0.257 s), after which 63.2
    // percent of the change is done: 0.72 + 0.632 * 5.9 = 4.45.
    ticks(88); // 0.2554 s
    EXPECT_NEAR(rig.kernel().treble().fSpeed, 0.72f + 0.632f * (6.62f - 0.72f), 0.15f);
    // 1720 ticks are 5 s. The treble rotor has long arrived, while the bass rotor, with a time
    // constant of 1.57 s, is still on its way at about 6.0, hence the open range for it below.
    ticks(172 * 10); // a few seconds more
    EXPECT_NEAR(rig.kernel().treble().fSpeed, 6.62f, 1e-2f);
    EXPECT_GT(rig.kernel().bass().fSpeed, 4.0f);
    EXPECT_LT(rig.kernel().bass().fSpeed, 6.22f);
}

TEST_F(RotorKernel, ASlowSpeedOfZeroParksTheRotor)
{
    for (const float spread : {0.0f, 0.25f, 0.8f}) {
        start();
        rig.kernel().setParamTrblAccel(1.0f);
        rig.kernel().setParamBassAccel(1.0f);
        rig.kernel().setParamTrblSpread(spread);
        rig.kernel().setParamBassSpread(spread);
        ticks(700); // the rotors turn
        rig.kernel().setParamTrblSlow(0.0f);
        rig.kernel().setParamBassSlow(0.0f);
        // About 30 s, long enough for both rotors to run down and settle at their resting place.
        ticks(3446 * 3);
        const Rotator::tRotor t = rig.kernel().treble();
        const Rotator::tRotor b = rig.kernel().bass();
        EXPECT_LT(t.fSpeed, 1e-6f);
        EXPECT_LT(b.fSpeed, 1e-6f);
        // Taking the floor brings negative values into range too, which the bass check needs when
        // half the spread exceeds the phase: -10 becomes 118.
        const auto mod128 = [](float x) { return x - 128.0f * std::floor(x / 128.0f); };
        // The point that comes to rest at 32, a quarter of the 128-step turn, is the phase moved
        // by half the spread, forward for the treble rotor and back for the bass one. The phase
        // itself therefore parks at a different place for each spread. The target is far from the
        // wrap, so a plain tolerance is enough.
        EXPECT_NEAR(mod128(t.fPhase + 0.5f * t.fSpread), 32.0f, 1e-3f) << spread;
        EXPECT_NEAR(mod128(b.fPhase - 0.5f * b.fSpread), 32.0f, 1e-3f) << spread;
        EXPECT_GE(t.fPhase, 0.0f);
        EXPECT_LT(t.fPhase, 128.0f);
    }
}

TEST_F(RotorKernel, TapGainsRecomputeEveryRampLengthPlusOne)
{
    start();
    rig.kernel().setParamBalance(1.0f);
    rig.kernel().setParamPan(0.5f);
    rig.kernel().setParamDistance(0.5f);
    // One control period long, so each play() below is exactly one tick and the loops count ticks.
    std::vector<float> silence(128, 0.0f);
    const float direct = 0.5f * 1.26532f;
    // Recompute at the first tick, land on the target after the ramp (7).
    for (int i = 0; i < 8; ++i)
        play(silence, silence);
    EXPECT_NEAR(rig.kernel().trebleGains().lane(0), direct, 1e-4f);
    EXPECT_EQ(rig.kernel().trebleGains().lane(1), 0.0f); // aimed at G2 as it was: 0
    // The next recompute (8 ticks after the first) aims the cross taps.
    for (int i = 0; i < 8; ++i)
        play(silence, silence);
    EXPECT_NEAR(rig.kernel().trebleGains().lane(1), 0.4f * direct, 1e-4f);
    EXPECT_NEAR(rig.kernel().trebleGains().lane(3), 0.4f * direct, 1e-4f);
    for (int i = 0; i < 8; ++i)
        play(silence, silence);
    // Depths follow the gains with the closeness 0.5 and the lane signs.
    EXPECT_NEAR(rig.kernel().trebleDepths().lane(0), 0.5f * direct, 1e-4f);
    // With direct = 0.6327 the cross gain is 0.2531 and its depth half of that, with the sign
    // turned: -0.1265.
    EXPECT_NEAR(rig.kernel().trebleDepths().lane(1), -0.5f * 0.4f * direct, 1e-4f);
    // Balance 1: no bass.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(rig.kernel().bassGains().lane(lane), 0.0f) << lane;
    // Balance 0: no treble, within two recomputes.
    rig.kernel().setParamBalance(0.0f);
    // Recomputes fall on ticks 1, 9, 17, 25 and 33, and 24 ticks have passed. The one on tick 25
    // aims the direct taps at zero, the one on tick 33 the cross taps, which lag by one recompute;
    // 17 ticks let that second ramp finish.
    for (int i = 0; i < 17; ++i)
        play(silence, silence);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_NEAR(rig.kernel().trebleGains().lane(lane), 0.0f, 1e-7f) << lane;
        EXPECT_GT(rig.kernel().bassGains().lane(lane), 0.05f) << lane;
    }
}

TEST_F(RotorKernel, WetRampsOverSevenTicksAndSnapsOnResume)
{
    start();
    EXPECT_EQ(rig.kernel().wet(), 1.0f); // resume took the target
    rig.kernel().setParamWet(0.3f);
    std::vector<float> silence(128, 0.0f);
    for (int i = 1; i <= 7; ++i) {
        play(silence, silence);
        // The way from 1 to 0.3 is split into seven equal steps of 0.1, so the third tick gives
        // 0.7. The tolerance covers the rounding of the steps; the next tick must land on the
        // target exactly.
        EXPECT_NEAR(rig.kernel().wet(), 1.0f - 0.7f * static_cast<float>(i) / 7.0f, 1e-4f) << i;
    }
    ticks(1);
    EXPECT_EQ(rig.kernel().wet(), 0.3f);
    rig.kernel().setParamWet(0.8f);
    // Suspending and resuming skips the ramp: the new target holds at once, without a tick.
    rig.kernel().suspend();
    rig.kernel().resume();
    EXPECT_EQ(rig.kernel().wet(), 0.8f);
}

TEST_F(RotorKernel, WetZeroPassesTheInputWhileTheRotorsTurn)
{
    start();
    rig.kernel().setParamWet(0.0f);
    // Brings the wet amount to exactly zero before any audio. Without this the first ticks would
    // still mix in rotor sound, and the exact comparison of output and input would fail.
    rig.kernel().suspend();
    rig.kernel().resume();
    const std::vector<float> left = sine(300.0, 44100.0, 8000), right = sine(700.0, 44100.0, 8000);
    const float phase = rig.kernel().treble().fPhase;
    const Stereo out = play(left, right);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
    // 8000 samples are 0.18 s, at the slow speed of 0.72 no more than about 0.13 of a turn, so the
    // phase can't have come round to where it started.
    EXPECT_NE(rig.kernel().treble().fPhase, phase);
}

TEST_F(RotorKernel, RoutingWithAndWithoutCabinetTone)
{
    const std::vector<float> tone = sine(500.0, 44100.0, 8000), none(8000, 0.0f);
    // { cabinet tone, balance, signal on the left }: does anything come out?
    const struct { float cabinet, balance; bool left; bool heard; } cases[] = {
        {0.0f, 1.0f, true, false},  // treble rotor only, fed by the right input
        {0.0f, 1.0f, false, true},
        {0.0f, 0.0f, false, false}, // bass rotor only, fed by the left input
        {0.0f, 0.0f, true, true},
        {1.0f, 1.0f, true, true},   // the crossover takes the sum
        {1.0f, 0.0f, false, true},
    };
    for (const auto& c : cases) {
        start();
        rig.kernel().setParamCabinetTone(c.cabinet);
        rig.kernel().setParamBalance(c.balance);
        const Stereo out = play(c.left ? tone : none, c.left ? none : tone);
        // Measured from sample 4000 on, after the tap gains have settled: two recomputes take 16
        // ticks, or 2048 samples. Both outputs are added, so it doesn't matter on which side the
        // sound appears.
        const double level = rms(out.left, 4000) + rms(out.right, 4000);
        if (c.heard)
            EXPECT_GT(level, 0.02) << c.cabinet << " " << c.balance << " " << c.left;
        else
            EXPECT_LT(level, 1e-6) << c.cabinet << " " << c.balance << " " << c.left;
    }
}

TEST_F(RotorKernel, ParkedBassRotorTapsAtTheNearestPoint)
{
    // Bass only, straight from the left input, read points together and
    // parked next to the nearest point (v close to -1): the direct tap sounds
    // one sample late (Doppler: the nearer the source, the shorter the
    // delay), the cross tap 2.02 ms plus one sample late.
    start();
    Rotator& k = rig.kernel();
    k.setParamCabinetTone(0.0f);
    k.setParamBalance(0.0f);
    k.setParamPan(1.0f);
    k.setParamBassSpread(0.0f);
    k.setParamBassSlow(0.0f);
    k.setParamBassAccel(1.0f);
    const std::vector<float> silence(44100, 0.0f);
    for (int second = 0; second < 5; ++second) // the LFO values move with the audio
        play(silence, silence);
    // Makes sure the rotor has reached its parking place before the impulse goes in; the delays
    // checked below hold only there.
    EXPECT_LT(k.lfoValues().lane(2), -0.99f);
    std::vector<float> impulse(400, 0.0f), none(400, 0.0f);
    impulse[100] = 1.0f;
    const Stereo out = play(impulse, none);
    // Finds the largest sample by size from the given index on and returns its distance from the
    // impulse at 100. Searching from 100 finds the direct tap; searching from 110 steps past it
    // and finds the cross tap, expected at 1 + 2.02 * 44.1 = 90.1 samples.
    const auto peakAfter = [&](size_t from) {
        return static_cast<long>(std::max_element(out.left.begin() + static_cast<long>(from), out.left.end(),
                                                  [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                                 out.left.begin()) - 100;
    };
    EXPECT_EQ(peakAfter(100), 1);
    EXPECT_NEAR(static_cast<double>(peakAfter(110)), 1.0 + 2.02 * 44.1, 1.0);
    // Even at the nearest point the delay does not shrink to nothing: the impulse must not come
    // out at its own sample.
    EXPECT_EQ(out.left[100], 0.0f);
}

TEST_F(RotorKernel, SilenceAfterABurstWithoutDenormalsAndBoundedExtremes)
{
    start(48000.0f);
    rig.kernel().setParamSlowFast(1.0f);
    rig.kernel().setParamDistance(0.0f);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> in(96000, 0.0f);
    for (int i = 0; i < 4800; ++i)
        in[static_cast<size_t>(i)] = u(random);
    // After the noise comes a long constant level, then a full-scale square wave that flips every
    // 23 samples, then silence from 50000 on for the tail to die away in.
    std::fill(in.begin() + 4800, in.begin() + 30000, 1.0f);
    for (size_t i = 30000; i < 50000; ++i)
        in[i] = (i / 23) % 2 ? 1.0f : -1.0f;
    const Stereo out = play(in, in);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::fabs(out.left[i]) < 64.0f) << i;
        ASSERT_TRUE(std::isfinite(out.right[i]) && std::fabs(out.right[i]) < 64.0f) << i;
        ASSERT_FALSE(isDenormal(out.left[i]) || isDenormal(out.right[i])) << i;
    }
    // The level is taken from 60000 on, about 0.2 s after the input has ended.
    EXPECT_LT(rms(out.left, 60000), 1e-3);
    EXPECT_LT(rms(out.right, 60000), 1e-3);
}

TEST_F(RotorKernel, NanAndInfiniteInputReadAsZero)
{
    start();
    std::vector<float> in = sine(330.0, 44100.0, 20000);
    // Every 777th sample is bad, infinity and NaN in turn: 500 gives minus infinity, 1277 NaN.
    for (size_t i = 500; i < in.size(); i += 777)
        in[i] = (i / 777) % 2 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    Stereo out = play(in, in);
    rig.kernel().suspend();
    rig.kernel().resume();
    // A second run over the same input after a resume, to show that no bad value has stayed in the
    // kernel's state.
    const Stereo again = play(in, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]) && std::isfinite(again.left[i])) << i;
}

TEST(RotorKernelRun, BlockSizesByteCopiesAndInPlaceAgree)
{
    AudioThreadMode mode;
    const std::vector<float> left = sine(523.0, 48000.0, 12000, 0.6f), right = sine(211.0, 48000.0, 12000, 0.4f);
    // Gives every rig the same settings, so that differences can only come from how the audio is
    // passed in. A wet amount of 0.7 keeps both the dry and the wet signal in the output.
    auto configured = [](RotorRig& rig) {
        rig.setRate(48000.0f);
        componentDefaults(rig.kernel());
        rig.kernel().setParamSlowFast(1.0f);
        rig.kernel().setParamWet(0.7f);
        rig.kernel().resume();
    };
    RotorRig whole;
    configured(whole);
    std::vector<float> l0(left.size()), r0(left.size());
    whole.run(left.data(), right.data(), l0.data(), r0.data(), static_cast<int>(left.size()));

    RotorRig pieces;
    configured(pieces);
    std::vector<float> l1(left.size()), r1(left.size());
    size_t done = 0;
    for (int n : {1, 5, 128, 77, 300}) {
        for (; done + static_cast<size_t>(n) <= left.size() / 2; done += static_cast<size_t>(n))
            pieces.run(left.data() + done, right.data() + done, l1.data() + done, r1.data() + done, n);
    }
    // The kernel is moved in mid-signal and the second half runs on the copy. For the result to
    // match the unbroken run, all its state has to travel with its bytes, with no pointer back
    // into the old place.
    pieces.moveToByteCopy();
    pieces.run(left.data() + done, right.data() + done, l1.data() + done, r1.data() + done,
               static_cast<int>(left.size() - done));
    EXPECT_EQ(l0, l1);
    EXPECT_EQ(r0, r1);

    RotorRig inPlace;
    configured(inPlace);
    // The inputs are copied first because the run overwrites them. Input and output share memory
    // here, so the kernel must read each sample before it writes there.
    std::vector<float> a = left, b = right;
    inPlace.run(a.data(), b.data(), a.data(), b.data(), static_cast<int>(a.size()));
    EXPECT_EQ(a, l0);
    EXPECT_EQ(b, r0);
}

TEST(RotorKernelRun, SilentBeforeTheFirstRate)
{
    RotorRig rig;
    componentDefaults(rig.kernel());
    // The input is not zero, so silent output shows that nothing is passed through, not even dry,
    // until a rate is set.
    std::vector<float> in(256, 0.5f), l, r;
    rig.runMono(in, l, r);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f) << i;
}

TEST(StandardRotator, ParameterListReachesTheKernel)
{
    StandardRotator* effect = new StandardRotator();
    ASSERT_TRUE(effect->init());
    // The order is part of what is tested, since parameters are addressed by index. The unit is a
    // bare character code, compared below as a string of one character.
    const struct { const char* id; char unit; float value; } list[] = {
        {"Spd", 2, 0.0f},    {"Wet", 3, 0.5f},   {"Bal", 3, 0.5f},   {"Pan", 18, 0.5f},   {"Dist", 3, 0.5f},
        {"Ton", 2, 0.5f},    {"TrSl", 3, 0.25f}, {"TrFa", 3, 0.75f}, {"TrAcc", 3, 0.5f}, {"TrSpr", 3, 0.5f},
        {"BaSL", 3, 0.25f},  {"BaFA", 3, 0.75f}, {"BaAc", 3, 0.5f},  {"BaSp", 3, 0.5f},
    };
    // Stops the test on a wrong count, so the loop never asks for a parameter that isn't there.
    ASSERT_EQ(effect->getNumParams(), 14u);
    std::string text;
    for (unsigned i = 0; i < 14; ++i) {
        EXPECT_EQ(effect->getParameter(i)->m_strID, list[i].id) << i;
        EXPECT_FLOAT_EQ(effect->getParameter(i)->m_fDefaultValue, list[i].value) << i;
        effect->getParamUnit(i, text);
        EXPECT_EQ(text, std::string(1, list[i].unit)) << i;
    }
    // Index 0 switches to the fast speed and index 7 raises the treble rotor's fast speed to its
    // top. The target of 11.8, against 6.62 at the middle setting, shows that both reached the
    // kernel.
    effect->setParam(0, 1.0f);
    effect->setParam(7, 1.0f);
    effect->onControlRate();
    EXPECT_NEAR(effect->treble().fTargetSpeed, 11.8f, 1e-5f);
    effect->getParamAsString(7, text);
    EXPECT_EQ(text, "1.00");
    effect->deInit();
    delete effect;
}

} // namespace

}  // namespace Rotator_test
