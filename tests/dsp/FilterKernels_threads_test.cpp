// Setters of the filter and wah kernels on another thread while the audio
// thread runs: the output stays finite, and once the setters stop, the
// kernel settles exactly where a kernel set only to the last values does.
#include "ModulationRig.h"

#include "dsp/src/AutoFilter_DSP.h"
#include "dsp/src/FourPoleFilter_DSP.h"
#include "dsp/src/TalkWah_DSP.h"
#include "dsp/src/VaneBaby_DSP.h"
#include "dsp/src/WahWah_DSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace FilterKernels_threads_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// Every setter of the kernel at once, to v (0..1).
void setAll(FourPoleFilter& k, float v)
{
    k.setParamCutOff(v);
    k.setParamResonance(1.0f - v);
    k.setParamCrossFadeLBH(v);
    k.setParamCrossFade24(v);
}
void setAll(WahWah& k, float v)
{
    k.setParamPedal(v);
    k.setParamLpBpHp(1.0f - v);
    k.setParamResMax(v);
    k.setParamPitchMax(v);
}
void setAll(VaneBaby& k, float v) { k.setParamPedal(v); }
void setAll(TalkWah& k, float v)
{
    k.setParamMouth(v);
    k.setParamSize(1.0f - v);
    k.setParamTrbl(v > 0.5f);
}
void setAll(AutoFilter& k, float v)
{
    k.setParamSens(v);
    k.setParamRange(v);
    k.setParamPeak(1.0f - v);
    k.setParamMode(v);
    k.setParamWet(v);
    k.setParamUpDown(v > 0.5f);
}

template <class K>
class FilterKernelThreads : public ::testing::Test {};
using Kernels = ::testing::Types<FourPoleFilter, WahWah, VaneBaby, TalkWah, AutoFilter>;
TYPED_TEST_SUITE(FilterKernelThreads, Kernels);

TYPED_TEST(FilterKernelThreads, SettersWhileProcessingEndWhereTheLastValuesLead)
{
    AudioThreadMode mode;
    KernelRig<TypeParam> live, reference;
    live.setRate(44100.0f);
    reference.setRate(44100.0f);
    const std::vector<float> in = sine(440.0, 44100.0, 128);
    std::vector<float> l, r;
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int i = 0; i < 2000; ++i)
            setAll(live.kernel(), static_cast<float>(i % 101) / 100.0f);
        setAll(live.kernel(), 0.3f);
        done.store(true);
    });
    while (!done.load()) {
        live.runMono(in, l, r);
        for (float y : l)
            ASSERT_TRUE(std::isfinite(y));
    }
    setter.join();
    setAll(reference.kernel(), 0.3f);
    for (int i = 0; i < 40; ++i) {
        live.runMono(in, l, r);
        reference.runMono(in, l, r);
    }
    for (int lane = 0; lane < std::decay_t<decltype(live.kernel().ramp())>::c_iLanes; ++lane)
        EXPECT_FLOAT_EQ(live.kernel().ramp().currentLane(lane), reference.kernel().ramp().currentLane(lane)) << lane;
}

} // namespace

}  // namespace FilterKernels_threads_test
