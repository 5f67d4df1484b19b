// The metronome's panels on their skin forms: bindings, the display-only
// lamp and indicator, the lamp's steps after a click and a clack, Tap
// disabled while synced, the sample names and the hide entry.
#include "ToolPanelRig.h"

#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/MetronomMidUI_COMP.h"
#include "src/components/Metronom/MetronomSmallUI_COMP.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

#include <vector>

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
struct MetronomePanels : ToolPanelTest {
    Component* metronome() { return rack().getMetronom(); }
    MetronomAU* unit() { return static_cast<MetronomAU*>(metronome()->getAudio()); }
};
} // namespace

TEST_F(MetronomePanels, TheFullPanelBindsItsControlsAndShowsOnlyWhatItMustNotEdit)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    for (const auto& [id, name] : std::initializer_list<std::pair<unsigned, const char*>>{
             {9, "Tap"}, {105, "Sync"}, {6, "Tempo"}, {18, "Volume"}, {106, "Mute"}, {49, "On/Off"}})
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    EXPECT_FALSE(control<QZ::XGL::Control>(15)->isEnabled());
    EXPECT_FALSE(control<QZ::XGL::Control>(16)->isEnabled());
    EXPECT_EQ(mid.getSwitchToSmallViewID(), 13);
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(12)->getHintTextString(), "Hide Metronome");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(105)->getHintTextString(), "Sync Metronome to Host Tempo");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(106)->getHintTextString(), "Mute Metronome");
    QZ::GP::FileName click;
    unit()->getClickName(click);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(21)->getText(), QZ::VANE::GUI::ToolPanelTexts::fileText(click, "no file"));
}

TEST_F(MetronomePanels, TheLampStepsDownAfterAnAccentAndAfterABeat)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    auto* lamp = control<QZ::XGL::SelectorControl>(15);
    ASSERT_NE(lamp, nullptr);
    for (const auto& [accent, frames] : {std::pair<bool, std::vector<uint32_t>>{true, {6, 6, 5, 4, 0}},
                                         std::pair<bool, std::vector<uint32_t>>{false, {3, 3, 2, 1, 0}}}) {
        unit()->flash(accent); // the audio thread's flag, taken on the next tick
        std::vector<uint32_t> seen;
        for (size_t tick = 0; tick < frames.size(); ++tick) {
            mid.onTimer(0);
            seen.push_back(lamp->getIndex());
        }
        EXPECT_EQ(seen, frames) << (accent ? "accent" : "beat");
    }
}

TEST_F(MetronomePanels, TapIsDisabledWhileSynced)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    ParameterBase* sync = unit()->findParameterByName("Sync");
    sync->setValue(true);
    mid.onParameterChanged(sync);
    EXPECT_FALSE(control<QZ::XGL::Control>(9)->isEnabled());
    sync->setValue(false);
    mid.onParameterChanged(sync);
    EXPECT_TRUE(control<QZ::XGL::Control>(9)->isEnabled());
}

TEST_F(MetronomePanels, BothPanelsEndTheirMenuWithHide)
{
    auto& small = open<MetronomSmallUI>(metronome(), 28, Component::eSmall);
    EXPECT_EQ(small.getSwitchToMidViewID(), 1);
    QZ::XGL::PopupMenuControl menu;
    ASSERT_TRUE(small.fillContextMenu(menu, QZ::GP::Point(300, 15)));
    const int last = menu.getNumEntries({}) - 1;
    EXPECT_EQ(static_cast<const QZ::XGL::DETAIL::CommonMenuEntry*>(menu.getMenuEntry({last}))->getText(), "hide");
    EXPECT_TRUE(small.onContextMenuCommand({last}, menu));
}
