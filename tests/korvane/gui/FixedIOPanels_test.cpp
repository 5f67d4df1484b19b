// Audio In's and Audio Out's panels on the built skin: header IDs, the
// controls each binds with their classes and parameters, hints, the
// threshold selector's range, the foot-controller switches and the meters
// fed from the held peaks.
#include "SkinPanelRig.h"

#include "src/components/AudioIn/AudioInAudioData_COMP.h"
#include "src/components/AudioIn/AudioInCompMidUI_COMP.h"
#include "src/components/AudioOut/AudioOutAudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace FixedIOPanels_test {

using namespace skin_panel_test;
using QZ::GP::Registry;
using QZ::VANE::GUI::LevelMeter;
using QZ::VANE::GUI::VaneSelectorControl;
using QZ::VANE::GUI::VaneSwitchControl;

namespace {

// Selects the class a bound control must have: VaneSelectorControl for eKnob, VaneSwitchControl
// for eSwitch.
enum eKind { eKnob, eSwitch };

// One expected row: the control's ID on the form, its class, and the display name of the parameter
// it must be bound to.
struct Binding {
    unsigned id;
    eKind kind;
    const char* parameter;
};

// Checks each row for control, class and parameter name. A failed ASSERT leaves this helper alone,
// so the calling test carries on with its own checks.
void expectBindings(const ComponentUI& ui, const std::vector<Binding>& bindings)
{
    for (const Binding& b : bindings) {
        QZ::XGL::Control* control = ui.getControl(b.id);
        ASSERT_NE(control, nullptr) << "control " << b.id;
        if (b.kind == eKnob)
            EXPECT_NE(dynamic_cast<VaneSelectorControl*>(control), nullptr) << b.id;
        else
            EXPECT_NE(dynamic_cast<VaneSwitchControl*>(control), nullptr) << b.id;
        auto* parameter = SkinPanelTest::boundParameter(ui, b.id);
        ASSERT_NE(parameter, nullptr) << "control " << b.id;
        EXPECT_STREQ(parameter->getDisplayName(), b.parameter);
    }
    // The equal count shows that nothing beyond the listed rows is bound; it is reached once each
    // row has been found.
    EXPECT_EQ(ui.getNumPollers(), bindings.size());
}

// The nine controls that both of Audio In's mid forms, 246 and 10, have in common. The test for
// form 10 puts two more in front, which makes eleven.
const std::vector<Binding> kAudioInShared = {
    {102, eSwitch, "Left Channel"}, {103, eSwitch, "Right Channel"}, {106, eSwitch, "Both Channels"},
    {7, eKnob, "Volume"},           {104, eSwitch, "Gate"},          {105, eSwitch, "Lamp"},
    {17, eKnob, "Threshold"},       {107, eSwitch, "Learn"},         {112, eSwitch, "Learn Volume"},
};

// Switches and selectors carry their hints in separate classes, so both are tried. A missing
// control, or one of neither class, gives "(none)" and fails the caller's comparison.
std::string hint(const ComponentUI& ui, unsigned id)
{
    auto* control = ui.getControl(id);
    if (auto* s = dynamic_cast<QZ::VANE::GUI::HintSwitch*>(control))
        return s->getHintTextString();
    if (auto* s = dynamic_cast<QZ::VANE::GUI::HintSelector*>(control))
        return s->getHintTextString();
    return "(none)";
}

// The mid panel's meters 51 and 52 after the block ran through the rack and
// the panel's timer read the held peaks; null without the panel or meter.
std::pair<LevelMeter*, LevelMeter*> metersAfter(SkinPanelTest& test, Component* component,
                                                korvane_test::HostBlock& block)
{
    // The order matters: the panel is opened, one block runs, then a single tick moves the peaks
    // to the meters. As reading resets the peaks, a second tick without a new block would find
    // them at zero.
    ComponentUI* ui = test.open(component, Component::eMid);
    if (ui == nullptr)
        return {};
    block.run(test.db->audioRack());
    // A tick that reports false gives two null meters, which the callers' assertions catch, just
    // as they do for a missing panel.
    if (!ui->onTimer(0))
        return {};
    return {dynamic_cast<LevelMeter*>(ui->getControl(51)), dynamic_cast<LevelMeter*>(ui->getControl(52))};
}

} // namespace

TEST_F(SkinPanelTest, SmallFixedPanelsBindNothingAndSwitchToTheMidView)
{
    struct Case {
        Component* component;
        uint32_t form;
        int toMid;
    };
    // Each row holds the small form's ID and the ID of the control that leads to the mid view:
    // form 11 with control 3, and form 14 with control 1.
    for (const Case& c : {Case{rack().getAudioIn(), 11, 3}, Case{rack().getAudioOut(), 14, 1}}) {
        ComponentUI* ui = open(c.component, Component::eSmall);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->getID(), c.form);
        EXPECT_EQ(ui->getSwitchToMidViewID(), c.toMid);
        EXPECT_NE(ui->getControl(unsigned(c.toMid)), nullptr);
        EXPECT_EQ(ui->getNumPollers(), 0u);
        // -1 stands for no on/off switch.
        EXPECT_EQ(ui->getOnOffSwitchID(), -1);
    }
}

TEST_F(SkinPanelTest, AudioInWithTheUSBControllerLeavesTheToneControllerSwitchesOut)
{
    ComponentUI* ui = open(rack().getAudioIn(), Component::eMid);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getID(), 246u);
    EXPECT_EQ(ui->getSwitchToSmallViewID(), 1);
    // The exact count in the helper does the work of the test's name: if 109 and 111 were bound as
    // well, there would be eleven pollers instead of nine.
    expectBindings(*ui, kAudioInShared);
    // Control 105 is the lamp, bound to a parameter but not open to clicks.
    EXPECT_FALSE(ui->getControl(105)->isEnabled());
    EXPECT_EQ(hint(*ui, 102), "Press if audio input is on the left channel");
    EXPECT_EQ(hint(*ui, 17), "Set Noise Reduction Threshold");
    EXPECT_EQ(hint(*ui, 7), "Set Input Volume");
    EXPECT_EQ(hint(*ui, 112), "Press and play as loud as you can to set Volume automatically");
    // The threshold knob ends at two thirds and not at 1. The static_cast relies on the shared
    // list, where 17 is a knob whose class has just been checked.
    EXPECT_FLOAT_EQ(static_cast<VaneSelectorControl*>(ui->getControl(17))->getMaxValue(), 0.6666667f);
}

TEST_F(SkinPanelTest, AudioInWithoutTheUSBControllerBindsTheToneControllerAndReReadsThePreference)
{
    // The preference has to be written before the panel is opened, because it decides the form: 10
    // here, against 246 in the test above.
    Registry::set("Stompdesk2", 0, Registry::eSetApplication);
    ComponentUI* ui = open(rack().getAudioIn(), Component::eMid);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getID(), 10u);
    std::vector<Binding> all = {{109, eSwitch, "Auto Select Channels"}, {111, eSwitch, "Stompdesk On/Off"}};
    all.insert(all.end(), kAudioInShared.begin(), kAudioInShared.end());
    expectBindings(*ui, all);
    EXPECT_EQ(hint(*ui, 111), "Press if you use the Stompdesk");
    EXPECT_EQ(hint(*ui, 109), "Press if you use the Stompdesk");
    // Auto select is usable only while the audio-tone controller is active.
    auto controllerActive = [&] {
        // The blocker is held for this one read and released on return, before the test sets
        // parameters or ticks the panel. Missing audio data counts as inactive.
        QZ::VANE::AUDIO::RackBlocker blocker;
        auto* data = static_cast<QZ::VANE::COMP::AudioInAudioData*>(rack().getAudioIn()->getAudioData(blocker));
        return data != nullptr && data->getStompdeskOnOff();
    };
    boundParameter(*ui, 111)->setValue(false);
    // The panel brings the enabled state of control 109 up to date on its tick, so each change of
    // 111 is followed by one before the checks.
    ui->onTimer(0);
    EXPECT_FALSE(controllerActive());
    EXPECT_FALSE(ui->getControl(109)->isEnabled());
    boundParameter(*ui, 111)->setValue(true);
    ui->onTimer(0);
    // Compared with the controller's real state and not with true, since switching the parameter
    // on does not by itself prove that the controller became active.
    EXPECT_EQ(ui->getControl(109)->isEnabled(), controllerActive());

    auto* mid = static_cast<QZ::VANE::COMP::AudioInCompMidUI*>(ui);
    EXPECT_FALSE(mid->usesUSBController());
    Registry::set("Stompdesk2", 1, Registry::eSetApplication);
    // The open panel picks up the new preference through invalidate(), without being created
    // again.
    mid->invalidate(0);
    EXPECT_TRUE(mid->usesUSBController());
}

TEST_F(SkinPanelTest, AudioOutBindsItsFiveControlsAndShowsTheMidPanelAsItsBigView)
{
    // Both modes must give form 13 with the same controls, so the whole set of checks runs for
    // each.
    for (auto mode : {Component::eMid, Component::eBig}) {
        ComponentUI* ui = open(rack().getAudioOut(), mode);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->getID(), 13u);
        EXPECT_EQ(ui->getSwitchToSmallViewID(), 1);
        expectBindings(*ui, {{7, eKnob, "Preset Volume"},
                             {12, eKnob, "Master Volume"},
                             {84, eSwitch, "Lamp"},
                             {104, eSwitch, "Limiter On/Off"},
                             {112, eSwitch, "Learn Volume"}});
        EXPECT_FALSE(ui->getControl(84)->isEnabled());
        EXPECT_EQ(hint(*ui, 112), "Press and play as loud as you can to set Volume automatically");
    }
}

TEST_F(SkinPanelTest, MetersShowTheHeldPeaksAndTheTimerResetsThem)
{
    // The two channels get different levels, so meters that were swapped or fed from one channel
    // would not match.
    korvane_test::HostBlock loud(128, 0.25f, 0.04f);
    const auto [left, right] = metersAfter(*this, rack().getAudioOut(), loud);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The meters' scale is the square root of the host output's peak.
    auto peakOf = [](const std::vector<float>& samples) {
        float peak = 0.0f;
        // Absolute values are compared, so a peak in the negative half counts too; no samples give
        // 0.
        for (float x : samples)
            peak = std::max(peak, std::fabs(x));
        return peak;
    };
    // This lower bound keeps the comparisons below from passing on silence, where meter and peak
    // would both be 0. For scale, a peak of 0.25 reads as 0.5.
    EXPECT_GT(left->getLevel(), 0.3f);
    EXPECT_NEAR(left->getLevel(), std::sqrt(peakOf(loud.out(0))), 0.01f);
    EXPECT_NEAR(right->getLevel(), std::sqrt(peakOf(loud.out(1))), 0.01f);
    // Starting at 1 makes the final check meaningful: it holds only if the call writes 0 over it,
    // which shows that the panel's tick has already taken the peak.
    float peak = 1.0f;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        static_cast<QZ::VANE::COMP::AudioOutAudioData*>(rack().getAudioOut()->getAudioData(blocker))
            ->getMaxLeftLevel(peak);
    }
    EXPECT_EQ(peak, 0.0f);
}

// Audio In's meters show its held peaks, the louder channel higher, and the
// timer's read resets them.
TEST_F(SkinPanelTest, AudioInsMetersShowItsHeldPeaksAndTheTimerResetsThem)
{
    korvane_test::HostBlock loud(128, 0.25f, 0.04f);
    const auto [left, right] = metersAfter(*this, rack().getAudioIn(), loud);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // No exact level is asked for here, unlike for Audio Out: the right meter must have moved and
    // the left must stand above it.
    EXPECT_GT(right->getLevel(), 0.0f);
    EXPECT_GT(left->getLevel(), right->getLevel());
    float peak = 1.0f;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        auto* data = static_cast<QZ::VANE::COMP::AudioInAudioData*>(rack().getAudioIn()->getAudioData(blocker));
        // This is the second read since the block, after the one in the panel's tick, so the held
        // peak must be back at 0.
        data->getLeftChannelLevel(peak);
    }
    EXPECT_EQ(peak, 0.0f);
}

}  // namespace FixedIOPanels_test
