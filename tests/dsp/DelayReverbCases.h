// Per-kernel settings for the tests that every delay and reverb kernel must
// pass: a loud setting (long tails, full feedback), a quick one (short
// tails) and a random one (every setter, for the hand-over tests).
#pragma once

#include "DelayKernelRig.h"

#include "dsp/src/DidavuRiredud_DSP.h"
#include "dsp/src/QuadDelay_DSP.h"
#include "dsp/src/SpringReverbMono_DSP.h"
#include "dsp/src/SpringReverbStereo_DSP.h"
#include "dsp/src/VaneFreeverb_DSP.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvane_test {

// A value in [0, 1) from a fixed-seed generator.
inline float nextUnit(uint32_t& seed)
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The caller's seed is
    // advanced in place, so successive calls continue one sequence.
    seed = seed * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is
    // 16777215 / 16777216, so 1 is never returned.
    return static_cast<float>(seed >> 8) / 16777216.0f;
}

// Declared without a body, so a typed suite that uses a kernel lacking a specialization fails to
// compile. A specialization supplies loud, quick, randomise and onTargets as static functions; a
// kernel added to the type list below needs one too.
template <class K>
struct DelayReverbCase;

template <>
struct DelayReverbCase<QZ::DSP::QuadDelay> {
    static void loud(QZ::DSP::QuadDelay& k)
    {
        k.setParamTime(0.2f);
        k.setParamWet(0.7f);
        k.setParamFeedback(1.0f);
        k.setParamDiffusion(0.5f);
        k.setParamModDepth(0.5f);
        k.setParamBass(1.0f);
        k.setParamLpf(1.0f);
    }
    // Sets three parameters and leaves the others as they are, so calling it after loud keeps that
    // setting's diffusion, modulation, bass and filter values.
    static void quick(QZ::DSP::QuadDelay& k)
    {
        k.setParamTime(0.0f);
        k.setParamWet(1.0f);
        k.setParamFeedback(0.5f);
    }
    // Each draw is its own statement, which fixes the order of the 13 values taken from the seed.
    // Adding or moving a setter changes what every later one receives for the same seed.
    static void randomise(QZ::DSP::QuadDelay& k, uint32_t& s)
    {
        k.setParamTime(nextUnit(s));
        k.setParamWet(nextUnit(s));
        k.setParamFeedback(nextUnit(s));
        k.setParamDiffusion(nextUnit(s));
        k.setParamTempoSync(nextUnit(s));
        k.setParamInvert(nextUnit(s));
        k.setParamDelaySync(nextUnit(s));
        k.setParamBass(nextUnit(s));
        k.setParamLpf(nextUnit(s));
        k.setParamModRate(nextUnit(s));
        k.setParamModDepth(nextUnit(s));
        k.setParamInputMute(nextUnit(s) > 0.5f);
        // Tempo from 60 up to just below 180; a draw of 0.25 gives 90.
        k.onBPMChanged(60.0 + 120.0 * nextUnit(s));
    }
    // True once each gain equals its target exactly. There is no tolerance, so a ramp that stops a
    // rounding step short keeps this false.
    static bool onTargets(const QZ::DSP::QuadDelay& k)
    {
        // The lane count is written out by hand; a gain lane added to the kernel stays unchecked
        // until this bound grows.
        for (int lane = 0; lane < 4; ++lane) {
            const auto l = static_cast<QZ::DSP::QuadDelay::eGainLane>(lane);
            if (k.gains().lane(lane) != k.gainTarget(l))
                return false;
        }
        return true;
    }
};

template <>
struct DelayReverbCase<QZ::DSP::DidavuRiredud> {
    static void loud(QZ::DSP::DidavuRiredud& k)
    {
        k.setParamDelay(0.05f);
        k.setParamWet(0.7f);
        k.setParamFeedback(1.0f);
        k.setParamCross(0.5f);
        k.setParamPitch(0.8f);
        k.setParamReverse(true);
    }
    static void quick(QZ::DSP::DidavuRiredud& k)
    {
        k.setParamDelay(0.0f);
        k.setParamWet(1.0f);
        k.setParamFeedback(0.5f);
    }
    // Switches are drawn as nextUnit(s) > 0.5f, on for about half of the seeds. Like the QuadDelay
    // case this takes 13 draws, though in a different order of settings.
    static void randomise(QZ::DSP::DidavuRiredud& k, uint32_t& s)
    {
        k.setParamWet(nextUnit(s));
        k.setParamDelay(nextUnit(s));
        k.setParamStereoDelay(nextUnit(s));
        k.setParamFeedback(nextUnit(s));
        k.setParamCross(nextUnit(s));
        k.setParamDetune(nextUnit(s));
        k.setParamPitch(nextUnit(s));
        k.setParamReverse(nextUnit(s) > 0.5f);
        k.setParamStereoReverse(nextUnit(s) > 0.5f);
        k.setParamStereoDetune(nextUnit(s) > 0.5f);
        k.setParamTempoSync(nextUnit(s) > 0.5f);
        k.setParamInputMute(nextUnit(s) > 0.5f);
        k.onBPMChanged(60.0 + 120.0 * nextUnit(s));
    }
    static bool onTargets(const QZ::DSP::DidavuRiredud& k)
    {
        // Eight lanes are compared through current() and target(), again for exact equality.
        for (int lane = 0; lane < 8; ++lane) {
            const auto l = static_cast<QZ::DSP::DidavuRiredud::eLane>(lane);
            if (k.current(l) != k.target(l))
                return false;
        }
        return true;
    }
};

// Shared by the mono and stereo springs, which are separate types in separate namespaces but
// answer to the same setter names. Being a template, it needs no common base class in the kernels.
template <class Spring>
struct SpringReverbCase {
    static void loud(Spring& k)
    {
        k.setParamReverbTime(1.0f);
        k.setParamReverb(1.0f);
        k.setParamHighDamping(0.0f);
    }
    // High damping is not touched, so after loud it remains at 0.
    static void quick(Spring& k)
    {
        k.setParamReverbTime(0.0f);
        k.setParamReverb(1.0f);
    }
    static void randomise(Spring& k, uint32_t& s)
    {
        k.setParamReverbTime(nextUnit(s));
        k.setParamSpringLength(nextUnit(s));
        k.setParamReverb(nextUnit(s));
        k.setParamBass(nextUnit(s));
        k.setParamLowDamping(nextUnit(s));
        k.setParamHighDamping(nextUnit(s));
        k.setParamInputMute(nextUnit(s) > 0.5f);
    }
    static bool onTargets(const Spring& k)
    {
        // The spring kernels take a plain int as lane index, so no enum cast is needed here.
        for (int lane = 0; lane < 12; ++lane) {
            if (k.current(lane) != k.target(lane))
                return false;
        }
        return true;
    }
};

// Explicit specializations match the exact kernel type, so each spring gets its own, empty apart
// from the static functions it inherits.
template <>
struct DelayReverbCase<QZ::DSP::VANE_SPRINGREVERB_STEREO::SpringReverb>
    : SpringReverbCase<QZ::DSP::VANE_SPRINGREVERB_STEREO::SpringReverb> {};
template <>
struct DelayReverbCase<QZ::DSP::VANE_SPRINGREVERB_MONO::SpringReverb>
    : SpringReverbCase<QZ::DSP::VANE_SPRINGREVERB_MONO::SpringReverb> {};

template <>
struct DelayReverbCase<QZ::DSP::VaneFreeverb> {
    static void loud(QZ::DSP::VaneFreeverb& k)
    {
        k.setRoomSize(1.0f);
        k.setDamping(1.0f);
        k.setWet(0.8f);
    }
    static void quick(QZ::DSP::VaneFreeverb& k)
    {
        k.setRoomSize(0.0f);
        k.setDamping(0.0f);
        k.setWet(1.0f);
    }
    // Seven draws and no tempo call, so a seed shared between kernels has moved on by a different
    // amount after this one than after the delays.
    static void randomise(QZ::DSP::VaneFreeverb& k, uint32_t& s)
    {
        k.setRoomSize(nextUnit(s));
        k.setDamping(nextUnit(s));
        k.setStereoSens(nextUnit(s));
        k.setLowPassFilter(nextUnit(s));
        k.setPreDelay(nextUnit(s));
        k.setWet(nextUnit(s));
        k.setParamInputMute(nextUnit(s) > 0.5f);
    }
    static bool onTargets(const QZ::DSP::VaneFreeverb& k)
    {
        // Covers the three gain lanes only; a true result says nothing about other state that may
        // still be moving.
        for (int lane = 0; lane < 3; ++lane) {
            const auto l = static_cast<QZ::DSP::VaneFreeverb::eGainLane>(lane);
            if (k.current(l) != k.target(l))
                return false;
        }
        return true;
    }
};

// Every delay and reverb kernel, for typed suites.
using DelayReverbKernelTypes =
    ::testing::Types<QZ::DSP::QuadDelay, QZ::DSP::DidavuRiredud, QZ::DSP::VANE_SPRINGREVERB_STEREO::SpringReverb,
                     QZ::DSP::VANE_SPRINGREVERB_MONO::SpringReverb, QZ::DSP::VaneFreeverb>;

} // namespace korvane_test
