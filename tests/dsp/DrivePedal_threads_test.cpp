// Setters, rate changes and resumes from other threads while the audio thread
// processes: no torn values, and the end state is the one the last values
// give, whatever order the threads' writes arrived in.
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

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace DrivePedal_threads_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

constexpr int c_iPeriod = 64;

template <class K>
using Setter = void (K::*)(float);

// Two threads move one knob each (the second also changes the rate and
// resumes; a kernel with one knob gets no second) while this thread
// processes; afterwards the knobs sit at their last values and the kernel
// sounds exactly like one set up with them.
template <class K>
void hammer(Setter<K> first, Setter<K> second)
{
    const auto input = sine(150.0f, 0.4f, 44100.0f, c_iPeriod);
    auto kernel = newDrive<K>(44100.0f, c_iPeriod);
    std::atomic<int> running{2};
    std::thread a([&] {
        for (int i = 0; i <= 400; ++i)
            (kernel.get()->*first)((i % 7) / 7.0f);
        (kernel.get()->*first)(0.9f);
        running.fetch_sub(1);
    });
    std::thread b([&] {
        for (int i = 0; i <= 200; ++i) {
            if (second != nullptr)
                (kernel.get()->*second)((i % 5) / 5.0f);
            if (i % 50 == 0) {
                kernel->m_fSampleRate = i % 100 == 0 ? 48000.0f : 44100.0f;
                kernel->updateRateDependantValues();
                kernel->resume();
            }
        }
        kernel->m_fSampleRate = 44100.0f;
        kernel->updateRateDependantValues();
        if (second != nullptr)
            (kernel.get()->*second)(0.1f);
        running.fetch_sub(1);
    });
    while (running.load() > 0)
        runMono(*kernel, input, c_iPeriod);
    a.join();
    b.join();
    kernel->resume();

    auto reference = newDrive<K>(44100.0f, c_iPeriod);
    (reference.get()->*first)(0.9f);
    if (second != nullptr)
        (reference.get()->*second)(0.1f);
    const auto signal = sine(150.0f, 0.4f, 44100.0f, 4096);
    const auto expected = runMono(*reference, signal, c_iPeriod);
    EXPECT_EQ(runMono(*kernel, signal, c_iPeriod), expected);
}

} // namespace

TEST(DrivePedalThreads, ZedavedoDriveAndBright)
{
    hammer<Zedavedo>(&Zedavedo::setParamDrive, &Zedavedo::setParamBright);
}

TEST(DrivePedalThreads, GainBoost)
{
    hammer<GainBoost>(&GainBoost::setParamGain, nullptr);
}

TEST(DrivePedalThreads, FuzzAceFuzzAndTreble)
{
    hammer<FuzzAce>(&FuzzAce::setParamFuzz, &FuzzAce::setParamTreble);
}

TEST(DrivePedalThreads, BigFuzzPsiVolumeAndTone)
{
    hammer<BigFuzzPsi>(&BigFuzzPsi::setParamVolume, &BigFuzzPsi::setParamTone);
}

TEST(DrivePedalThreads, CatDistortionAndTone)
{
    hammer<Cat>(&Cat::setParamDistortion, &Cat::setParamTone);
}

TEST(DrivePedalThreads, DistortionToneAndVolume)
{
    hammer<Distortion>(&Distortion::setParamTone, &Distortion::setParamVolume);
}

TEST(DrivePedalThreads, MeZonePreMidQAndFreq)
{
    hammer<Zone>(&Zone::setParamPreMidQ, &Zone::setParamPreMidFreq);
}

TEST(DrivePedalThreads, DemonVolumeAndMid)
{
    hammer<Demon>(&Demon::setParamVolume, &Demon::setParamMid);
}

TEST(DrivePedalThreads, TransAmpVolumeAndTreble)
{
    hammer<SansAmp>(&SansAmp::setParamVolume, &SansAmp::setParamTreble);
}

TEST(DrivePedalThreads, TrebleBoosterBoostAndBright)
{
    hammer<VaneTrebleBooster>(&VaneTrebleBooster::setParamBoost, &VaneTrebleBooster::setParamBright);
}

}  // namespace DrivePedal_threads_test
