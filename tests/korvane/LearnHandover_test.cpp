// Learning a controller hands over from the event thread to the main
// thread: through the audio path a learn, a learned press and a selector's
// first press make no heap call; the main thread's service then makes the
// pedal, the assignment and their undo steps as a learn always did.
#include "HeapCallCounter.h"
#include "LearnHost.h"
#include "RemoteControlRig.h"

#include "src/database/GateTable_DB.h"

#include <gtest/gtest.h>

namespace korvane_test::LearnHandover_test {
namespace {

const AbstractFingerprint kPrevBank{0x00000617u};

// How a learn is armed before the controller moves.
enum class eArm { eParameterNewControl, eParameterKnownControl, eEditor };

TEST(LearnHandover, ALearnThroughTheAudioPathMakesNoHeapCallAndTheServiceMakesIt)
{
    for (const eArm arm : {eArm::eParameterNewControl, eArm::eParameterKnownControl, eArm::eEditor}) {
        SCOPED_TRACE(static_cast<int>(arm));
        LearnHost host;
        DB::AELayer& layer = host.remote().getAELayer();
        ParameterBase& volume = host.masterVolume();
        AbstractFingerprint pedal = DB::kNoAbstractFingerprint;
        if (arm == eArm::eParameterKnownControl) {
            pedal = layer.addPedal();
            layer.addRealAbstraction(kCC7, pedal);
        }
        if (arm == eArm::eEditor) {
            pedal = layer.addPedal();
            layer.learnEvent(pedal);
        } else {
            host.remote().setRemoteControlLearner(&volume);
        }
        volume.setNormedValue(0.5f);

        host.sendMidi(0xB0, 7, 127);
        {
            HeapCallCounter counter;
            host.render();
            EXPECT_EQ(counter.calls(), 0);
        }
        // Taken, not yet made.
        EXPECT_EQ(host.remote().getRemoteControlLearner(), nullptr);
        EXPECT_FALSE(layer.isLearning(pedal));
        EXPECT_TRUE(host.remote().hasPendingLearns());
        EXPECT_FLOAT_EQ(volume.getNormedValue(), 0.5f);

        host.control().serviceMainThread();
        EXPECT_FALSE(host.remote().hasPendingLearns());
        if (arm == eArm::eEditor) {
            EXPECT_EQ(layer.getAssignment(kCC7), pedal);
            EXPECT_EQ(host.undoName(), "Event Learn");
            continue;
        }
        EXPECT_EQ(host.remote().getRemoteControlName(&volume), "Controller 1 (MIDI CC: # 7)");
        EXPECT_EQ(host.remote().getFixedAssignments(), (DB::RemoteControlDatabase::tAssignments{{kController1, &volume}}));
        EXPECT_FLOAT_EQ(volume.getNormedValue(), 1.0f); // the learning event's value
        EXPECT_EQ(host.undoName(), "Set Remote Control");

        // Learned: the controller drives the volume through the audio path.
        host.sendMidi(0xB0, 7, 0);
        {
            HeapCallCounter counter;
            host.render();
            EXPECT_EQ(counter.calls(), 0);
        }
        EXPECT_FLOAT_EQ(volume.getNormedValue(), 0.0f);
    }
}

TEST(LearnHandover, ALearnedSwitchPressTogglesOnceAndKeepsItsPressedState)
{
    RemoteRig rig;
    Parameter<bool>& invert = rig.invert();
    const AbstractFingerprint pedal = rig.pedalFor(kSwitch1);
    rig.remote().setRemoteControlLearner(&invert);
    rig.remote().doEvent(footSwitch(0, 1.0f)); // the learning press
    rig.remote().doEvent(footSwitch(0, 1.0f)); // held: no second edge once assigned
    rig.remote().takeUpLearns();
    EXPECT_EQ(rig.remote().getParameterForSource(pedal), &invert);
    EXPECT_EQ(invert.getNormedValue(), 1.0f);
    rig.remote().doEvent(footSwitch(0, 1.0f));
    EXPECT_EQ(invert.getNormedValue(), 1.0f);
    rig.remote().doEvent(footSwitch(0, 0.0f));
    rig.remote().doEvent(footSwitch(0, 1.0f));
    EXPECT_EQ(invert.getNormedValue(), 0.0f);
}

TEST(LearnHandover, FirstPressesRecordTheirStateWithoutAHeapCall)
{
    RemoteRig rig;
    // A bank selector, a switch pedal driving a switch parameter, and a
    // switch pedal driving nothing (only its modulator).
    rig.layer().addRealAbstraction(footSwitch(4, 0.0f).getFingerprint(), kPrevBank);
    rig.remote().setRemoteControl(&rig.invert(), rig.pedalFor(footSwitch(1, 0.0f).getFingerprint()));
    const AbstractFingerprint free = rig.pedalFor(footSwitch(2, 0.0f).getFingerprint());
    for (int number : {4, 1, 2}) {
        SCOPED_TRACE(number);
        HeapCallCounter counter;
        rig.remote().doEvent(footSwitch(number, 1.0f));
        EXPECT_EQ(counter.calls(), 0);
    }
    EXPECT_TRUE(rig.remote().hasOldGate(kPrevBank));
    EXPECT_TRUE(rig.remote().getOldGate(kPrevBank));
    EXPECT_TRUE(rig.remote().hasOldModGate(free));
    EXPECT_EQ(rig.invert().getNormedValue(), 1.0f);
    HeapCallCounter counter;
    EXPECT_TRUE(rig.layer().setOldGate(AbstractFingerprint{0x00050817u}, true)); // a selector never pressed
    EXPECT_EQ(counter.calls(), 0);
}

TEST(LearnHandover, ALeavingParameterStopsLearningAndItsWaitingLearnIsVoid)
{
    RemoteRig rig;
    rig.remote().setRemoteControlLearner(&rig.gain());
    rig.remote().removeConnectionsToTarget(&rig.gain());
    EXPECT_EQ(rig.remote().getRemoteControlLearner(), nullptr);

    rig.remote().setRemoteControlLearner(&rig.gain());
    rig.remote().doEvent(controlChange(7, 127));
    rig.remote().removeConnectionsToTarget(&rig.gain());
    rig.remote().takeUpLearns();
    EXPECT_TRUE(rig.remote().getPresetAssignments().empty());
    EXPECT_EQ(rig.layer().getNumPedals(), 0);

    // A later learn of a parameter at the same place is made.
    rig.remote().setRemoteControlLearner(&rig.gain());
    rig.remote().doEvent(controlChange(7, 127));
    rig.remote().takeUpLearns();
    EXPECT_EQ(rig.remote().getRemoteControlForTarget(&rig.gain()), kController1);
}

TEST(GateTable, HoldsItsCapacityAndThenKeepsNoStateForNewControls)
{
    DB::GateTable gates;
    auto key = [](uint32_t n) { return AbstractFingerprint{0x00000117u | n << 16}; };
    for (uint32_t n = 0; n < DB::GateTable::kCapacity; ++n)
        gates.set(key(n), n % 2 == 1);
    const AbstractFingerprint extra{0x00000517u};
    gates.set(extra, true);
    EXPECT_FALSE(gates.has(extra));
    EXPECT_FALSE(gates.get(extra));
    for (uint32_t n = 0; n < DB::GateTable::kCapacity; ++n) {
        ASSERT_TRUE(gates.has(key(n))) << n;
        EXPECT_EQ(gates.get(key(n)), n % 2 == 1) << n;
    }
    DB::GateTable fresh;
    EXPECT_FALSE(fresh.get(extra)); // adds false
    EXPECT_TRUE(fresh.has(extra));
}

} // namespace
} // namespace korvane_test
