// The metronome's panels on their skin forms: bindings, the display-only
// lamp and indicator, the lamp's steps after a click and a clack, Tap
// disabled while synced, the metre menu, the sample names and dialogs and
// the hide entry.
#include "ToolPanelChoice.h"
#include "ToolPanelWindow.h"

#include "../TapeDeckRig.h"

#include "media/src/Init_MEDIA.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/MetronomAudioData_COMP.h"
#include "src/components/Metronom/MetronomMidUI_COMP.h"
#include "src/components/Metronom/MetronomSmallUI_COMP.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace MetronomePanels_test {

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
// The rack already has a metronome, so nothing is created or inserted here. Both accessors ask the
// rack again on each call, and unit() casts to the type that carries the metronome's own settings.
struct MetronomePanels : ToolPanelTest {
    Component* metronome() { return rack().getMetronom(); }
    MetronomAU* unit() { return static_cast<MetronomAU*>(metronome()->getAudio()); }
};

// The metronome in an open editor, with click samples in two folders of the
// test process's own.
struct MetronomeDialogs : WindowedPanelTest {
    MetronomeDialogs()
    {
        // Another part of the test process may have started the media library already. The fixture
        // starts it only if needed and remembers the result, so the destructor shuts down only
        // what was started here.
        if (!QZ::MEDIA::Lib::isInitialized())
            startedMedia = QZ::MEDIA::Lib::init(0x14010000, 69);
        root = std::filesystem::temp_directory_path() / ("metronome-dialogs-" + std::to_string(getpid()));
        // The two samples go into separate folders so that the folder a dialog starts in tells
        // which sample or choice it was taken from.
        for (const char* folder : {"a", "b"})
            std::filesystem::create_directories(root / folder);
        // 64 samples of a constant level, used for both channels, make a short file that is enough
        // to be loaded as a click.
        const std::vector<float> tick(64, 0.5f);
        korvane_test::writeStereoWav((root / "a" / "hiclave.wav").string(), tick, tick);
        korvane_test::writeStereoWav((root / "b" / "loclave.wav").string(), tick, tick);
    }
    ~MetronomeDialogs() override
    {
        std::filesystem::remove_all(root);
        if (startedMedia)
            QZ::MEDIA::Lib::deInit();
    }
    Component* metronome() { return rack().getMetronom(); }
    MetronomAU* unit() { return static_cast<MetronomAU*>(metronome()->getAudio()); }
    // Turns a system path into the program's file name type, so the tests can set samples and
    // compare them as whole paths, not just by the name shown in a label.
    static QZ::GP::FileName fileOf(const std::filesystem::path& path)
    {
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path.string());
        return name;
    }
    std::string folder(const char* name) const { return (root / name).string(); }

    bool startedMedia = false;
    std::filesystem::path root;
};
} // namespace

TEST_F(MetronomePanels, TheFullPanelBindsItsControlsAndShowsOnlyWhatItMustNotEdit)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    for (const auto& [id, name] : std::initializer_list<std::pair<unsigned, const char*>>{
             {9, "Tap"}, {105, "Sync"}, {6, "Tempo"}, {18, "Volume"}, {106, "Mute"}, {49, "On/Off"}})
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    // Controls 15 and 16 are the lamp and the beat indicator. They are disabled so that the
    // pointer cannot change them, while the panel still moves them from its timer.
    EXPECT_FALSE(control<QZ::XGL::Control>(15)->isEnabled());
    EXPECT_FALSE(control<QZ::XGL::Control>(16)->isEnabled());
    EXPECT_EQ(mid.getSwitchToSmallViewID(), 13);
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(12)->getHintTextString(), "Hide Metronome");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(105)->getHintTextString(), "Sync Metronome to Host Tempo");
    EXPECT_EQ(control<QZ::VANE::GUI::HintSwitch>(106)->getHintTextString(), "Mute Metronome");
    QZ::GP::FileName click;
    unit()->getClickName(click);
    // The expected text is made with the same helper the panels' texts come from, so the check
    // holds whether a click sample is set or the label has to say "no file".
    EXPECT_EQ(control<QZ::XGL::LabelControl>(21)->getText(), QZ::VANE::GUI::ToolPanelTexts::fileText(click, "no file"));
}

TEST_F(MetronomePanels, TheLampStepsDownAfterAnAccentAndAfterABeat)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    auto* lamp = control<QZ::XGL::SelectorControl>(15);
    ASSERT_NE(lamp, nullptr);
    // The first timer call after a flash shows the top step, the second holds it, and the next
    // ones count down to dark. An accent runs 6, 6, 5, 4, 0 and a plain beat 3, 3, 2, 1, 0. The
    // two ranges do not overlap, so the step alone tells them apart. Each run ends at 0, which
    // leaves the lamp dark for the next case.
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
    // The change is reported to the panel by hand, so the test does not depend on how or when
    // notifications are delivered.
    mid.onParameterChanged(sync);
    EXPECT_FALSE(control<QZ::XGL::Control>(9)->isEnabled());
    sync->setValue(false);
    mid.onParameterChanged(sync);
    // Turning Sync off must enable Tap again; a panel that only ever disabled it would pass the
    // first half.
    EXPECT_TRUE(control<QZ::XGL::Control>(9)->isEnabled());
}

TEST_F(MetronomePanels, BothPanelsEndTheirMenuWithHide)
{
    auto& small = open<MetronomSmallUI>(metronome(), 28, Component::eSmall);
    EXPECT_EQ(small.getSwitchToMidViewID(), 1);
    QZ::XGL::PopupMenuControl menu;
    ASSERT_TRUE(small.fillContextMenu(menu, QZ::GP::Point(300, 15)));
    // The empty path stands for the top level of the menu, so its entry count less one is the
    // index of the last entry.
    const int last = menu.getNumEntries({}) - 1;
    EXPECT_EQ(static_cast<const QZ::XGL::DETAIL::CommonMenuEntry*>(menu.getMenuEntry({last}))->getText(), "hide");
    // The command is given the same path that found the entry, and the panel must report it as
    // handled.
    EXPECT_TRUE(small.onContextMenuCommand({last}, menu));
}

TEST_F(MetronomePanels, TheMetreMenuHasOneEntryPerMetreAndChoosesIt)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    auto* menu = control<QZ::XGL::ButtonMenuControl>(MetronomMidUI::kMetreMenu);
    ASSERT_NE(menu, nullptr);
    // Entries and metres must match one to one in the same order, because the chosen entry's index
    // is taken directly as the metre index.
    ASSERT_EQ(menu->getPopupMenu().getEntryCount(), unit()->getNumMetrums());
    for (int i = 0; i < unit()->getNumMetrums(); ++i)
        EXPECT_EQ(menu->getPopupMenu().getEntry(i)->text, unit()->getMetrum(i).name) << i;
    // The metre is looked up by name, so the test does not depend on its place in the list. The -1
    // remains if it is missing and stops the test below.
    int sevenEighths = -1;
    for (int i = 0; i < unit()->getNumMetrums(); ++i)
        if (std::string(unit()->getMetrum(i).name) == "7/8 (3+4)")
            sevenEighths = i;
    ASSERT_GE(sevenEighths, 0);
    EXPECT_TRUE(choose(*menu, sevenEighths));
    EXPECT_EQ(unit()->getMetrumIndex(), sevenEighths);
    // The sixth beat of the bar sits on the 7-beat row; the label names the metre.
    {
        // The inner scope releases the rack before the panel's timer runs. Only the write to the
        // audio data needs the block.
        QZ::VANE::AUDIO::RackBlocker blocker;
        // The beat counter starts at zero, while the label and beatPosition() count from one: 5
        // here is shown as 6.
        static_cast<MetronomAudioData*>(metronome()->getAudioData(blocker))->m_nBeat = 5;
    }
    mid.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(MetronomMidUI::kMetreName)->getText(), "7/8 (3+4)");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(MetronomMidUI::kBeat)->getText(), "6");
    // The indicator's steps are hundredths.
    EXPECT_NEAR(control<QZ::XGL::SelectorControl>(MetronomMidUI::kIndicator)->getValue(),
                QZ::VANE::GUI::ToolPanelTexts::beatPosition(7, 6), 0.01);
    // Index 0 ("none") runs the 4-beat row.
    EXPECT_TRUE(choose(*menu, 0));
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        // Counter value 1 is the second beat. On the 4-beat row it is compared with
        // beatPosition(4, 2), which shows that the row changed along with the metre.
        static_cast<MetronomAudioData*>(metronome()->getAudioData(blocker))->m_nBeat = 1;
    }
    mid.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(MetronomMidUI::kMetreName)->getText(), "none");
    EXPECT_NEAR(control<QZ::XGL::SelectorControl>(MetronomMidUI::kIndicator)->getValue(),
                QZ::VANE::GUI::ToolPanelTexts::beatPosition(4, 2), 0.01);
}

TEST_F(MetronomeDialogs, TheSampleDialogStartsAtTheClickSampleThenAtTheLastChoice)
{
    // The first dialog takes its starting folder from this sample, so the test cannot go on
    // without it.
    ASSERT_TRUE(unit()->setClickSample(fileOf(root / "a" / "hiclave.wav")));
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    mid.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(MetronomMidUI::kClickName)->getText(), "hiclave.wav");

    chooser().push({false, -2, folder("b"), "loclave.wav"});
    // Loads the clack, yet the dialog is expected in the click sample's folder: before any choice
    // has been made, that folder serves for both buttons.
    EXPECT_TRUE(mid.onEventControlData(MetronomMidUI::kLoadClack, nullptr));
    EXPECT_EQ(chooser().getLastRequest().folder, folder("a")) << "the first dialog starts at the click sample";
    mid.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(MetronomMidUI::kClackName)->getText(), "loclave.wav");

    // Cancelled: the dialog started at the last choice and nothing changes.
    chooser().push({true, -2, {}, {}});
    EXPECT_TRUE(mid.onEventControlData(MetronomMidUI::kLoadClick, nullptr));
    // The click sample is still in folder a, but the last choice was made in folder b and now
    // takes precedence, even though it was made for the clack.
    EXPECT_EQ(chooser().getLastRequest().folder, folder("b"));
    mid.onTimer(0);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(MetronomMidUI::kClickName)->getText(), "hiclave.wav");
    QZ::GP::FileName click;
    unit()->getClickName(click);
    // Compares the whole path, since the label checked above shows only the file's name.
    EXPECT_EQ(click, fileOf(root / "a" / "hiclave.wav"));
}

TEST_F(MetronomeDialogs, WithoutAWindowNoDialogRuns)
{
    auto& mid = open<MetronomMidUI>(metronome(), 27, Component::eMid);
    // Closes the editor before the button is pressed, so the panel has no window to show a dialog
    // on.
    db.getUIDatabase()->resetFormManager();
    // The queued answer names a sample that exists and could be loaded. If a dialog ran after all,
    // the click sample would change and the last check would fail.
    chooser().push({false, -2, folder("b"), "loclave.wav"});
    EXPECT_TRUE(mid.onEventControlData(MetronomMidUI::kLoadClick, nullptr));
    QZ::GP::FileName click;
    unit()->getClickName(click);
    EXPECT_NE(click, fileOf(root / "b" / "loclave.wav"));
}

}  // namespace MetronomePanels_test
