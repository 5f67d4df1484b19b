// What a foot-controller panel shows for each control: nothing when the
// control is unmapped, the controller's name alone for a preset or bank
// function, and the listening parameter with its component.
#include "RemoteControlRig.h"

#include "src/components/ZOVuruzi/FootControllerAssignment_COMP.h"
#include "src/database/Stompdesk2Event_AUDIO.h"

#include <gtest/gtest.h>

namespace FootControllerAssignment_test {

using namespace korvane_test;
using QZ::VANE::COMP::FootControllerAssignment;

namespace {
// The same helper makes the fingerprint that is bound and the one that is looked up, so both come
// from an event set up with value 0.
RealFingerprint stompdeskControl(int control)
{
    QZ::VANE::AUDIO::Stompdesk2Event event;
    event.setupEvent(control, 0.0f);
    return event.getFingerprint();
}
} // namespace

TEST(FootControllerAssignment, UnmappedPresetFunctionAndParameter)
{
    RemoteRig rig;
    // Control 2 is asked for before anything is bound to it. The answer is three empty texts and a
    // false flag, not an error.
    const FootControllerAssignment none = FootControllerAssignment::of(rig.remote(), stompdeskControl(2));
    EXPECT_EQ(none.controller, "");
    EXPECT_EQ(none.component, "");
    EXPECT_EQ(none.parameter, "");
    EXPECT_FALSE(none.presetOrBank);

    const AbstractFingerprint preset = rig.layer().addPresetSelect();
    // Binding the fingerprint to the preset abstraction changes the answer to the same lookup: a
    // name and the flag, but still no parameter text.
    rig.layer().addRealAbstraction(stompdeskControl(2), preset);
    const FootControllerAssignment function = FootControllerAssignment::of(rig.remote(), stompdeskControl(2));
    EXPECT_EQ(function.controller, rig.layer().getName(preset));
    EXPECT_FALSE(function.controller.empty());
    EXPECT_EQ(function.parameter, "");
    EXPECT_TRUE(function.presetOrBank);

    const AbstractFingerprint pedal = rig.pedalFor(footSwitch(1, 0.0f).getFingerprint());
    rig.remote().setRemoteControl(&rig.gain(), pedal);
    // The pedal was made from switch 1 at value 0 and is looked up with value 1, so the match must
    // depend on the switch and not on its position.
    const FootControllerAssignment gain = FootControllerAssignment::of(rig.remote(), footSwitch(1, 1.0f).getFingerprint());
    EXPECT_EQ(gain.controller, rig.layer().getName(pedal));
    EXPECT_EQ(gain.parameter, rig.gain().getDisplayName());
    EXPECT_EQ(gain.component, rig.gain().getComponent()->getComponentName());
    EXPECT_FALSE(gain.presetOrBank);
}

}  // namespace FootControllerAssignment_test
