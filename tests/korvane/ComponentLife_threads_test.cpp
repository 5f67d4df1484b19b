// Parameter writes and switching from another thread while the audio thread
// runs the rack: every write ends in one store that the audio thread takes
// up at its next slice, and the output stays within what the gains allow.
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ComponentLife_threads_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

TEST(ComponentThreads, ParameterWritesFromAnotherThreadDuringAudio)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    insertIntoRack(db, new HostOutComponent());
    auto* gain = new GainStageComponent();
    insertIntoRack(db, gain);
    AUDIO::Rack& rack = db.audioRack();
    HostBlock settle(1024, 0.5f, 0.5f);
    settle.run(rack); // past the fade-in after the compilation
    ParameterBase* onOff = gain->getAudio()->findParameterByName("On/Off");
    Parameter<float>* level = gain->unit()->m_pGain;

    std::atomic<bool> stop{false};
    std::atomic<bool> outOfRange{false};
    std::atomic<int> slices{0};
    std::thread audio([&] {
        HostBlock block(128, 0.5f, 0.5f);
        while (!stop.load()) {
            block.run(rack);
            for (float v : block.out(0)) {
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
    HostBlock last(8192, 0.5f, 0.5f);
    last.run(rack);
    EXPECT_FALSE(gain->isSuspended());
    EXPECT_EQ(last.out(0).back(), 0.75f);
    float value = 0.0f;
    level->getValue(value);
    EXPECT_EQ(value, 1.5f);
}

} // namespace

}  // namespace ComponentLife_threads_test
