// Parameter writes and switching from another thread while the audio thread
// runs the rack: every write ends in one store that the audio thread takes
// up at its next slice, and the output stays within what the gains allow.
#include "ComponentHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

TEST(ComponentThreads, ParameterWritesFromAnotherThreadDuringAudio)
{
    FakeDatabase db;
    RackHarness rack(&db);
    rack.insert(new HostInComponent());
    auto* gain = new GainStageComponent();
    rack.insert(gain);
    ParameterBase* onOff = gain->getAudio()->findParameterByName("On/Off");
    Parameter<float>* level = gain->unit()->m_pGain;

    std::vector<float> in(128, 0.5f);
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfRange{false};
    std::atomic<int> slices{0};
    std::thread audio([&] {
        std::vector<float> outL(128), outR(128);
        while (!stop.load()) {
            rack.process(in.data(), in.data(), outL.data(), outR.data(), 128);
            for (float v : outL) {
                // Wet is 0.5 x 0.5 or 0.5 x 1.5, dry is 0.5: any blend lies in 0.25..0.75.
                if (!(v >= 0.25f - 1e-6f && v <= 0.75f + 1e-6f))
                    outOfRange = true;
            }
            slices.fetch_add(1);
        }
    });

    for (int i = 0; i < 400; ++i) {
        level->setNormedValue(i % 2 == 0 ? 0.25f : 0.75f);
        if (i % 50 == 10)
            onOff->setValue(false);
        if (i % 50 == 30)
            onOff->setValue(true);
        std::this_thread::yield();
    }
    level->setNormedValue(0.75f);
    onOff->setValue(true);
    while (slices.load() < 50)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_FALSE(outOfRange.load());
    // After the last write has settled (a full fade), the output is wet only.
    std::vector<float> outL(8192), outR(8192);
    std::vector<float> longIn(8192, 0.5f);
    rack.process(longIn.data(), longIn.data(), outL.data(), outR.data(), 8192);
    EXPECT_FALSE(gain->isSuspended());
    EXPECT_EQ(outL.back(), 0.75f);
    float value = 0.0f;
    level->getValue(value);
    EXPECT_EQ(value, 1.5f);
}

} // namespace
