// Driving a drive pedal kernel in tests the way its audio unit and the rack
// do: init, the rates, resume, the knob values, then one control tick before
// each slice of at most one control period, under the audio thread's
// floating-point mode.
#pragma once

#include "dsp/src/BigFuzzPsi_DSP.h"
#include "dsp/src/Cat_DSP.h"
#include "dsp/src/Demon_DSP.h"
#include "dsp/src/Distortion_DSP.h"
#include "dsp/src/FuzzAce_DSP.h"
#include "dsp/src/GainBoost_DSP.h"
#include "dsp/src/SansAmp_DSP.h"
#include "dsp/src/VaneTrebleBooster_DSP.h"
#include "dsp/src/Zedavedo_DSP.h"
#include "dsp/src/Zone_DSP.h"

#include "TubeKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace korvane_test {

// Every continuous knob of each pedal kernel, in registration order.
template <class K>
struct tKernelKnobs;
template <>
struct tKernelKnobs<QZ::DSP::Zedavedo> {
    using K = QZ::DSP::Zedavedo;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamVolume, &K::setParamTone,   &K::setParamDrive,
                                                  &K::setParamBass,   &K::setParamClean,  &K::setParamBright};
};
template <>
struct tKernelKnobs<QZ::DSP::GainBoost> {
    using K = QZ::DSP::GainBoost;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamGain};
};
template <>
struct tKernelKnobs<QZ::DSP::FuzzAce> {
    using K = QZ::DSP::FuzzAce;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamVolume, &K::setParamFuzz, &K::setParamBass,
                                                  &K::setParamTreble};
};
template <>
struct tKernelKnobs<QZ::DSP::BigFuzzPsi> {
    using K = QZ::DSP::BigFuzzPsi;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamVolume, &K::setParamSustain, &K::setParamTone,
                                                  &K::setParamBass, &K::setParamTreble};
};
template <>
struct tKernelKnobs<QZ::DSP::Cat> {
    using K = QZ::DSP::Cat;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamVolume, &K::setParamDistortion, &K::setParamFilter,
                                                  &K::setParamBass,   &K::setParamBalls,      &K::setParamTreble,
                                                  &K::setParamTone};
};
template <>
struct tKernelKnobs<QZ::DSP::Distortion> {
    using K = QZ::DSP::Distortion;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamTone, &K::setParamVolume, &K::setParamDrive,
                                                  &K::setParamBass, &K::setParamMid,    &K::setParamTreble};
};
template <>
struct tKernelKnobs<QZ::DSP::Zone> {
    using K = QZ::DSP::Zone;
    static constexpr void (K::*c_aAll[])(float) = {
        &K::setParamVolume,  &K::setParamBass,    &K::setParamMid,        &K::setParamMidFreq,
        &K::setParamTreble,  &K::setParamDistortion, &K::setParamPreBass, &K::setParamPreMidQ,
        &K::setParamPreMidFreq, &K::setParamPreTreble};
};
template <>
struct tKernelKnobs<QZ::DSP::Demon> {
    using K = QZ::DSP::Demon;
    static constexpr void (K::*c_aAll[])(float) = {
        &K::setParamVolume,  &K::setParamGain,   &K::setParamBass,  &K::setParamMid,
        &K::setParamTreble,  &K::setParamBottomF, &K::setParamBoostF, &K::setParamBassF,
        &K::setParamMidF,    &K::setParamTrebleF, &K::setParamBrightF};
};
template <>
struct tKernelKnobs<QZ::DSP::SansAmp> {
    using K = QZ::DSP::SansAmp;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamVolume, &K::setParamTreble, &K::setParamBass,
                                                  &K::setParamDrive,  &K::setParamAmp,    &K::setParamMicPos,
                                                  &K::setParamHot};
};
template <>
struct tKernelKnobs<QZ::DSP::VaneTrebleBooster> {
    using K = QZ::DSP::VaneTrebleBooster;
    static constexpr void (K::*c_aAll[])(float) = {&K::setParamBoost, &K::setParamBright};
};

// Every continuous knob of the kernel to x (the switches keep their values).
template <class K>
void setAllKnobs(K& kernel, float x)
{
    for (auto set : tKernelKnobs<K>::c_aAll)
        (kernel.*set)(x);
}

// init, the rates and resume, as a newly inserted pedal gets them.
template <class Kernel>
void prepareDrive(Kernel& kernel, float sampleRate, int period = kControlPeriod)
{
    startDSPOnce();
    kernel.init();
    kernel.m_fSampleRate = sampleRate;
    kernel.m_iControlPeriod = period;
    kernel.updateRateDependantValues();
    kernel.resume();
}

template <class Kernel>
std::unique_ptr<Kernel> newDrive(float sampleRate = 44100.0f, int period = kControlPeriod)
{
    auto kernel = std::make_unique<Kernel>();
    prepareDrive(*kernel, sampleRate, period);
    return kernel;
}

// Runs the inputs through the kernel in control periods (a tick before each);
// a block size below the period cuts each period into smaller buffers.
template <class Kernel>
tStereo runDrive(Kernel& kernel, const std::vector<float>& inL, const std::vector<float>& inR,
                 int period = kControlPeriod, int block = 0)
{
    AudioThreadMode mode;
    tStereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    if (block <= 0)
        block = period;
    for (size_t done = 0; done < inL.size(); done += period) {
        kernel.onControlRate();
        const size_t end = std::min(inL.size(), done + static_cast<size_t>(period));
        for (size_t at = done; at < end; at += block) {
            const int n = static_cast<int>(std::min(end - at, static_cast<size_t>(block)));
            const float* in[2] = {inL.data() + at, inR.data() + at};
            float* o[2] = {out.left.data() + at, out.right.data() + at};
            kernel.processBuffer(in, o, n);
        }
    }
    return out;
}

// The same mono signal on both inputs; returns the left output.
template <class Kernel>
std::vector<float> runMono(Kernel& kernel, const std::vector<float>& input, int period = kControlPeriod)
{
    return runDrive(kernel, input, input, period).left;
}

// The corner a one-pole coefficient stands for, with W = 6.283 / rate.
inline double cornerOf(float coefficient, double rate)
{
    return coefficient * rate / 6.283;
}

// A deterministic full-scale noise in -1 .. 1.
inline std::vector<float> noise(size_t frames, uint32_t seed = 12345)
{
    std::vector<float> x(frames);
    uint32_t state = seed;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
    }
    return x;
}

// The output of a linear volume: every sample the factor times the reference.
inline void expectScaled(const std::vector<float>& scaled, const std::vector<float>& reference, float factor)
{
    ASSERT_GT(peak(reference), 1e-3f);
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_NEAR(scaled[i], factor * reference[i], 1e-5f * (1.0f + std::fabs(reference[i]))) << i;
}

} // namespace korvane_test
