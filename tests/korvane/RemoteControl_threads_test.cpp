// Controller events on one thread while another edits the assignments and
// the controller layer: every map the event path reads is changed only
// under its lock.
#include "RemoteControlRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace korvane_test::RemoteControl_threads_test {
namespace {

TEST(RemoteControlThreads, EventsRunWhileAssignmentsAndPedalsChange)
{
    RemoteRig rig;
    const AbstractFingerprint pedal = rig.pedalFor(kCC7);
    rig.pedalFor(kSwitch1);
    std::atomic<bool> stop{false};
    std::thread events([&] {
        uint8_t value = 0;
        while (!stop.load()) {
            rig.remote().doEvent(controlChange(7, value));
            rig.remote().doEvent(footSwitch(0, value & 1 ? 1.0f : 0.0f));
            value = static_cast<uint8_t>((value + 1) & 0x7F);
        }
    });
    for (int i = 0; i < 40; ++i) {
        rig.remote().setRemoteControl(&rig.gain(), pedal);
        rig.remote().setRemoteControl(&rig.invert(), kSwitch1);
        const AbstractFingerprint extra = rig.layer().addPedal();
        rig.layer().removeElement(extra);
        rig.remote().removeRemoteControl(&rig.gain());
        rig.remote().removeRemoteControl(&rig.invert());
    }
    stop.store(true);
    events.join();
    EXPECT_TRUE(rig.remote().getPresetAssignments().empty());
    EXPECT_EQ(rig.layer().getAssignment(kCC7), pedal);
}

} // namespace
} // namespace korvane_test
