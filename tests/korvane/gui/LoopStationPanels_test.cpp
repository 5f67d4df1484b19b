// The Loop Machine's panels on their skin forms: header IDs, bindings, the
// empty machine's pictures, times and layer count, the momentary switches,
// the hints and the file buttons' choosers.
#include "../LoopTempFiles.h"
#include "ToolPanelRig.h"
#include "ToolPanelWindow.h"

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/components/LoopMachine/LoopMachine_COMP.h"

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

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace LoopStationPanels_test {

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
// A loop station in the rack with its panels on skin forms. It is enough for bindings, pictures
// and texts; the tests that need a file chooser use the windowed fixture below.
struct LoopPanels : ToolPanelTest {
    LoopPanels()
    {
        // The database creates by table ID and returns the base type. The cast holds because the
        // ID is LoopStation's own.
        station = static_cast<LoopStation*>(db.getComponentsDatabase()->createComponent(LoopStation::kTableID));
        korvane_test::insertIntoRack(db, station);
    }
    LoopStation* station = nullptr;
};

// The Loop Machine in an open editor, with the loop file type the product
// registers and a folder of the test process's own for its files.
struct LoopDialogs : WindowedPanelTest {
    LoopDialogs()
    {
        QZ::GP::FileTypeManager::init();
        // Types are registered between beginRegister and endRegister. The handle stands for this
        // group, and the destructor uses it to take the file type out again, so other tests in the
        // process do not find it registered.
        registration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Loop Machine File", "Loop Machine File", "ls",
                                              QZ::GP::makeMacMagic("aLsF"));
        QZ::GP::FileTypeManager::endRegister(registration);
        station = static_cast<LoopStation*>(db.getComponentsDatabase()->createComponent(LoopStation::kTableID));
        korvane_test::insertIntoRack(db, station);
        // The process ID in the name keeps test processes running at the same time out of each
        // other's files.
        root = std::filesystem::temp_directory_path() / ("loop-dialogs-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
    }
    ~LoopDialogs() override
    {
        std::filesystem::remove_all(root);
        QZ::GP::FileTypeManager::unregister(registration);
    }
    korvane_test::LoopTempFiles temp;
    // Looks the engine up on each call instead of keeping a pointer, so a test works with the one
    // in the audio data the station holds at that moment. The result is null when there is no
    // audio data.
    LoopMachine* engine()
    {
        // Held until the function returns, so the lookup of the audio data and of its loop machine
        // happens under one block of the rack.
        QZ::VANE::AUDIO::RackBlocker blocker;
        const auto* data = static_cast<LoopStationAudioData*>(station->getAudioData(blocker));
        return data != nullptr ? data->getLoopMachine() : nullptr;
    }
    // A first pass of `blocks` blocks of a constant, straight into the engine.
    void recordLoop(int blocks)
    {
        LoopMachine& machine = *engine();
        machine.setSampleRates(44100.0f, 44100.0f, 128);
        QZ::AB::AudioBlock in, out;
        in.allocateBuffers(2, 128);
        out.allocateBuffers(2, 128);
        for (uint32_t c = 0; c < 2; ++c)
            std::fill_n(in.getChannel(c), 128, 0.25f);
        for (int b = 0; b < blocks; ++b)
            machine.doSRCBuffer(in, out, false, true);
        machine.doSRCBuffer(in, out, true, false);
        // The machine has a worker of its own. Waiting for it lets the caller read a settled loop
        // length straight afterwards.
        machine.waitForWorker();
    }
    // Sends the button's ID to the panel as a control event, so no pointer position is needed, and
    // expects the panel to report it as handled.
    void press(LoopStationMidUI& panel, unsigned button) { EXPECT_TRUE(panel.onEventControlData(button, nullptr)); }

    LoopStation* station = nullptr;
    std::filesystem::path root;
    QZ::GP::FileTypeManager::RegistrationHandle registration{};
};
} // namespace

TEST_F(LoopPanels, HeaderIDsOfTheThreeViews)
{
    LoopStationBigUI big;
    EXPECT_EQ(big.getSwitchToMidViewID(), 1);
    // The big panel has no switch to the small view and answers -1. The small panel below gives
    // the same ID, 3, for both larger views.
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
    // Each create call returns a new panel through the base class, and the caller must delete it;
    // hence the unique pointers and the dynamic casts.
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
    // One timer call brings the display up to date. The pictures, times and layer count checked
    // below are those shown after it.
    big.onTimer(0);
    // 911 is the picture for a stopped, empty machine; the same picture number is checked as a
    // rule in PicturesByModeAndTimeTexts.
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(5)->getPictureID(), 911u);
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(6)->getPictureID(), 15007u);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(141)->getText(), "0.000 s");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(143)->getText(), "0.000 s");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(3)->getText(), "0");
    // Stops the test if the meter is missing, because the next line dereferences it.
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
    // Control 56 is the big panel's Loop Select. The mid panel's form has no such control, so the
    // lookup gives null.
    EXPECT_EQ(panel->getControl(56), nullptr);
    mid.onTimer(0);
    // The layer count sits on control 11 here, but on control 3 of the big panel.
    EXPECT_EQ(control<QZ::XGL::LabelControl>(11)->getText(), "0");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(5)->getHintTextString(),
              "Press once for record, a second time for play and a third time for overdub");
}

TEST(LoopPanelRules, PicturesByModeAndTimeTexts)
{
    // Being empty changes the picture of a stopped machine: 911 when empty, 909 when it holds a
    // loop.
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopStop, true), 911u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopStop, false), 909u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopPlay, false), 910u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopRecord, false), 913u);
    EXPECT_EQ(LoopStationMidUI::pictureOf(eLoopOverdub, false), 914u);
    // A mode outside the known ones gives picture 0 rather than that of some other mode.
    EXPECT_EQ(LoopStationMidUI::pictureOf(7, false), 0u);
    std::string text;
    // 66150.9 samples at 44100 per second are 1.50002 seconds, shown with three decimals.
    LoopStationMidUI::formatStringSamplesToTime(text, 66150.9f, 44100.0f);
    EXPECT_EQ(text, "1.500 s");
    // A sample rate of zero gives a time of zero instead of a division by zero.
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
        // Aims at the middle of the button, so the event lies inside it wherever the skin puts it.
        mouse.x = (r.x1 + r.x2) / 2;
        mouse.y = (r.y1 + r.y2) / 2;
        mouse.button = 1;
        std::vector<uint32_t> seen;
        // Action 1 presses and action 2 releases. The value is read after each, so the expected
        // pair is on, then off.
        for (uint32_t action : {1u, 2u}) {
            mouse.action = action;
            button->onEvent(QZ::UIA::eEvtMouseButton, &mouse);
            seen.push_back(button->getValue());
        }
        EXPECT_EQ(seen, (std::vector<uint32_t>{1, 0})) << name;
        // Checked after the release as well as the press. Had the release counted as a second
        // press, the machine would have moved on from recording, since the same button goes from
        // record to play to overdub.
        if (id == 5) {
            QZ::VANE::AUDIO::RackBlocker blocker;
            const auto* data = static_cast<LoopStationAudioData*>(station->getAudioData(blocker));
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->getScheduledMode(), eLoopRecord) << "one press schedules the recording";
        }
    }
}

// Save As writes the loops to the name the user gave; after a clear, Load
// with that file brings them back, the dialog starting where the user
// saved. Both answers reach the audio data the component holds then.
TEST_F(LoopDialogs, SaveAsAndLoadActOnTheAnswerOfTheirChooser)
{
    auto& mid = open<LoopStationMidUI>(station, 21, Component::eMid);
    // recordLoop() uses the engine unchecked, so a missing one must stop the test here.
    ASSERT_NE(engine(), nullptr);
    recordLoop(20);
    const int32_t recorded = engine()->getCurrentLoopLength();
    ASSERT_GT(recorded, 0);

    // The answer has to be queued before the press, because the chooser runs and is answered
    // inside the panel's handling of the button.
    chooser().push({false, -2, root.string(), "take.ls"});
    press(mid, LoopStationMidUI::kSaveAs);
    EXPECT_EQ(chooser().getLastRequest().title, "Choose File");
    EXPECT_EQ(chooser().getLastRequest().action, QZ::UIA::FileDialog::eSaveFile);
    // The file is on disk as soon as the press returns. The test stops if it is not, since the
    // load below needs it.
    ASSERT_TRUE(std::filesystem::exists(root / "take.ls"));

    // Empties the machine and confirms it, so that the length found after the load can only have
    // come from the file.
    engine()->onClear();
    ASSERT_EQ(engine()->getCurrentLoopLength(), 0);
    chooser().push({false, -2, {}, "take.ls"});
    press(mid, LoopStationMidUI::kLoad);
    EXPECT_EQ(chooser().getLastRequest().action, QZ::UIA::FileDialog::eOpenFile);
    // The folder of the save answer is remembered and used for the next chooser, although that one
    // opens a file instead of saving it.
    EXPECT_EQ(chooser().getLastRequest().folder, root.string()) << "the chooser starts where the user saved";
    EXPECT_EQ(engine()->getCurrentLoopLength(), recorded) << "the saved loop came back";
}

// A cancelled chooser changes nothing; without an open editor no chooser is
// shown at all.
TEST_F(LoopDialogs, ACancelOrAClosedEditorLeavesTheLoopsAlone)
{
    auto& mid = open<LoopStationMidUI>(station, 21, Component::eMid);
    recordLoop(20);
    const int32_t recorded = engine()->getCurrentLoopLength();
    // The first field set to true marks the answer as cancelled.
    chooser().push({true, -2, {}, {}});
    press(mid, LoopStationMidUI::kLoad);
    EXPECT_EQ(engine()->getCurrentLoopLength(), recorded);
    // Shows that the open dialog really ran. Without this check, an unchanged loop could also mean
    // that the button did nothing.
    EXPECT_EQ(chooser().getLastRequest().action, QZ::UIA::FileDialog::eOpenFile);

    // Takes the open editor away while the panel object is still used, which leaves the panel with
    // no window for a dialog.
    db.getUIDatabase()->resetFormManager();
    // This answer would write take.ls if a chooser were shown, so the missing file below proves
    // that none acted on it. The press itself must still be reported as handled.
    chooser().push({false, -2, root.string(), "take.ls"});
    press(mid, LoopStationMidUI::kSaveAs);
    EXPECT_FALSE(std::filesystem::exists(root / "take.ls"));
}

}  // namespace LoopStationPanels_test
