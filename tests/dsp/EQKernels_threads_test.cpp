// The equaliser kernels' hand-over: setters on two threads and curve reads
// on a third while the audio thread processes; afterwards the kernel holds
// exactly the design of the last values, as if they had been set alone.
#include "dsp/src/EQ_Graphic_DSP.h"
#include "dsp/src/EQ_Param_DSP.h"
#include "dsp/src/EQ_Shelf_DSP.h"

#include "EQTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

namespace EQKernels_threads_test {

using namespace korvane_test;

namespace {

// Runs `sweeps` rounds of both setter lists on their own threads, curve reads
// on a third, and the audio thread's periods here; then a last round sets the
// final values and compares the ramp targets and the curve with a kernel that
// got only the final values.
template <class Kernel, class SetterA, class SetterB, class Final>
void expectEndStateOfLastValues(SetterA setA, SetterB setB, Final final)
{
    auto kernel = settledEQ<Kernel>(48000.0f, [](Kernel&) {});
    std::atomic<bool> running{true};
    std::thread a([&] {
        for (int i = 0; i < 300; ++i)
            setA(*kernel, static_cast<float>(i % 11) / 10.0f);
    });
    std::thread b([&] {
        for (int i = 0; i < 300; ++i)
            setB(*kernel, static_cast<float>(i % 7) / 6.0f);
    });
    std::thread reader([&] {
        unsigned curve[64];
        while (running.load())
            kernel->getFilterCurve(curve, 64, 40, true);
    });
    const std::vector<float> music(kEQPeriod, 0.25f);
    for (int period = 0; period < 200; ++period)
        runMono(*kernel, music);
    a.join();
    b.join();
    running = false;
    reader.join();

    final(*kernel);
    runMono(*kernel, std::vector<float>(20 * kEQPeriod, 0.25f));
    auto alone = settledEQ<Kernel>(48000.0f, final);
    for (int lane = 0; lane < std::remove_cvref_t<decltype(kernel->ramp())>::c_iLanes; ++lane)
        EXPECT_EQ(kernel->ramp().target(lane), alone->ramp().target(lane)) << lane;
    unsigned mine[64], theirs[64];
    kernel->getFilterCurve(mine, 64, 40, true);
    alone->getFilterCurve(theirs, 64, 40, true);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(mine[i], theirs[i]);
}

} // namespace

TEST(EQKernelsThreads, ShelfEndsOnTheLastValues)
{
    using QZ::DSP::EQ_Shelf;
    expectEndStateOfLastValues<EQ_Shelf>(
        [](EQ_Shelf& k, float x) { k.setGain_1(x), k.setFreq_2(x); },
        [](EQ_Shelf& k, float x) { k.setFreq_1(x), k.setVolume(x); },
        [](EQ_Shelf& k) { k.setGain_1(0.8f), k.setFreq_2(0.3f), k.setFreq_1(0.6f), k.setVolume(0.4f), k.setGain_2(0.1f); });
}

TEST(EQKernelsThreads, ParamEndsOnTheLastValues)
{
    using QZ::DSP::EQ_Param;
    expectEndStateOfLastValues<EQ_Param>(
        [](EQ_Param& k, float x) { k.setFreq_1(x), k.setGain_2(x); },
        [](EQ_Param& k, float x) { k.setBandwidth_1(x), k.setVolume(x), k.setFreq_2(x); },
        [](EQ_Param& k) {
            k.setFreq_1(0.2f), k.setGain_2(0.9f), k.setBandwidth_1(0.7f), k.setVolume(0.3f), k.setFreq_2(0.8f);
        });
}

TEST(EQKernelsThreads, GraphicEndsOnTheLastValues)
{
    using QZ::DSP::EQ_Graphic;
    expectEndStateOfLastValues<EQ_Graphic>(
        [](EQ_Graphic& k, float x) { k.setPitchMin(x), k.setGain(2, x); },
        [](EQ_Graphic& k, float x) { k.setGainRange(x), k.setGain(5, x), k.setVolume(x); },
        [](EQ_Graphic& k) {
            k.setPitchMin(0.1f), k.setGain(2, 0.9f), k.setGainRange(0.6f), k.setGain(5, 0.2f), k.setVolume(0.7f);
        });
}

}  // namespace EQKernels_threads_test
