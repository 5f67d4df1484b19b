// The window's bars on forms built in code: the tool bar's hints, switches
// and CPU display, the undo and redo names, the title bar's master knob,
// meters and lamps, and the left frame menu's radio buttons.
#include "ControlsRig.h"
#include "../PresetRig.h"

#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Bars/LeftFrameMenu_GUI.h"
#include "src/gui/Bars/StatusBar_GUI.h"
#include "src/gui/Bars/TitleBar_GUI.h"
#include "src/gui/Bars/ToolBar_GUI.h"
#include "src/gui/Controls/CPULevelMeter_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/TitleBarLevelMeter_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <cmath>
#include <map>

namespace Bars_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;
using namespace xgl_test;

namespace {

// A form manager with the window's parts as flags and a rack view that
// counts its calls.
struct BarManager : QZ::XGL::FormManager, BarHost, RackViewLink {
    // The getters use at, which works on a const map and throws for a part that is not listed.
    // flip uses the index operator, which would quietly add a misspelt name.
    bool getLeftFrameVisibility() const override { return parts.at("left"); }
    void switchLeftFrameVisibility() override { flip("left"); }
    bool getRackVisibility() const override { return parts.at("rack"); }
    void switchRackVisibility() override { flip("rack"); }
    bool getStompdeskVisibility() const override { return parts.at("stompdesk"); }
    void switchStompdeskVisibility() override { flip("stompdesk"); }
    bool getPresetManagerVisibility() const override { return page == 8; }
    // Sets the page and does not toggle it, and counts each call, so a test can tell a repeated
    // switch to the same page from none. The page numbers equal the ids of the menu's buttons.
    void switchPresetManagerVisibility() override { page = 8, ++pageSwitches; }
    bool getComponentBoxVisibility() const override { return page == 9; }
    void switchComponentBoxVisibility() override { page = 9, ++pageSwitches; }
    bool getPreferencesVisibility() const override { return page == 10; }
    void switchPreferencesVisibility() override { page = 10, ++pageSwitches; }
    void showAboutScreen() override { ++abouts; }
    // The manager is its own rack view. Clearing withRackView lets a test play a window that has
    // none.
    RackViewLink* getRackViewLink() override { return withRackView ? this : nullptr; }

    // The index operator creates a missing counter at zero, so the names need no setup.
    void minimizeAll() override { ++rackCalls["minimize"]; }
    void restoreAll() override { ++rackCalls["restore"]; }
    void switchPlayerVisibility() override { flip("player"); }
    bool getPlayerVisibility() const override { return parts.at("player"); }
    void switchSecondPlayerVisibility() override { flip("player2"); }
    bool getSecondPlayerVisibility() const override { return parts.at("player2"); }
    void switchTunerVisibility() override { flip("tuner"); }
    bool getTunerVisibility() const override { return parts.at("tuner"); }
    void switchMetronomVisibility() override { flip("metronome"); }
    bool getMetronomVisibility() const override { return parts.at("metronome"); }

    void flip(const char* part) { parts[part] = !parts[part]; }
    // The left frame, the rack and the tuner start visible. Tests that check a flip or its absence
    // rely on these values.
    std::map<std::string, bool> parts{{"left", true},    {"rack", true},    {"stompdesk", false}, {"player", false},
                                      {"player2", false}, {"tuner", true}, {"metronome", false}};
    std::map<std::string, int> rackCalls;
    // The component box page is the one shown at the start.
    int page = 9;
    int pageSwitches = 0;
    int abouts = 0;
    bool withRackView = true;
};

// The audio class with a preset manager's bank manager.
struct BankAudioClass : korvane_test::FakeAudioClass {
    using FakeAudioClass::FakeAudioClass;
    QZ::PM::MGR::BankManager* getBankManager() const override { return banks; }
    // Null until a test sets it, which stands for an audio class without banks. It is not owned,
    // so the bank manager has to outlive its use here.
    QZ::PM::MGR::BankManager* banks = nullptr;
};

// A container around the manager without a native window: both accessors answer null, so the bars
// run without a desktop window.
struct BarWindow : QZ::XGL::ManagerContainer {
    explicit BarWindow(BarManager& manager) : ManagerContainer(nullptr, &manager, false) {}
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// Sends a switch's value event to its listeners, as a click does.
void press(QZ::XGL::Control& control, uint32_t value = 1)
{
    // Only the report carries the value, and press does not set the switch itself. A value read
    // afterwards therefore shows what the bar made of the event.
    QZ::XGL::SwitchEventData report;
    report.value = value;
    control.notifyListeners(QZ::XGL::eCtlValueChanged, &report, false);
}

// Shared fixture of the bar tests. The tool bar is a member because most tests use it, while title
// bars, menus and status bars are locals of their tests.
struct Bars : RegionPool {
    Bars() { registerVaneControls(); }
    ~Bars() override
    {
        // The controls leave the forms before the control classes are shut down below, and each
        // form lets go of the manager while that still exists.
        for (QZ::XGL::Form* form : forms) {
            form->removeAllControls();
            form->setFormContainer(nullptr);
        }
        deInitVaneControls();
    }
    template <class T>
    T* add(QZ::XGL::Form& form, T* control, uint32_t id, const Rect& rect = Rect(0, 0, 20, 20))
    {
        control->setID(id);
        control->setPosition(rect);
        form.addControl(control);
        return control;
    }
    void prepare(QZ::XGL::Form& form)
    {
        form.resize(Point(400, 40));
        // This is the only link the fixture sets from a bar to the manager. The page, part and
        // about calls counted there arrive through it.
        form.setFormContainer(&manager);
    }
    // The left frame menu's three page buttons, bound and initialised.
    void pageButtons(LeftFrameMenu& menu)
    {
        prepare(menu);
        for (uint32_t id : {8u, 9u, 10u})
            add(menu, new HintSwitch(), id);
        // The menu gets its database before init, the other way round from the tool bar below.
        rig.db.announceDatabase(&menu);
        menu.init();
    }
    // Call it once per test: it adds all controls to the one tool bar member, and a second call
    // would add them again.
    ToolBar& toolBar()
    {
        prepare(tool);
        // Registers the bar for the clean-up in the destructor, which empties only the forms in
        // this list.
        forms.push_back(&tool);
        for (uint32_t id : {3u, 4u, 5u, 6u, 8u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 37u, 44u, 61u, 67u})
            add(tool, new HintSwitch(), id);
        add(tool, new QZ::XGL::ButtonMenuControl(), ToolBar::ePresetMenu);
        add(tool, new QZ::XGL::TextEditControl(), ToolBar::ePresetName);
        add(tool, new QZ::XGL::LabelControl(), ToolBar::ePresetNumber);
        add(tool, new QZ::XGL::LabelControl(), ToolBar::eCPUText);
        add(tool, new CPULevelMeter(), ToolBar::eCPUMeter, Rect(0, 0, 100, 6));
        // The listeners have to be attached exactly once over init and the announcement together,
        // which the first test checks by count.
        tool.init();
        rig.db.announceDatabase(&tool);
        return tool;
    }
    // Reads from the tool bar only, through an unchecked cast, so the id must be that of a hint
    // switch.
    std::string hint(uint32_t id) { return static_cast<HintSwitch*>(tool.getControl(id))->getHintTextString(); }
    uint32_t value(QZ::XGL::Form& form, uint32_t id)
    {
        // Also unchecked. It serves hint switches as well, since they are switch controls.
        return static_cast<QZ::XGL::SwitchControl*>(form.getControl(id))->getValue();
    }

    // Declaration order matters: members are destroyed in reverse, so the rig with its database
    // outlives the bars, and the manager exists before the window that takes its address.
    AmpRig rig;
    BarManager manager;
    BarWindow window{manager};
    ToolBar tool;
    std::vector<QZ::XGL::Form*> forms;
};

} // namespace

TEST_F(Bars, TheToolBarsSwitchesCarryTheirHintsAndListeners)
{
    ToolBar& bar = toolBar();
    const struct {
        uint32_t id;
        const char* hint;
    } table[] = {
        {3, "Minimize all Components"}, {4, "Show/Hide First Tapedeck"}, {5, "Show/Hide Tuner"},
        {6, "Restore View of all Components"}, {8, "Show/Hide Left Frame"}, {11, "Show/Hide Rack"},
        {12, "Next Preset"}, {13, "Previous Preset"}, {14, "Save current Preset and Bank"},
        {17, "Show/Hide Stompdesk"}, {37, "Show/Hide Metronome"}, {44, "Show/Hide Second Tapedeck"},
        {61, "Process at double Sample Rate"}, {67, "Clear Rack"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(hint(row.id), row.hint) << row.id;
        // Exactly one listener: with two, a press would flip a part twice and leave it as it was.
        EXPECT_EQ(bar.getControl(row.id)->getListenerCount(), 1u) << row.id;
    }
    // Switches 15 and 16 are checked for listeners only, because the undo and redo hints change
    // with the history and have a test of their own.
    for (uint32_t id : {1u, 15u, 16u, 41u})
        EXPECT_EQ(bar.getControl(id)->getListenerCount(), 1u) << id;
}

TEST_F(Bars, TheViewSwitchesShowAndSwitchTheWindowsParts)
{
    ToolBar& bar = toolBar();
    manager.parts["rack"] = false;
    // The part was changed directly in the manager, so the bar has to be told to read the states
    // again.
    bar.setButtonValues();
    // This switch works the other way round from its neighbours, which are on while their part is
    // visible.
    EXPECT_EQ(value(bar, ToolBar::eHideRack), 1u); // on while the rack is hidden
    EXPECT_EQ(value(bar, ToolBar::eTuner), 1u);
    EXPECT_EQ(value(bar, ToolBar::eLeftFrame), 1u);
    press(*bar.getControl(ToolBar::eHideRack));
    EXPECT_TRUE(manager.parts["rack"]);
    // The press updates the switch values itself, so no tick or setButtonValues call is needed
    // here.
    EXPECT_EQ(value(bar, ToolBar::eHideRack), 0u);
    press(*bar.getControl(ToolBar::eMinimizeAll));
    EXPECT_EQ(manager.rackCalls["minimize"], 1);
    // Without a rack view its buttons do nothing.
    manager.withRackView = false;
    press(*bar.getControl(ToolBar::eMinimizeAll));
    press(*bar.getControl(ToolBar::eTuner));
    EXPECT_EQ(manager.rackCalls["minimize"], 1);
    // The tuner was visible from the start, so it would read false here had the press got through.
    EXPECT_TRUE(manager.parts["tuner"]);
}

// The tool bar's own reading of the undo names under the buffer's lock is
// no event: ticks with nothing happening leave no refresh pending, while a
// lock another user of the buffer releases still asks for one.
TEST_F(Bars, ReadingTheUndoNamesAsksForNoFurtherRefresh)
{
    ToolBar& bar = toolBar();
    // The buffer's worker (trimming after the rig's amplifier went in) takes
    // and releases the lock too; on a busy machine it may do so between the
    // ticks below. Its run is over before they start.
    rig.undo().waitForWorker();
    // The first tick uses up the refresh left from building the bar.
    tick(bar);
    EXPECT_FALSE(bar.isRefreshPending());
    // The tick before read the names under the lock. Had its own release counted as an event, a
    // refresh would be pending now and on every later tick.
    tick(bar);
    EXPECT_FALSE(bar.isRefreshPending());
    // Nothing in the buffer changes between these two calls. The release alone has to ask for the
    // refresh, since the bar cannot know what was done under the lock.
    rig.undo().lockCriticalSection();
    rig.undo().unlockCriticalSection();
    EXPECT_TRUE(bar.isRefreshPending());
    tick(bar);
    EXPECT_FALSE(bar.isRefreshPending());
}

TEST_F(Bars, UndoAndRedoHintsNameTheStepOnTheTickAfterTheEvent)
{
    ToolBar& bar = toolBar();
    rig.undo().lockCriticalSection();
    // The rig's amplifier has already gone into the history, so it is emptied under the lock to
    // start from nothing to undo.
    rig.undo().reset();
    rig.undo().unlockCriticalSection();
    tick(bar);
    EXPECT_EQ(hint(ToolBar::eUndo), "Nothing to Undo");
    EXPECT_EQ(hint(ToolBar::eRedo), "Nothing to Redo");
    EXPECT_FALSE(bar.getControl(ToolBar::eUndo)->isEnabled());

    VaneSelectorControl knob;
    knob.setMaxValue(10.0f);
    knob.setSteps(10);
    knob.setParameter(rig.bass());
    // Calls the knob's handler directly, with no event data, in place of a mouse drag.
    knob.onControlEvent(0, QZ::XGL::eCtlValueChanged, nullptr); // one recorded turn
    EXPECT_TRUE(bar.isRefreshPending());
    EXPECT_EQ(hint(ToolBar::eUndo), "Nothing to Undo"); // not before the tick
    tick(bar);
    EXPECT_EQ(hint(ToolBar::eUndo), "Undo: Zeruz Amp Bass");
    EXPECT_TRUE(bar.getControl(ToolBar::eUndo)->isEnabled());

    // The undone step moves to the other side of the history: after the tick the undo hint is
    // empty and the redo hint carries the name.
    press(*bar.getControl(ToolBar::eUndo));
    tick(bar);
    EXPECT_EQ(hint(ToolBar::eUndo), "Nothing to Undo");
    EXPECT_EQ(hint(ToolBar::eRedo), "Redo: Zeruz Amp Bass");
    EXPECT_TRUE(bar.getControl(ToolBar::eRedo)->isEnabled());
    // Detaches the knob from the parameter while both still exist.
    knob.resetParameter();
}

TEST_F(Bars, UndoHintsWithoutADatabase)
{
    // Without a database the hint ignores the rest: neither the true flag nor the name x shows up,
    // and only the last argument chooses between undo and redo.
    EXPECT_EQ(ToolBar::undoHint(false, true, "x", true), "Undo last action");
    EXPECT_EQ(ToolBar::undoHint(false, true, "x", false), "Redo last action");
}

TEST_F(Bars, TheCPULoadShowsAsTextAndMeter)
{
    ToolBar& bar = toolBar();
    tick(bar);
    // One load shown in two ways: the meter takes the fraction 0.125, while the text shows its
    // 12.5 percent as 12.
    EXPECT_EQ(static_cast<QZ::XGL::TextPanelControl*>(bar.getControl(ToolBar::eCPUText))->getText(), "CPU:12%");
    EXPECT_FLOAT_EQ(static_cast<LevelMeter*>(bar.getControl(ToolBar::eCPUMeter))->getLevel(), 0.125f);
    // The status bar is not given the manager as its container, so its display has to work from
    // the database alone. Its text also differs in form, with spaces and no label.
    StatusBar status;
    add(status, new QZ::XGL::LabelControl(), StatusBar::kCPUText);
    status.init();
    rig.db.announceDatabase(&status);
    tick(status);
    EXPECT_EQ(static_cast<QZ::XGL::TextPanelControl*>(status.getControl(StatusBar::kCPUText))->getText(), " 12 %");
}

TEST_F(Bars, TheTitleBarBindsTheMasterKnobAndFeedsItsMeters)
{
    // Both sizes run through the same checks on one rig, so whatever a pass changes there must be
    // put back or read relative to its start.
    for (bool small : {false, true}) {
        TitleBar title(small);
        prepare(title);
        auto* knob = add(title, new VaneSelectorControl(), TitleBar::eMasterVolume);
        knob->setMaxValue(1.0f);
        knob->setSteps(100);
        auto* lamp = add(title, new VaneSwitchControl(), TitleBar::eOutputLamp);
        add(title, new HintSwitch(), TitleBar::eAudioEngine);
        for (uint32_t id : {14u, 15u})
            add(title, new QZ::XGL::SwitchControl(), id);
        for (uint32_t id : {53u, 54u, 55u, 56u})
            add(title, new TitleBarLevelMeter(), id, Rect(0, 0, 100, 8));
        title.init();
        rig.db.announceDatabase(&title);
        ASSERT_NE(knob->getParameter(), nullptr);
        // The short ids show which parameters the title bar chose, as the test gives it only bare
        // controls.
        EXPECT_STREQ(knob->getParameter()->getShortID(), "MV");
        EXPECT_STREQ(lamp->getParameter()->getShortID(), "L");
        // The lamp displays a state and takes no clicks.
        EXPECT_FALSE(lamp->isEnabled());
        auto& peaks = rig.db.audioRack().getPeakLevels();
        peaks.m_bMeasuring = true; // as the audio thread does while they are read
        peaks.m_fInputLeft = 0.25f;
        peaks.m_fInputRight = 4.0f;
        peaks.m_fOutputLeft = NAN;
        peaks.m_fOutputRight = 0.01f;
        tick(title);
        // The meters show the square root of the peak, held within 0 and 1: 0.25 gives 0.5, 0.01
        // gives 0.1, and 4.0 would give 2 but stops at 1. A peak that is not a number shows as 0.
        // The ids cross on the input side, where 54 is left and 53 right.
        const struct {
            uint32_t id;
            float level;
        } meters[] = {{54, 0.5f}, {53, 1.0f}, {55, 0.0f}, {56, 0.1f}};
        for (const auto& m : meters)
            EXPECT_NEAR(static_cast<LevelMeter*>(title.getControl(m.id))->getLevel(), m.level, 1e-6) << m.id;
        EXPECT_EQ(peaks.m_fInputRight.load(), 0.0f); // reset each tick
        // Reads the flag and clears it in one step, so the second pass can see a new mark.
        EXPECT_TRUE(peaks.m_bRead.exchange(false)); // the reading marked
        // Not measuring (its reader window lapsed): a stale level is not
        // shown; the meters keep theirs for a tick, then fall (no blocks
        // run: nothing sounds).
        peaks.m_bMeasuring = false;
        peaks.m_fInputRight = 0.9f;
        tick(title);
        // Had the stale 0.9 been taken, the meter would show its root, about 0.949, and this check
        // would fail.
        EXPECT_NEAR(static_cast<LevelMeter*>(title.getControl(53))->getLevel(), 1.0f, 1e-6);
        tick(title);
        EXPECT_LT(static_cast<LevelMeter*>(title.getControl(53))->getLevel(), 0.99f);
        // The engine switch starts and stops audio; the logo and the
        // bar's about button open the about screen.
        auto* engine = title.getControl(TitleBar::eAudioEngine);
        press(*engine, 0);
        EXPECT_FALSE(rig.db.getSoundDatabase()->getAudioEnabled());
        // Switching back on also restores the state in which the next pass expects the engine.
        press(*engine, 1);
        EXPECT_TRUE(rig.db.getSoundDatabase()->getAudioEnabled());
        // The manager is shared by both passes, so the count is compared with its value at this
        // point and not with zero.
        const int abouts = manager.abouts;
        EXPECT_TRUE(title.onControlEvent(TitleBar::eAboutLogo, QZ::XGL::eCtlValueChanged, nullptr));
        EXPECT_TRUE(title.onControlEvent(small ? TitleBar::eAboutSmall : TitleBar::eAboutLarge,
                                         QZ::XGL::eCtlValueChanged, nullptr));
        // A bar declines the about button of the other size and opens nothing for it, hence two
        // more calls and not three.
        EXPECT_FALSE(title.onControlEvent(small ? TitleBar::eAboutLarge : TitleBar::eAboutSmall,
                                          QZ::XGL::eCtlValueChanged, nullptr));
        EXPECT_EQ(manager.abouts, abouts + 2);
        // The large bar shows the limiter lamp of the limiter's state (on
        // by default); the small one has none.
        if (!small) {
            EXPECT_TRUE(title.getControl(14)->isVisible());
            EXPECT_FALSE(title.getControl(15)->isVisible());
        }
    }
}

// The page starts at 9. The first press of 8 switches once, the second finds page 8 already shown
// and switches nothing, then 10 and 9 bring the count to 3.
TEST_F(Bars, TheLeftFrameMenuActsAsRadioButtons)
{
    LeftFrameMenu menu;
    pageButtons(menu);
    const struct {
        uint32_t pressed;
        int page;
        int switches;
    } steps[] = {{8, 8, 1}, {8, 8, 1}, {10, 10, 2}, {9, 9, 3}};
    for (const auto& s : steps) {
        press(*menu.getControl(s.pressed));
        EXPECT_EQ(manager.page, s.page) << s.pressed;
        EXPECT_EQ(manager.pageSwitches, s.switches) << s.pressed;
        for (uint32_t id : {8u, 9u, 10u}) {
            // The button of the current page alone is on and lies one form layer above the other
            // two. All three are checked after each press, since the old button has to fall back
            // as well.
            EXPECT_EQ(value(menu, id), id == uint32_t(s.page) ? 1u : 0u) << id;
            EXPECT_EQ(menu.getControl(id)->getFormLayer(), id == uint32_t(s.page) ? 4u : 3u) << id;
        }
    }
    EXPECT_EQ(static_cast<HintSwitch*>(menu.getControl(8))->getHintTextString(), "Manage Presets and Bank");
}

// A click toggles the switch, begins its edit gesture, then reports.
TEST_F(Bars, AClickedPageButtonKeepsItsToggledValueUntilItReports)
{
    LeftFrameMenu menu;
    pageButtons(menu);
    auto* parts = static_cast<HintSwitch*>(menu.getControl(9));
    // The events of a click are replayed by hand in their order: the new value first, then the
    // start of the edit, then the report.
    parts->setValue(1);
    QZ::XGL::ControlEventData begin{};
    parts->notifyListeners(QZ::XGL::eCtlEditBegin, &begin, false);
    // The menu hears the start of the edit too, and must not write the old page state back over
    // the toggled value at that point.
    EXPECT_EQ(value(menu, 9), 1u);
    press(*parts, parts->getValue());
    EXPECT_EQ(manager.page, 9);
}

TEST_F(Bars, TheSaveButtonFollowsTheBankAndItsEdits)
{
    // All cases fit one rule: the button is visible, and either the bank was modified or the
    // preset was edited while not locked. A modified bank therefore enables saving even when
    // locked, as in the second case.
    const struct {
        bool visible, modified, locked, edited, enabled;
    } cases[] = {
        {true, false, true, true, false}, // locked and edited
        {true, true, true, false, true},  // the bank was modified
        {true, false, false, true, true}, {true, false, false, false, false}, {false, true, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolBar::saveEnabled(c.visible, c.modified, c.locked, c.edited), c.enabled)
            << c.visible << c.modified << c.locked << c.edited;
}

TEST_F(Bars, ThePresetMenuListsFilledSlotsLoadsTheChosenOneAndRenamesIt)
{
    preset_test::PresetRig presets;
    // The second slot is left empty on purpose, so that positions in the menu and slot numbers
    // differ from there on.
    presets.bank({"Clean", "", "Crunch", "Lead"});
    presets.manager().selectBank(0, false);
    BankAudioClass audio(rig.db.log());
    audio.m_pDatabase = &rig.db;
    // The database now points at a local of this test, which is why the last line has to hand it
    // back its own audio class.
    rig.db.setIInstrument(&audio);
    ToolBar& bar = toolBar();
    // The same event is sent twice, first without banks or event data and then with both, so that
    // the two answers can be compared.
    constexpr uint32_t kOpening = 100101;
    // No bank selected yet: the menu answers false and stays as it is.
    EXPECT_FALSE(bar.onControlEvent(ToolBar::ePresetMenu, kOpening, nullptr));
    audio.banks = &presets.manager();
    QZ::XGL::PopupMenuEventData opening;
    EXPECT_TRUE(bar.onControlEvent(ToolBar::ePresetMenu, kOpening, &opening));
    auto* button = static_cast<QZ::XGL::ButtonMenuControl*>(bar.getControl(ToolBar::ePresetMenu));
    QZ::XGL::PopupMenu& menu = button->getPopupMenu();
    ASSERT_EQ(menu.getEntryCount(), 3);
    // Each entry keeps its slot number as user data, since the menu skips the empty slot: entry 1
    // belongs to slot 2.
    const int32_t slots[] = {0, 2, 3};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(menu.getEntry(i)->userData, slots[i]);
    QZ::XGL::SwitchEventData chosen;
    // The report carries the position in the menu. The bar has to translate it, and the check
    // below expects slot 2 where an untranslated 1 would pick the empty slot.
    chosen.value = 1; // "Crunch"
    EXPECT_TRUE(bar.onControlEvent(ToolBar::ePresetMenu, QZ::XGL::eCtlValueChanged, &chosen));
    QZ::PM::MGR::PresetCollection* selected = presets.manager().getSelectedBank();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getSelectedPresetNumber(), 2);
    bar.updatePresetDisplay();
    // Slots count from 0 but the display counts from 1, so slot 2 reads 3.
    EXPECT_EQ(static_cast<QZ::XGL::LabelControl*>(bar.getControl(ToolBar::ePresetNumber))->getText(), "3");

    auto* name = static_cast<QZ::XGL::TextEditControl*>(bar.getControl(ToolBar::ePresetName));
    // Setting the text tells nobody by itself in this test, so the report sent next is what makes
    // the bar rename the selected preset.
    name->setText("Heavy");
    press(*name);
    // Only the chosen slot takes the new name. The empty slot, listed as a dash, and its
    // neighbours stay as they were.
    EXPECT_EQ(preset_test::PresetRig::slots(*selected, 4), (std::vector<std::string>{"Clean", "-", "Heavy", "Lead"}));
    // Must come before the end of the test, because the local audio class is destroyed there while
    // the database lives on in the fixture.
    rig.db.setIInstrument(&rig.db.audioClass());
}

}  // namespace Bars_test
