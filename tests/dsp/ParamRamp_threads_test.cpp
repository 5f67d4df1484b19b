#include "dsp/src/ParamRamp_DSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ParamRamp_threads_test {

using namespace QZ::DSP;

// A setter thread writes targets while the audio thread ticks and steps: no
// torn values, and once the setter is done the ramp lands on its last target.
TEST(ParamRampThreads, TargetsWrittenDuringProcessingArrive)
{
    ParamRamp8 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 44100.0f, 16);
    std::atomic<bool> done{false};

    std::thread setter([&] {
        for (int i = 1; i <= 2000; ++i)
            for (int l = 0; l < 8; ++l)
                ramp.setTarget(l, static_cast<float>(i * (l + 1)));
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        ramp.tick();
        for (int s = 0; s < 16; ++s)
            ramp.advance();
    }
    setter.join();
    for (int p = 0; p < 200; ++p) {
        ramp.tick();
        for (int s = 0; s < 16; ++s)
            ramp.advance();
    }
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(ramp.currentLane(l), 2000.0f * (l + 1)) << l;
}

}  // namespace ParamRamp_threads_test
