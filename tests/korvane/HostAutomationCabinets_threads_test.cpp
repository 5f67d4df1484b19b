// A cabinet whose switch-off fade ends is suspended on the audio thread,
// which changes the state of its slot in the head, while the compile asks
// the head whether it takes host automation (ThreadSanitizer watches the
// slot states).
#include "CabinetRig.h"

#include "ab/src/ThreadRole_AB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace HostAutomationCabinets_threads_test {

using namespace korvane_test;

TEST(HostAutomationCabinetsThreads, TheHeadTakesHostAutomationWhileACabinetIsSuspendedOnTheAudioThread)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* second = rig.addCabinet();
    rig.compile();
    ASSERT_EQ(head->getNumPluggedInSubCabs(), 2);
    std::atomic<int> switches{0};
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        const QZ::AB::ThreadRole::Scope role(QZ::AB::eThreadAudio);
        while (!stop.load()) {
            second->suspend();
            second->resume();
            switches.fetch_add(1);
        }
    });
    // Until the cabinet has switched between two questions 50 times.
    int seen = switches.load();
    for (int interleaved = 0; interleaved < 50;) {
        EXPECT_TRUE(head->takesHostAutomation());
        const int now = switches.load();
        interleaved += now != seen ? 1 : 0;
        seen = now;
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(head->getSubCabState(second->getSubCabID()), CabinetHead::eSubCabActive);
}

} // namespace HostAutomationCabinets_threads_test
