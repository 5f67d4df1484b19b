// The tape decks' panels on their skin forms: bindings (the tail deck's
// "Sync To Master" on both link switches), the file label, the time texts,
// the not-armed indicator, the loop markers under the focus control and the
// hide entry in the "View" sub-menu, and STOP, IN and OUT as push buttons.
#include "ToolPanelRig.h"
#include "ToolPanelWindow.h"

#include "../TapeDeckRig.h"

#include "media/src/Init_MEDIA.h"
#include "src/components/TapeDeck1/TapeDeck1MidUI_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2AudioData_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2MidUI_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2SmallUI_COMP.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/VaneZone_GUI.h"
#include "uia/src/Services/Picture_UIA.h"
#include "gp/src/Common/Region_GP.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"
#include "uia/src/Events/EventData_UIA.h"

#include <unistd.h>

namespace TapeDeckPanels_test {

using namespace tool_panel_test;
using namespace QZ::VANE::COMP;

namespace {
struct DeckPanels : ToolPanelTest {
    ~DeckPanels() override
    {
        panel.reset();
        if (startedMedia)
            QZ::MEDIA::Lib::deInit();
    }
    Component* head() { return rack().getPlayer(); }
    Component* tail() { return rack().getSecondPlayer(); }
    TapeDeckBase* tailDeck(QZ::VANE::AUDIO::RackBlocker& blocker)
    {
        return static_cast<TapeDeck2AudioData*>(tail()->getAudioData(blocker));
    }
    // Opens a WAV of a second of 441 Hz at the levels in the tail deck.
    void openTailFile(const char* name, float left, float right)
    {
        startedMedia = !QZ::MEDIA::Lib::isInitialized() &&
                       QZ::MEDIA::Lib::init(QZ::MEDIA::Lib::getCompiledVersion(), QZ::MEDIA::Lib::getCompiledFlavour());
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        korvane_test::writeStereoWav(path, korvane_test::sineWave(44100, 441.0, left),
                                     korvane_test::sineWave(44100, 441.0, right));
        QZ::GP::FileName file;
        file.setFullFromSystemPath(path);
        QZ::VANE::AUDIO::RackBlocker blocker;
        tailDeck(blocker)->open(file);
    }
    bool startedMedia = false;
};
} // namespace

TEST_F(DeckPanels, TheTailDeckBindsItsControlsAndShowsAnEmptyDeck)
{
    auto& mid = open<TapeDeck2MidUI>(tail(), 445, Component::eMid);
    const std::pair<unsigned, const char*> bindings[] = {
        {21, "Volume"}, {19, "Playback Position"}, {106, "Limiting"}, {6, "Play"}, {105, "Sync To Master"},
        {104, "Sync To Master"}, {5, "Stop"}, {16, "Record"}, {8, "Loop"}, {20, "Loop Start"}, {65, "Loop Start"},
        {35, "Loop End"}, {61, "Loop End"}, {63, "Loop Starts Here"}, {57, "Loop Ends Here"}};
    for (const auto& [id, name] : bindings)
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    EXPECT_EQ(mid.getSwitchToSmallViewID(), 32);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(58)->getText(), "no file loaded");
    EXPECT_EQ(control<QZ::XGL::LabelControl>(54)->getText(), "--:--.-");
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(77)->getValue(), 1u) << "not armed";
    EXPECT_TRUE(mid.onEventControlData(TapeDeck2MidUI::kTransfer, nullptr));
    EXPECT_TRUE(mid.onEventControlData(TapeDeckMidUIBase::kOpen, nullptr)) << "no window: no dialog, handled";
}

TEST_F(DeckPanels, TheHeadDeckAddsItsPitchControlsAndInsertPosition)
{
    open<TapeDeck1MidUI>(head(), 415, Component::eMid);
    const std::pair<unsigned, const char*> bindings[] = {{9, "Tempo"},  {11, "Transpose"}, {10, "Tune"},
                                                         {27, "Tempo"}, {28, "Transpose"}, {29, "Tune"},
                                                         {104, "Insert Position"}, {105, "Insert Position"}};
    for (const auto& [id, name] : bindings)
        EXPECT_EQ(boundTo(id), name) << "control " << id;
    for (unsigned id : {9u, 10u, 11u})
        EXPECT_FALSE(control<QZ::VANE::GUI::HintSelector>(id)->getHintEnabled()) << id;
    EXPECT_EQ(panel->getControl(69), nullptr) << "only the tail deck transfers";
}

TEST_F(DeckPanels, ArmingShowsOnTheIndicator)
{
    auto& mid = open<TapeDeck2MidUI>(tail(), 445, Component::eMid);
    ParameterBase* record = tail()->getAudio()->findParameterByName("Record");
    record->setValue(true);
    mid.onParameterChanged(record);
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(77)->getValue(), 0u);
    record->setValue(false);
    mid.onParameterChanged(record);
    EXPECT_EQ(control<QZ::XGL::SwitchControl>(77)->getValue(), 1u);
}

// STOP and the loop points' IN and OUT are push buttons: a press turns the
// parameter on, the end of the press (a release on the switch or beside it,
// a lost capture) turns it off, every time, also when a write outside the
// editor (the host's) left it on: a press never toggles it off.
TEST_F(DeckPanels, TheMomentarySwitchesAreOnWhilePressedAndOffAfterEveryPress)
{
    open<TapeDeck2MidUI>(tail(), 445, Component::eMid);
    const struct {
        const char* name;
        uint32_t event;
        uint32_t action;
        int dx;
    } ends[] = {{"release on the switch", QZ::UIA::eEvtMouseButton, 2, 0},
                {"release beside the switch", QZ::UIA::eEvtMouseButton, 2, 60},
                {"lost capture", QZ::XGL::eTkCaptureLost, 0, 0}};
    for (const auto& [id, name] : {std::pair<unsigned, const char*>{5, "Stop"}, {63, "Loop Starts Here"},
                                   {57, "Loop Ends Here"}}) {
        auto* button = control<QZ::XGL::SwitchControl>(id);
        ASSERT_NE(button, nullptr) << id;
        ParameterBase* parameter = tail()->getAudio()->findParameterByName(name);
        ASSERT_NE(parameter, nullptr) << name;
        const auto isOn = [&] {
            bool on = false;
            parameter->getValue(on);
            return on;
        };
        const QZ::GP::Rect r = button->getPosition();
        for (bool leftOn : {false, true}) {
            for (const auto& end : ends) {
                SCOPED_TRACE(std::string(name) + ", " + end.name + (leftOn ? ", left on" : ""));
                parameter->setValue(leftOn);
                for (int press = 0; press < 2; ++press) {
                    QZ::UIA::MouseButtonEventData mouse;
                    mouse.x = (r.x1 + r.x2) / 2;
                    mouse.y = (r.y1 + r.y2) / 2;
                    mouse.button = 1;
                    mouse.action = 1;
                    button->onEvent(QZ::UIA::eEvtMouseButton, &mouse);
                    EXPECT_EQ(button->getValue(), 1u) << "press " << press;
                    EXPECT_TRUE(isOn()) << "press " << press;
                    mouse.action = end.action;
                    mouse.x += end.dx;
                    button->onEvent(end.event, end.event == QZ::UIA::eEvtMouseButton ? &mouse : nullptr);
                    EXPECT_EQ(button->getValue(), 0u) << "press " << press;
                    EXPECT_FALSE(isOn()) << "press " << press;
                }
            }
        }
    }
}

TEST_F(DeckPanels, HideEndsTheViewSubMenuOfBothPanels)
{
    auto& small = open<TapeDeck2SmallUI>(tail(), 418, Component::eSmall);
    EXPECT_EQ(small.getSwitchToMidViewID(), 32);
    QZ::XGL::PopupMenuControl menu;
    ASSERT_TRUE(small.fillContextMenu(menu, QZ::GP::Point(300, 15)));
    const int last = menu.getNumEntries({0}) - 1;
    EXPECT_EQ(static_cast<const QZ::XGL::DETAIL::CommonMenuEntry*>(menu.getMenuEntry({0, last}))->getText(), "hide");
    EXPECT_TRUE(small.onContextMenuCommand({0, last}, menu));
}

TEST_F(DeckPanels, AFormTimerTickRefreshesTheTimesAndLevels)
{
    auto& mid = open<TapeDeck1MidUI>(head(), 415, Component::eMid);
    control<QZ::XGL::LabelControl>(23)->setText("stale");
    QZ::UIA::TimerEventData tick;
    mid.sendEvent(QZ::UIA::eEvtTimer, &tick);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(23)->getText(), "--:--.-");
}

// The loop zone follows "Loop", "Loop Start" and "Loop End" when a parameter
// changes: with the loop on, the quarter to the half of the zone's width is
// marked; with it off, nothing is.
TEST_F(DeckPanels, TheLoopZoneShowsTheLoopParameters)
{
    // The loop settings hold for an open file only.
    openTailFile("deck-panel-zone.wav", 0.5f, 0.5f);
    auto& mid = open<TapeDeck2MidUI>(tail(), 445, Component::eMid);
    EXPECT_EQ(control<QZ::XGL::LabelControl>(58)->getText(), "deck-panel-zone.wav");
    auto* zone = control<QZ::VANE::GUI::VaneZone>(50);
    ASSERT_NE(zone, nullptr);
    const QZ::GP::Rect r = zone->getPosition();
    const int32_t y = (r.y1 + r.y2) / 2, width = r.x2 - r.x1;
    auto* audio = tail()->getAudio();
    audio->findParameterByName("Loop Start")->setValue(0.25f);
    audio->findParameterByName("Loop End")->setValue(0.5f);
    for (bool loop : {true, false}) {
        ParameterBase* loopOn = audio->findParameterByName("Loop");
        loopOn->setValue(loop);
        mid.onParameterChanged(loopOn);
        QZ::UIA::Picture surface;
        surface.setSize(r.x2 + 10, r.y2 + 10, true);
        zone->onDraw(surface, QZ::GP::Region(r));
        const uint32_t outside = surface.getPixel(r.x1 + width / 8, y);
        EXPECT_EQ(surface.getPixel(r.x1 + width * 3 / 4, y), outside) << loop;
        for (int32_t x : {r.x1 + width / 4 + 1, r.x1 + width * 3 / 8, r.x1 + width / 2 - 2})
            EXPECT_EQ(surface.getPixel(x, y) != outside, loop) << "x " << x << (loop ? " loop on" : " loop off");
    }
}

// The meters show the square root of the peaks the deck collected since the
// last tick, and read them away: without audio the meters fall to nothing.
TEST_F(DeckPanels, TheMetersShowTheRootOfThePeaksSinceTheLastTick)
{
    openTailFile("deck-panel-meters.wav", 0.5f, 0.125f);
    auto& mid = open<TapeDeck2MidUI>(tail(), 445, Component::eMid);
    tail()->getAudio()->findParameterByName("Play")->setValue(true);
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        tailDeck(blocker)->getMedia()->m_aPlayback.getAsyncer().waitIdle();
    }
    korvane_test::HostBlock silence(128, 0.0f, 0.0f);
    for (int block = 0; block < 40; ++block)
        silence.run(db.audioRack());
    mid.onTimer(0);
    auto* left = control<QZ::VANE::GUI::LevelMeter>(TapeDeckMidUIBase::kLeftMeter);
    auto* right = control<QZ::VANE::GUI::LevelMeter>(TapeDeckMidUIBase::kRightMeter);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_GT(right->getLevel(), 0.05f) << "the deck played";
    EXPECT_NEAR(left->getLevel() / right->getLevel(), 2.0f, 0.1f) << "a quarter of the peak shows half as high";
    const float shown = left->getLevel();
    mid.onTimer(0);
    EXPECT_LT(left->getLevel(), shown);
    for (int tick = 0; tick < 100; ++tick)
        mid.onTimer(0);
    EXPECT_EQ(left->getLevel(), 0.0f);
    EXPECT_EQ(right->getLevel(), 0.0f);
}

namespace {

// The tail deck's panel in an open editor, with a take in a folder of the
// test process's own; the headless chooser answers from the steps a test
// queues.
struct DeckDialogs : WindowedPanelTest {
    DeckDialogs()
    {
        if (!QZ::MEDIA::Lib::isInitialized())
            startedMedia = QZ::MEDIA::Lib::init(QZ::MEDIA::Lib::getCompiledVersion(),
                                                QZ::MEDIA::Lib::getCompiledFlavour());
        // A preference store of the test's own ("TapeDeckLoadFolder"), and
        // the standard file types (a saved copy takes its type).
        EXPECT_TRUE(QZ::GP::Registry::init("QZ Korvane", "korvane-deck-dialogs"));
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        if (QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV).isNull())
            startedTypes = QZ::GP::FileTypeManager::init();
        root = std::filesystem::temp_directory_path() / ("deck-dialogs-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        korvane_test::writeStereoWav((root / "take.wav").string(), korvane_test::sineWave(4410, 441.0, 0.5f),
                                     korvane_test::sineWave(4410, 441.0, 0.25f));
    }
    ~DeckDialogs() override
    {
        panel.reset();
        std::filesystem::remove_all(root);
        if (startedMedia)
            QZ::MEDIA::Lib::deInit();
        if (startedTypes)
            QZ::GP::FileTypeManager::deInit();
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        QZ::GP::Registry::deInit();
    }
    Component* tail() { return rack().getSecondPlayer(); }
    std::string deckFile()
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        return static_cast<TapeDeck2AudioData*>(tail()->getAudioData(blocker))->getCurrentlyLoadedFile().getSystemPath(true);
    }
    std::string label() { return control<QZ::XGL::LabelControl>(TapeDeckMidUIBase::kFileName)->getText(); }

    bool startedMedia = false;
    bool startedTypes = false;
    std::filesystem::path root;
};

} // namespace

// OPEN and SAVE ask through the chooser shown without a loop of its own;
// the answer reaches the deck's live engine: the chosen take opens, SAVE
// copies it and the deck goes on with the copy, a cancelled dialog changes
// nothing. The file label follows each answer.
TEST_F(DeckDialogs, TheChosenFileOpensAndSavesOnTheLiveDeck)
{
    auto& mid = open<TapeDeck2MidUI>(tail(), 445, Component::eMid);
    chooser().push({false, -1, root.string(), "take.wav"}); // from the chooser's all-files list
    EXPECT_TRUE(mid.onEventControlData(TapeDeckMidUIBase::kOpen, nullptr));
    EXPECT_EQ(deckFile(), (root / "take.wav").string());
    mid.onTimer(0);
    EXPECT_EQ(label(), "take.wav");

    chooser().push({false, -2, root.string(), "copy.wav"});
    EXPECT_TRUE(mid.onEventControlData(TapeDeckMidUIBase::kSave, nullptr));
    EXPECT_EQ(chooser().getLastRequest().action, QZ::UIA::FileDialog::eSaveFile);
    EXPECT_TRUE(std::filesystem::exists(root / "copy.wav"));
    EXPECT_EQ(std::filesystem::file_size(root / "copy.wav"), std::filesystem::file_size(root / "take.wav"));
    EXPECT_EQ(deckFile(), (root / "copy.wav").string());
    mid.onTimer(0);
    EXPECT_EQ(label(), "copy.wav");

    chooser().push({true, -2, {}, {}});
    EXPECT_TRUE(mid.onEventControlData(TapeDeckMidUIBase::kOpen, nullptr));
    EXPECT_EQ(chooser().getLastRequest().folder, root.string()) << "open starts where the last file came from";
    EXPECT_EQ(deckFile(), (root / "copy.wav").string());
}

// A dialog's answer finds the deck through its media: the deck's live engine
// while the unit lives, nothing once the media is gone.
TEST(DeckLiveHandle, AnAnswerAfterTheDeckIsGoneReachesNothing)
{
    auto media = std::make_unique<TapeDeckMedia>();
    TapeDeck2AudioData engine;
    int found = 0;
    media->setFindDeck([&](QZ::VANE::AUDIO::RackBlocker&) -> TapeDeckBase* {
        ++found;
        return &engine;
    });
    const TapeDeckMedia::LiveDeck live = media->liveDeck();
    TapeDeckBase* reached = nullptr;
    EXPECT_TRUE(live.run([&](TapeDeckBase& deck) { reached = &deck; }));
    EXPECT_EQ(reached, &engine);
    media.reset();
    reached = nullptr;
    EXPECT_FALSE(live.run([&](TapeDeckBase& deck) { reached = &deck; }));
    EXPECT_EQ(reached, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(TapeDeckMedia::LiveDeck().run([](TapeDeckBase&) {})) << "a handle of no media";
}

}  // namespace TapeDeckPanels_test
