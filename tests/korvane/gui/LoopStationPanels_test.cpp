// The Loop Machine's panels on their skin forms: header IDs, bindings, the
// empty machine's pictures, times and layer count, the momentary switches
// and the hints.
#include "ToolPanelRig.h"

#include "src/components/LoopStation/LoopStationAudioData_COMP.h"
#include "src/components/LoopStation/LoopStationBigUI_COMP.h"
#include "src/components/LoopStation/LoopStationMidUI_COMP.h"
#include "src/components/LoopStation/LoopStationSmallUI_COMP.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <memory>
#include <vector>

namespace LoopStationPanels_test {

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
struct LoopPanels : ToolPanelTest {
    LoopPanels()
    {
        station = static_cast<LoopStation*>(db.getComponentsDatabase()->createComponent(LoopStation::kTableID));
        korvane_test::insertIntoRack(db, station);
    }
    LoopStation* station = nullptr;
};
} // namespace

TEST_F(LoopPanels, HeaderIDsOfTheThreeViews)
{
    LoopStationBigUI big;
    EXPECT_EQ(big.getSwitchToMidViewID(), 1);
    EXPECT_EQ(big.getSwitchToSmallViewID(), -1);
    EXPECT_EQ(big.getDeleteComponentSwitchID(), 9);
    EXPECT_EQ(big.getOnOffSwitchID(), 78);
    LoopStationMidUI mid;
    EXPECT_EQ(mid.getSwitchToSmallViewID(), 1);
    EXPECT_EQ(mid.getSwitchToBigViewID(), 3);
    LoopStationSmallUI small;
    EXPECT_EQ(small.getSwitchToMidViewID(), 3);
    EXPECT_EQ(small.getSwitchToBigViewID(), 3);
    EXPECT_EQ(small.getOnOffSwitchID(), 36);
}

TEST_F(LoopPanels, TheComponentMakesItsOwnPanelForEachView)
{
    std::unique_ptr<ComponentUI> small(station->createSmallUI());
    std::unique_ptr<ComponentUI> mid(station->createMidUI());
    std::unique_ptr<ComponentUI> big(station->createBigUI());
    EXPECT_NE(dynamic_cast<LoopStationSmallUI*>(small.get()), nullptr);
    EXPECT_NE(dynamic_cast<LoopStationMidUI*>(mid.get()), nullptr);
    EXPECT_NE(dynamic_cast<LoopStationBigUI*>(big.get()), nullptr);
}

TEST_F(LoopPanels, TheBigPanelBindsEveryControlAndShowsAnEmptyMachine)
{
    auto& big = open<LoopStationBigUI>(station, 3, Component::eBig);
    const std::pair<unsigned, const char*> bindings[] = {
        {5, "Rec/Play/Dub"}, {6, "Stop/New"}, {105, "Play Lamp"}, {106, "Record Lamp"}, {109, "Overdub Lamp"},
        {107, "Is Empty"}, {12, "Record Volume"}, {10, "Playback Volume"}, {16, "Undo"}, {17, "Redo"},
        {52, "Reverse"}, {53, "Multiply Overdub"}, {55, "Sync"}, {57, "Auto Start Record"}, {15, "Record Pan"},
        {56, "Loop Select"}, {23, "Beat Lamp"}, {108, "Beat"}};
    for (const auto& [id, name] : bindings)
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    big.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(5)->getPictureID(), 911u);
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(6)->getPictureID(), 15007u);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(141)->getText(), "0.000 s");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(143)->getText(), "0.000 s");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(3)->getText(), "0");
    ASSERT_NE(control<QZ::VANE::GUI::LevelMeter>(LoopStationMidUI::kPosition), nullptr);
    EXPECT_EQ(control<QZ::VANE::GUI::LevelMeter>(LoopStationMidUI::kPosition)->getLevel(), 0.0f) << "an empty loop";
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(56)->getHintTextString(), "Toggle between loop A and B");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(18)->getHintTextString(), "Save your mix to a wav file");
}

TEST_F(LoopPanels, TheMidPanelHasNoLoopOptions)
{
    auto& mid = open<LoopStationMidUI>(station, 21, Component::eMid);
    EXPECT_EQ(boundTo(108), "Beat");
    EXPECT_EQ(boundTo(23), "Beat Lamp");
    EXPECT_EQ(panel->getControl(56), nullptr);
    mid.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(11)->getText(), "0");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(5)->getHintTextString(),
              "Press once for record, a second time for play and a third time for overdub");
}

TEST(LoopPanelRules, PicturesByModeAndTimeTexts)
{
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopStop, true), 911u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopStop, false), 909u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopPlay, false), 910u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopRecord, false), 913u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopOverdub, false), 914u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(7, false), 0u);
    std::string text;
    LoopStationMidUI::formatStringSamplesToTime(text, 66150.9f, 44100.0f);
    EXPECT_EQ(text, "1.500 s");
    LoopStationMidUI::formatStringSamplesToTime(text, 66150.0f, 0.0f);
    EXPECT_EQ(text, "0.000 s");
}

// Rec/Play/Dub, Stop/New, Undo and Redo are on while pressed and off again
// at the release: each press writes its parameter true once, then false.
TEST_F(LoopPanels, TheMomentarySwitchesActOncePerPress)
{
    open<LoopStationMidUI>(station, 21, Component::eMid);
    for (const auto& [id, name] : {std::pair<unsigned, const char*>{5, "Rec/Play/Dub"}, {6, "Stop/New"},
                                   {16, "Undo"}, {17, "Redo"}}) {
        auto* button = control<QZ::XGL::SwitchControl>(id);
        ASSERT_NE(button, nullptr) << id;
        const QZ::GP::Rect r = button->getPosition();
        QZ::UIA::MouseButtonEventData mouse;
        mouse.x = (r.x1 + r.x2) / 2;
        mouse.y = (r.y1 + r.y2) / 2;
        mouse.button = 1;
        std::vector<uint32_t> seen;
        for (uint32_t action : {1u, 2u}) {
            mouse.action = action;
            button->onEvent(QZ::UIA::eEvtMouseButton, &mouse);
            seen.push_back(button->getValue());
        }
        EXPECT_EQ(seen, (std::vector<uint32_t>{1, 0})) << name;
        if (id == 5) {
            QZ::VANE::AUDIO::RackBlocker blocker;
            const auto* data = static_cast<LoopStationAudioData*>(station->getAudioData(blocker));
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->getScheduledMode(), eLoopRecord) << "one press schedules the recording";
        }
    }
}

}  // namespace LoopStationPanels_test
