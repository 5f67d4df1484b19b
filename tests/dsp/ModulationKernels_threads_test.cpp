// Setters on one thread, the lamp (where there is one) read on another, while
// the audio thread processes: the kernels hand the settings over without a
// data race, the output stays finite, and the end state depends only on the
// last settings, not on how they interleaved with the audio.
#include "ModulationRig.h"

#include "dsp/src/Dizuva2_DSP.h"
#include "dsp/src/FlangerTC_DSP.h"
#include "dsp/src/PhaserMXR_DSP.h"
#include "dsp/src/Rotator_DSP.h"
#include "dsp/src/VaneEnsemble_DSP.h"
#include "dsp/src/VanePhaserBT_DSP.h"
#include "dsp/src/VaneTremolo_DSP.h"
#include "dsp/src/ViveziRerereda_DSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ModulationKernels_threads_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// Setting number i (any i) of each kernel: the values cycle through 0..1.
void setting(VaneTremolo& k, int i)
{
    // The value steps by 0.1 with a period of 11, which shares no factor with the 4 cases, so 44
    // settings in a row give each setter that takes x all eleven values from 0 to 1.
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 4) {
    case 0: k.setParamRate(x); break;
    case 1: k.setParamTempoSync(i % 3 == 0); break;
    case 2: k.setParamWidth(x); break;
    default: k.setParamIntens(x);
    }
}
void setting(VanePhaserBT& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 5) {
    case 0: k.setParamNotches(1 + i % 5); break;
    // Cases come round every 5 settings, an odd step, so the colour alternates: i = 1 gives 1, i =
    // 6 gives 0.
    case 1: k.setParamColor(i % 2); break;
    case 2: k.setParamColorStrength(x); break;
    case 3: k.setParamDryWet(x); break;
    default: k.setParamFreq1(x);
    }
}
void setting(VaneEnsemble& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 4) {
    case 0: k.setParamMode(i % 3 == 0); break;
    case 1: k.setParamMix(x); break;
    case 2: k.setParamVibratoRate(x); break;
    default: k.setParamVolume(x);
    }
}
void setting(PhaserMXR& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 4) {
    // Runs through all the counts from 2 to 8, since 7 and 4 share no factor: i = 0, 4, 8 give 2,
    // 6, 3.
    case 0: k.setParamNotches(2 + i % 7); break;
    case 1: k.setParamColor(x); break;
    case 2: k.setParamDryWet(x); break;
    default: k.setParamInvert(i % 3 == 0);
    }
}
void setting(ViveziRerereda& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 4) {
    case 0: k.setParamDepth(x); break;
    case 1: k.setParamStatic(i % 3 == 0); break;
    case 2: k.setParamColor(x); break;
    default: k.setParamDryWet(x);
    }
}
void setting(FlangerTC& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 4) {
    // Successive mode changes are 4 apart, so i = 0, 4, 8 select modes 0, 1 and 2 in turn.
    case 0: k.setMode(static_cast<FlangerTC::eMode>(i % 3)); break;
    case 1: k.setIntensity(x); break;
    case 2: k.setWidth(x); break;
    default: k.setStereo(i % 2 == 0);
    }
}
void setting(Dizuva2& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 5) {
    case 0: k.setParamMaxPitchShift(x); break;
    case 1: k.setParamPedal(x); break;
    case 2: k.setParamDizuvaDelay(x); break;
    case 3: k.setParamWet(x); break;
    default: k.setParamFeedback(x);
    }
}
void setting(Rotator& k, int i)
{
    const float x = static_cast<float>(i % 11) / 10.0f;
    switch (i % 5) {
    // The switch is passed as 1.0 or 0.0: i = 0 gives 1, i = 5 and 10 give 0, i = 15 gives 1
    // again.
    case 0: k.setParamSlowFast(static_cast<float>(i % 3 == 0)); break;
    case 1: k.setParamTrblFast(x); break;
    case 2: k.setParamBalance(x); break;
    case 3: k.setParamWet(x); break;
    default: k.setParamCabinetTone(static_cast<float>(i % 2));
    }
}

// What the last settings decide, once ramps and fades have settled.
std::vector<float> settled(VaneTremolo& k) { return {k.syncState().m_fPhaseIncrement}; }
std::vector<float> settled(VanePhaserBT& k)
{
    // Ramp targets are read, not the ramps' momentary values; the integer count becomes a float so
    // that one vector holds everything compared.
    return {static_cast<float>(k.activeSections()), k.activeFeedback(), k.ramp().target(VanePhaserBT::eWet),
            k.sweepCentreTarget()};
}
std::vector<float> settled(VaneEnsemble& k)
{
    return {k.lfoIncrement(), k.ramp().target(VaneEnsemble::eDryLeft), k.ramp().target(VaneEnsemble::eCentre)};
}
std::vector<float> settled(PhaserMXR& k)
{
    return {static_cast<float>(k.innerStages()), k.ramp().target(PhaserMXR::eWet), k.ramp().target(PhaserMXR::eFeedback)};
}
std::vector<float> settled(ViveziRerereda& k)
{
    return {k.centreDelay(), k.ramp().target(ViveziRerereda::eDry), k.ramp().target(ViveziRerereda::eOutput)};
}
std::vector<float> settled(FlangerTC& k)
{
    return {static_cast<float>(k.modeInEffect()), k.intensity(), k.stereoAmount(), k.fadeGain()};
}
std::vector<float> settled(Dizuva2& k)
{
    return {k.ratio(), k.windowFrequency(), k.sweepCentreMs(), k.ramp().target(Dizuva2::eWet),
            k.ramp().target(Dizuva2::eFeedback)};
}
std::vector<float> settled(Rotator& k)
{
    return {k.treble().fTargetSpeed, k.wet(), static_cast<float>(k.isCabinetTone()), k.trebleGains().lane(0)};
}

// The LFO lamp, where the kernel has one.
template <class K>
float lampOf(K& k)
{
    // The branches not taken are discarded at compile time, so a kernel needs neither lamp method
    // to be tested; it then reads as a constant 0.
    if constexpr (requires { k.displayLfoLamp(); })
        return k.displayLfoLamp();
    else if constexpr (requires { k.getLFOLamp(); })
        return k.getLFOLamp();
    else
        return 0.0f;
}

template <class Rig>
class KernelThreads : public ::testing::Test {};

using Rigs = ::testing::Types<KernelRig<VaneTremolo>, KernelRig<VanePhaserBT>, KernelRig<VaneEnsemble>,
                              KernelRig<PhaserMXR>, KernelRig<ViveziRerereda>, FlangerRig, KernelRig<Dizuva2>,
                              KernelRig<Rotator>>;
TYPED_TEST_SUITE(KernelThreads, Rigs);

TYPED_TEST(KernelThreads, SettersRaceTheAudioThreadSafely)
{
    // The last round fixes the end state: with four cases, i = 3996 to 3999 make the final call to
    // each setter, with x = 0.3, 0.4, 0.5 and 0.6.
    constexpr int c_iSettings = 4000;
    TypeParam racing, quiet;
    // Must come before the threads start: it hands over the delay memory and sample rate, which
    // are not part of the race under test.
    for (TypeParam* rig : {&racing, &quiet})
        rig->setRate(48000.0f);
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int i = 0; i < c_iSettings; ++i)
            setting(racing.kernel(), i);
        done.store(true);
    });
    // A NaN or infinity stays in the running sum, so one check after the loop covers every
    // reading.
    std::thread display([&] {
        float sum = 0.0f;
        while (!done.load())
            sum += lampOf(racing.kernel());
        EXPECT_TRUE(std::isfinite(sum));
    });
    std::vector<float> in(128, 0.25f), l(128), r(128);
    // The test's own thread plays the audio thread; how many blocks run before the setter finishes
    // is left to the scheduler.
    while (!done.load()) {
        // 128 frames equal the rigs' default control period, so a kernel with a control tick gets
        // exactly one at the start of each block.
        racing.run(in.data(), in.data(), l.data(), r.data(), 128);
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
    }
    // Both threads use locals by reference, so they must end before the kernel is read below.
    setter.join();
    display.join();

    // The same settings without a race: the same state once both have
    // settled (ramps and fades done).
    for (int i = 0; i < c_iSettings; ++i)
        setting(quiet.kernel(), i);
    // 12800 frames, about 0.27 s at 48 kHz. The racing kernel also takes up here settings posted
    // after its last block, while the quiet one meets its first audio.
    for (int block = 0; block < 100; ++block) {
        racing.run(in.data(), in.data(), l.data(), r.data(), 128);
        quiet.run(in.data(), in.data(), l.data(), r.data(), 128);
    }
    // Compared exactly, without tolerance. The racing kernel has run for longer, so only values
    // that don't depend on elapsed time belong in settled().
    EXPECT_EQ(settled(racing.kernel()), settled(quiet.kernel()));
}

} // namespace

}  // namespace ModulationKernels_threads_test
