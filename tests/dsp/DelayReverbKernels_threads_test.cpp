// The delay and reverb kernels' hand-over: setters (and tempo notifications)
// from another thread while the audio thread ticks and processes. The result
// depends only on the settings as they finally stand, never on how the
// writes interleaved with the audio thread.
#include "DelayReverbCases.h"

#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

namespace DelayReverbKernels_threads_test {

using namespace korvane_test;

namespace {

template <class K>
class DelayReverbHandover : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }
    using Case = DelayReverbCase<K>;
};

TYPED_TEST_SUITE(DelayReverbHandover, DelayReverbKernelTypes);

} // namespace

TYPED_TEST(DelayReverbHandover, SettingsFromAnotherThreadEndWhereTheLastOnesSay)
{
    DelayRig<TypeParam> busy(44100.0f);
    DelayRig<TypeParam> calm(44100.0f);
    std::atomic<bool> done{false};
    std::thread setter([&] {
        uint32_t seed = 7;
        for (int i = 0; i < 300; ++i)
            TestFixture::Case::randomise(*busy, seed);
        done.store(true);
    });
    const std::vector<float> x = noise(256, 0.5f, 3);
    while (!done.load())
        busy.run(x);
    setter.join();

    // The same final settings for both; both empty and settled.
    for (auto* rig : {&busy, &calm}) {
        uint32_t seed = 1234;
        TestFixture::Case::randomise(**rig, seed);
        (*rig)->onBPMChanged(120.0);
        // The four-tap delay's oscillators run on through a resume: without
        // modulation their phase does not matter.
        if constexpr (std::is_same_v<TypeParam, QZ::DSP::QuadDelay>)
            (*rig)->setParamModDepth(0.0f);
        rig->ticks(40);
        (*rig)->resume();
    }
    const std::vector<float> probe = noise(8192, 0.5f, 11);
    const tStereo a = busy.run(probe);
    const tStereo b = calm.run(probe);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

}  // namespace DelayReverbKernels_threads_test
