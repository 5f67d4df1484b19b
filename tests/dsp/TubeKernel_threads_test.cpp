// Settings and speaker loads arrive from another thread while the audio
// thread runs the kernel: the kernel takes them up whole at its ticks and
// ends in the state the last settings give.
#include "dsp/src/VaneZeruz_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace TubeKernel_threads_test {

using namespace korvane_test;
using QZ::DSP::VaneZeruz;

TEST(TubeKernelThreads, SettersFromAnotherThreadEndInTheLastSettings)
{
    auto live = std::make_unique<VaneZeruz>();
    prepareKernel(*live, 48000.0f);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        const std::vector<float> input = sine(220.0f, 0.2f, 48000.0f, 128);
        while (!done.load())
            runKernel(*live, input);
    });
    float row[24];
    std::copy(std::begin(kResonantSpeakerRow), std::end(kResonantSpeakerRow), row);
    for (int i = 0; i < 300; ++i) {
        const float v = static_cast<float>(i % 10) / 9.0f;
        live->setParamBass(v);
        live->setParamMid(1.0f - v);
        live->setParamVariac(v);
        row[23] = v;
        live->setCabinetImpedance(i % 26, (i % 3) != 0 ? row : nullptr);
        if (i % 50 == 0)
            live->resume();
    }
    // The last settings: bass 1, mid 0, variac 1, load with coupling 0.5.
    live->setParamBass(1.0f);
    live->setParamMid(0.0f);
    live->setParamVariac(1.0f);
    row[23] = 0.5f;
    live->setCabinetImpedance(5, row);
    done.store(true);
    audio.join();
    live->onControlRate();

    auto expected = kernelWith<VaneZeruz>(
        [&](VaneZeruz& k) {
            k.setParamBass(1.0f);
            k.setParamMid(0.0f);
            k.setParamVariac(1.0f);
            k.setCabinetImpedance(5, row);
        },
        48000.0f);
    for (int lane = 0; lane < 8; ++lane)
        EXPECT_EQ(live->ramp().target(lane), expected->ramp().target(lane)) << lane;
    EXPECT_EQ(live->model().fBassLowPass, expected->model().fBassLowPass);
    EXPECT_EQ(live->supply().fBPlus, expected->supply().fBPlus);
    EXPECT_EQ(live->gridBias(), expected->gridBias());
    EXPECT_EQ(live->outputCoupling(), expected->outputCoupling());
    EXPECT_EQ((live->speakerLoad().vA1 - expected->speakerLoad().vA1).sum(), 0.0f);
}

}  // namespace TubeKernel_threads_test
