// The preferences panel on forms built in code: page switching and the
// remembered page, the global page's menus against the preference store,
// the folder choosers, the scheme files and the divider bar.
#include "AssignRig.h"
#include "../UserMessages.h"
#include "../PresetRig.h"

#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Preferences/ControllerPreferences_GUI.h"
#include "src/gui/Preferences/GlobalPreferences_GUI.h"
#include "src/gui/Preferences/PreferencesForm_GUI.h"
#include "src/gui/Preferences/PresetsPreferences_GUI.h"
#include "src/gui/Preferences/VaneResizeBar2_GUI.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "uia/src/Services/CursorManager_UIA.h"

#include <filesystem>

namespace Preferences_test {

using namespace assign_test;
using namespace QZ::VANE::GUI;

namespace {

// The helpers are static and work on the forms passed in, so each test can build its own panel or
// page.
struct Preferences : AssignRig {
    // The panel with its switches and three page holders 400 high.
    static void buildPanel(PreferencesForm& panel)
    {
        // The switches 3, 8 and 7 are listed in the order of the pages they open: 4, 5 and 6.
        for (uint32_t id : {3u, 8u, 7u})
            add(panel, new HintSwitch(), id);
        // The three holders lie on top of each other, so visibility alone decides which page is
        // seen.
        for (uint32_t id : {4u, 5u, 6u})
            add(panel, new QZ::XGL::SubFormControl(), id, Rect(0, 30, 200, 300));
        panel.resize(Point(200, 400));
        // init() needs the controls in place, so it follows all the add() calls.
        panel.init();
    }
    // A page counts as shown only when it is both visible and enabled; one that is merely hidden
    // or merely disabled reads as not shown.
    static bool shown(const QZ::XGL::Form& form, uint32_t id)
    {
        return form.getControl(id)->isVisible() && form.getControl(id)->isEnabled();
    }
    // Reads menus and switches alike. The cast is static, so the id must name an existing control
    // derived from SwitchControl.
    static uint32_t value(const QZ::XGL::Form& form, uint32_t id)
    {
        return static_cast<QZ::XGL::SwitchControl*>(form.getControl(id))->getValue();
    }
};

// The global page on a screen whose largest client area is 856 high.
struct ScreenGlobalPage : GlobalPreferences {
    // A fixed height makes the window height texts independent of the real screen. The expected
    // 513 and 684 equal 0.6 and 0.8 of 856 with the fraction dropped.
    int32_t getMaxClientHeight() const override { return 856; }
};

void buildGlobalPage(GlobalPreferences& page)
{
    // Each menu gets two placeholder entries numbered 0 and 1. Menu 1 is refilled by the page
    // itself, since the height test finds three entries with other texts.
    for (uint32_t id : {1u, 3u, 5u, 7u}) {
        auto* menu = AssignRig::add(page, new QZ::XGL::ButtonMenuControl(), id);
        for (int32_t entry = 0; entry < 2; ++entry)
            menu->getPopupMenu().addEntry("entry", nullptr, entry);
    }
    AssignRig::add(page, new HintSwitch(), GlobalPreferences::eCalibrate);
    // The tests below address this switch by its number, 49.
    AssignRig::add(page, new QZ::XGL::SwitchControl(), GlobalPreferences::eTooltips);
    page.init();
}

} // namespace

TEST_F(Preferences, SwitchesShowTheirPagesWithoutChangingTheOpenPageWhichIsStoredAtTheEnd)
{
    {
        // The panel lives in an inner block so that it is gone before the stored page is read
        // back.
        PreferencesForm panel;
        buildPanel(panel);
        rig.db.announceDatabase(&panel);
        EXPECT_EQ(panel.getOpenPage(), 0); // nothing stored: the global page
        EXPECT_TRUE(shown(panel, 4));
        const struct {
            uint32_t button;
            uint32_t page;
        } table[] = {{3, 4}, {8, 5}, {7, 6}};
        // Each press must show exactly one holder and set exactly one switch. For example, switch
        // 8 shows page 5, hides 4 and 6, and leaves 3 and 7 at 0.
        for (const auto& row : table) {
            press(*panel.getControl(row.button));
            for (uint32_t page : {4u, 5u, 6u})
                EXPECT_EQ(shown(panel, page), page == row.page) << row.button;
            for (uint32_t button : {3u, 8u, 7u})
                EXPECT_EQ(value(panel, button), button == row.button ? 1u : 0u);
            // A press changes what is visible but not the open page, which stays 0 through all
            // three rows. The 2 found in the store later therefore comes from setOpenPage(2), not
            // from the last press.
            EXPECT_EQ(panel.getOpenPage(), 0);
        }
        EXPECT_EQ(static_cast<HintSwitch*>(panel.getControl(7))->getHintTextString(),
                  "Edit Controller Settings and Assigns");
        // The argument is a page index, not a control id: 0, 1 and 2 stand for the holders 4, 5
        // and 6.
        panel.setOpenPage(1);
        EXPECT_TRUE(shown(panel, 5));
        panel.setOpenPage(7); // outside 0..2: nothing new is shown
        EXPECT_TRUE(shown(panel, 5));
        panel.setOpenPage(2);
        // The pages end 20 above the panel's bottom.
        panel.resize(Point(200, 500));
        // 500 - 20 = 480. The holder was built with its bottom at 300, so the value comes from the
        // panel's layout.
        EXPECT_EQ(panel.getControl(6)->getPosition().y2, 480);
    }
    // The fallback -1 is no valid page, so a missing key cannot pass for a stored one.
    EXPECT_EQ(readInt(PreferencesForm::kPageKey, -1), 2);
    // This panel has no controls and is never initialised: the constructor alone picks up the
    // stored page.
    PreferencesForm reopened;
    EXPECT_EQ(reopened.getOpenPage(), 2);
}

TEST_F(Preferences, WindowHeightEntriesFollowTheScreen)
{
    ScreenGlobalPage page;
    buildGlobalPage(page);
    QZ::XGL::PopupMenu& menu = static_cast<QZ::XGL::ButtonMenuControl*>(page.getControl(1))->getPopupMenu();
    // An assertion that stops the test, because the entries 0 to 2 are dereferenced next.
    ASSERT_EQ(menu.getEntryCount(), 3);
    EXPECT_EQ(menu.getEntry(0)->text, "SMALL (513 PIXELS)");
    EXPECT_EQ(menu.getEntry(1)->text, "MEDIUM (684 PIXELS)");
    EXPECT_EQ(menu.getEntry(2)->text, "LARGE (856 PIXELS)");
}

TEST_F(Preferences, TheGlobalPageShowsTheStore)
{
    ScreenGlobalPage page;
    buildGlobalPage(page);
    // An empty store: the defaults.
    EXPECT_EQ(value(page, 1), 1u);
    EXPECT_EQ(value(page, 3), 1u);
    EXPECT_EQ(value(page, 5), 0u);
    EXPECT_EQ(value(page, 7), 1u);
    EXPECT_EQ(value(page, 49), 1u);
    // The values -3 and 7 lie outside the two quality entries and show as the nearest one, 0 and
    // 1. For ImplicitLearnedInfo only bit 0x10 counts: 0x11 shows entry 1, while 0x01 shows entry
    // 0.
    const struct {
        const char* key;
        int stored;
        uint32_t menu;
        uint32_t shown;
    } table[] = {
        {"TimeStretchQuality", -3, 3, 0}, {"TimeStretchQuality", 7, 3, 1}, {"ImplicitLearnedInfo", 0x11, 5, 1},
        {"ImplicitLearnedInfo", 0x01, 5, 0}, {"Stompdesk2", 0, 7, 0},     {"ShowTooltips", 0, 49, 0},
    };
    for (const auto& row : table) {
        // Keys stay set from row to row. That does no harm, as each row checks only the menu of
        // its own key.
        Registry::set(row.key, row.stored, Registry::eSetApplication);
        page.invalidate(0); // every redraw reads the store
        EXPECT_EQ(value(page, row.menu), row.shown) << row.key << " " << row.stored;
    }
}

TEST_F(Preferences, TheGlobalPagesChoicesGoToTheStore)
{
    ScreenGlobalPage page;
    buildGlobalPage(page);
    rig.db.announceDatabase(&page);
    // Starting from 0x11 puts a bit in the value that the menu must not touch. Entry 0 clears 0x10
    // and leaves 0x01, and entry 1 brings back 0x11.
    Registry::set("ImplicitLearnedInfo", 0x11u, Registry::eSetApplication);
    press(*page.getControl(5), 0);
    EXPECT_EQ(readUnsigned("ImplicitLearnedInfo", 99), 0x01u); // only bit 0x10 changes
    press(*page.getControl(5), 1);
    EXPECT_EQ(readUnsigned("ImplicitLearnedInfo", 99), 0x11u);
    press(*page.getControl(1), 2);
    // The fallback 99 is a value no choice writes, so it would reveal a key that was never stored.
    EXPECT_EQ(readInt("WindowHeight", 99), 2);
    press(*page.getControl(3), 0);
    EXPECT_EQ(readInt("TimeStretchQuality", 99), 0);
    press(*page.getControl(7), 0);
    EXPECT_EQ(readUnsigned("Stompdesk2", 99), 0u);
    EXPECT_EQ(value(page, 7), 0u);
    // The choice also reaches the database: entry 0 gives model 1 and entry 1 gives model 2. This
    // is why the page was told of the database first.
    EXPECT_EQ(rig.db.getFootControllerModel(), 1);
    press(*page.getControl(7), 1);
    EXPECT_EQ(rig.db.getFootControllerModel(), 2);
    // With nothing stored the switch stands at 1, so the first press stores 0 and the second turns
    // it on again.
    press(*page.getControl(49));
    EXPECT_EQ(readUnsigned("ShowTooltips", 99), 0u);
    EXPECT_EQ(value(page, 49), 0u);
    press(*page.getControl(49));
    EXPECT_EQ(value(page, 49), 1u);
}

namespace {
// Counts reloads instead of reading a folder, and notes the state of the undo history at the
// moment of the reload. Checked after the press, the history could not tell which of the two came
// first.
struct RecordingBanks : preset_test::TestBankManager {
    using TestBankManager::TestBankManager;
    void loadDefaultDirectory() override
    {
        ++loads;
        // Without an undo buffer this stays false, so a test has to set undo for the flag to mean
        // anything.
        historyEmpty = undo != nullptr && !undo->canUndo();
    }
    QZ::PM::UndoBuffer* undo = nullptr;
    int loads = 0;
    bool historyEmpty = false;
};

// Hands out whatever manager the test sets and does not own it; until then it returns null.
struct BankAudioClass : korvane_test::FakeAudioClass {
    using FakeAudioClass::FakeAudioClass;
    QZ::PM::MGR::BankManager* getBankManager() const override { return banks; }
    QZ::PM::MGR::BankManager* banks = nullptr;
};

// Stands in for the folder dialog. An empty answer plays a cancelled dialog: the callback is not
// called, though the result is still true. Otherwise the callback runs before the function
// returns.
struct ChoosingPresetsPage : PresetsPreferences {
    bool selectDirectory(const char* caption, QZ::VANE::GUI::tChosenPath chosen) override
    {
        captions.push_back(caption);
        if (!answer.empty())
            chosen(answer);
        return true;
    }
    std::string answer;
    std::vector<std::string> captions;
};
} // namespace

TEST_F(Preferences, ANewBankFolderClearsTheHistoryBeforeTheBanksReload)
{
    RecordingBanks banks("Korvane2");
    // The manager must watch the same buffer that the page clears, or historyEmpty would say
    // nothing about the order.
    banks.undo = rig.db.getUndoBuffer();
    BankAudioClass audio(rig.db.log());
    audio.m_pDatabase = &rig.db;
    audio.banks = &banks;
    // The database now points to an object on this test's stack, so the last line has to put the
    // rig's own audio class back.
    rig.db.setIInstrument(&audio);
    ChoosingPresetsPage page;
    auto* bankLabel = add(page, new QZ::XGL::LabelControl(), PresetsPreferences::eBankFolder);
    auto* componentLabel = add(page, new QZ::XGL::LabelControl(), PresetsPreferences::eComponentFolder);
    add(page, new HintSwitch(), PresetsPreferences::eChooseBankFolder);
    add(page, new HintSwitch(), PresetsPreferences::eChooseComponentFolder);
    page.init();
    rig.db.announceDatabase(&page);

    // Something to undo first.
    rig.bass()->setValue(3.0f);
    rig.db.getRealTimeControlDB()->getRemoteControlDB().getAELayer().addPedal();
    // With an empty history to begin with, the historyEmpty check below would pass without
    // anything having been cleared.
    ASSERT_TRUE(rig.undo().canUndo());

    // The answer is still empty here, so neither a reload nor a cleared history may follow.
    press(*page.getControl(PresetsPreferences::eChooseBankFolder)); // cancelled
    EXPECT_EQ(banks.loads, 0);
    EXPECT_TRUE(rig.undo().canUndo());

    page.answer = "Root:tmp:banks:";
    press(*page.getControl(PresetsPreferences::eChooseBankFolder));
    EXPECT_EQ(page.captions.back(), "Select preset banks directory");
    EXPECT_EQ(banks.loads, 1);
    // The flag was taken inside loadDefaultDirectory(), so true means that the history was already
    // empty when the reload began.
    EXPECT_TRUE(banks.historyEmpty);
    EXPECT_EQ(readString("Korvane2PresetManagerDirectory"), "Root:tmp:banks:");
    EXPECT_EQ(bankLabel->getText(), "Root:tmp:banks:");

    page.answer = "Root:tmp:parts:";
    // The component folder has its own key and label.
    press(*page.getControl(PresetsPreferences::eChooseComponentFolder));
    EXPECT_EQ(page.captions.back(), "Select component templates directory");
    EXPECT_EQ(readString("ComponentsPresetDatabase"), "Root:tmp:parts:");
    EXPECT_EQ(componentLabel->getText(), "Root:tmp:parts:");
    // Both audio and banks end with this scope while the rig lives on, so the database must let go
    // of them here.
    rig.db.setIInstrument(&rig.db.audioClass());
}

// Without a chosen folder the banks come from the user's own bank folder:
// the field shows that folder, not the empty preference.
TEST_F(Preferences, TheBankFolderFieldShowsTheFolderInUse)
{
    RecordingBanks banks("Korvane2");
    // Removing the key makes sure that no folder is chosen, leaving the manager's directory as the
    // only source for the label.
    Registry::remove("Korvane2PresetManagerDirectory", Registry::eSetApplication);
    banks.setBankDirectory(QZ::GP::FileName("Root:home:me:.local:share:Quazar:Korvane2 Preset Banks:"));
    BankAudioClass audio(rig.db.log());
    audio.m_pDatabase = &rig.db;
    audio.banks = &banks;
    rig.db.setIInstrument(&audio);
    ChoosingPresetsPage page;
    auto* bankLabel = add(page, new QZ::XGL::LabelControl(), PresetsPreferences::eBankFolder);
    page.init();
    rig.db.announceDatabase(&page);
    EXPECT_EQ(bankLabel->getText(), "Root:home:me:.local:share:Quazar:Korvane2 Preset Banks:");
    rig.db.setIInstrument(&rig.db.audioClass());
}

namespace {
// The controller page with scripted file dialogs.
struct ScriptedControllerPage : ControllerPreferences {
    // The caption and the kind of dialog are joined into one string, with action 0 as "open" and
    // any other as "save". As on the presets page, an empty answer means cancel and still returns
    // true.
    bool askSchemeFile(const char* caption, int action, QZ::VANE::GUI::tChosenPath chosen) override
    {
        asked.push_back(std::string(caption) + (action == 0 ? " open" : " save"));
        if (!answer.empty())
            chosen(answer);
        return true;
    }
    std::string answer;
    std::vector<std::string> asked;
};

// Turns a system path into the full form FileName uses. The page stores and shows paths in that
// form, so the tests can compare the strings directly.
std::string systemPath(const std::filesystem::path& p)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(p.string());
    return name.getFull();
}
} // namespace

TEST_F(Preferences, SchemeFilesLoadAndSaveThroughTheStoredPath)
{
    ASSERT_TRUE(QZ::GP::FileTypeManager::init());
    // The scheme file type is registered for this test only; the handle is kept to unregister it
    // at the end.
    const auto registration = QZ::GP::FileTypeManager::beginRegister();
    QZ::GP::FileTypeManager::registerType("Scheme", "Schemes", "shm", QZ::GP::makeMacMagic("aShm"));
    QZ::GP::FileTypeManager::endRegister(registration);
    ScriptedControllerPage page;
    auto* label = add(page, new QZ::XGL::LabelControl(), ControllerPreferences::eSchemePath);
    for (uint32_t id : {2u, 5u, 6u})
        add(page, new HintSwitch(), id);
    page.init();
    rig.db.announceDatabase(&page);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "assign-schemes";
    std::filesystem::create_directories(folder);
    const std::string good = systemPath(folder / "mine.shm");

    // Save with no scheme named: save-as; a cancel writes nothing.
    press(*page.getControl(ControllerPreferences::eSave));
    // Stops the test if no dialog was asked for, because the first record is read next.
    ASSERT_EQ(page.asked.size(), 1u);
    EXPECT_EQ(page.asked[0], "Save controller assignments... save");
    EXPECT_EQ(readString("AbstractEventMap"), "");
    page.answer = good;
    // A pedal is added before saving so that the file has content that the later load can bring
    // back.
    layer().addPedal();
    press(*page.getControl(ControllerPreferences::eSave));
    EXPECT_EQ(readString("AbstractEventMap"), good);
    EXPECT_EQ(label->getText(), good);
    EXPECT_TRUE(std::filesystem::exists(folder / "mine.shm"));

    // A failed save-as keeps the stored name and tells the user.
    std::string message;
    // Empties the queue of waiting messages, so that the one read below can only come from the
    // failed save.
    while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(message)) {
    }
    // The parent folder does not exist, so the file cannot be created.
    page.answer = systemPath(folder / "no-such-folder" / "x.shm");
    press(*page.getControl(ControllerPreferences::eSaveAs));
    EXPECT_EQ(readString("AbstractEventMap"), good);
    ASSERT_TRUE(QZ::VANE::DB::UIDatabaseBase::getMessageToShow(message));
    EXPECT_EQ(message, ControllerPreferences::kSaveFailedText);

    // Loading a file that cannot be opened keeps the key; a good one loads.
    press(*page.getControl(ControllerPreferences::eLoad));
    EXPECT_EQ(page.asked.back(), "Load controller assignments... open");
    EXPECT_EQ(readString("AbstractEventMap"), good);
    const size_t pedals = layer().getPedalList().size();
    // One pedal more than was counted. If the load added to the layer or did nothing, the count
    // would not return to its earlier value, so equality shows that the file replaced the layer's
    // pedals.
    layer().addPedal();
    page.answer = good;
    press(*page.getControl(ControllerPreferences::eLoad));
    EXPECT_EQ(layer().getPedalList().size(), pedals);
    // The folder is shared by name between runs, so it is removed to let the next run start
    // without the saved scheme.
    std::filesystem::remove_all(folder);
    QZ::GP::FileTypeManager::unregister(registration);
}

namespace {
// Records the cursors the page's controls ask for.
struct CursorContainer : QZ::XGL::FormContainer {
    // The form needs a complete container, but only setCursor() matters here. The notifications
    // are ignored and the translations report failure.
    void onControlEnableChanged(const QZ::XGL::Control&) override {}
    void onControlVisibleChanged(const QZ::XGL::Control&) override {}
    void onControlSelected(const QZ::XGL::Control&, const QZ::XGL::Form&, bool) override {}
    void onControlKeyFocusChanged(const QZ::XGL::Control&, bool) override {}
    bool translateRectFormToScreen(const QZ::XGL::Form&, Rect&) override { return false; }
    bool translateRectFormToWindow(const QZ::XGL::Form&, Rect&) override { return false; }
    bool translatePointFormToScreen(const QZ::XGL::Form&, Point&) override { return false; }
    bool translatePointFormToWindow(const QZ::XGL::Form&, Point&) override { return false; }
    void setCursor(QZ::XGL::Form&, void* cursor) override { cursors.push_back(cursor); }
    std::vector<void*> cursors;
};

// Replaces the real mouse state with a field, so a test can move the pointer with a button held
// down or released.
struct HeldBar : VaneResizeBar2 {
    uint32_t getHeldButtons() const override { return held; }
    uint32_t held = 0;
};
} // namespace

TEST_F(Preferences, TheBarDividesThePageWithinATwentyToEightyPercentShare)
{
    ControllerPreferences page;
    add(page, new QZ::XGL::GenericControl(), ControllerPreferences::eUpperEditor, Rect(0, 30, 200, 200));
    auto* bar = add(page, new HeldBar(), ControllerPreferences::eResizeBar, Rect(0, 200, 200, 210));
    add(page, new QZ::XGL::GenericControl(), ControllerPreferences::eLowerEditor, Rect(0, 210, 200, 400));
    page.init();
    // The height of 400 is the base of all shares below.
    page.resize(Point(200, 400));
    EXPECT_EQ(page.getControl(1)->getPosition().y2, 200);
    // The share is y / 400 kept within 0.2 and 0.8: 50 gives 0.125 and is raised to 0.2, edge 80;
    // 390 gives 0.975 and is lowered to 0.8, edge 320. The middle row comes last because the drag
    // below starts from a bar at 200.
    const struct {
        int32_t y;
        float ratio;
        int32_t edge;
    } table[] = {{50, 0.2f, 80}, {390, 0.8f, 320}, {200, 0.5f, 200}};
    for (const auto& row : table) {
        page.setResizeBarPosition(row.y);
        EXPECT_FLOAT_EQ(page.getResizeBarRatio(), row.ratio) << row.y;
        EXPECT_EQ(page.getControl(1)->getPosition().y2, row.edge);
        EXPECT_EQ(bar->getPosition().y1, row.edge);
        // The bar is 10 high, so the lower editor starts 10 below the edge and still reaches the
        // page's bottom.
        EXPECT_EQ(page.getControl(3)->getPosition().y1, row.edge + 10);
        EXPECT_EQ(page.getControl(3)->getPosition().y2, 400);
    }
    // The right button does not drag; the left one does, by its grab offset.
    EXPECT_FALSE(click(*bar, 10, 203, kPress, 2));
    EXPECT_FALSE(bar->isDragging());
    // The press at 203 lies 3 below the bar's top at 200. The drag keeps that offset, so moving to
    // 103 puts the top at 100.
    EXPECT_TRUE(click(*bar, 10, 203, kPress, 1));
    EXPECT_TRUE(bar->isDragging());
    // The simulated press does not change the held state, so it is set by hand before the move.
    bar->held = 1;
    moveTo(*bar, 10, 103);
    EXPECT_EQ(bar->getPosition().y1, 100);
    EXPECT_TRUE(click(*bar, 10, 103, kDoubleClick, 1)); // a double click ends the drag
    EXPECT_FALSE(bar->isDragging());
    bar->held = 0;
    // Had the drag still been active, the bar would have left 100.
    moveTo(*bar, 10, 50); // no drag: only the cursor
    EXPECT_EQ(bar->getPosition().y1, 100);
}

TEST_F(Preferences, OverTheBarTheCursorIsTheVerticalResizeOne)
{
    // The standard cursors are compared at the end, so the manager is set up before any cursor is
    // asked for.
    QZ::UIA::CursorManager::init();
    // Declared before the page, so the container outlives the form that points to it.
    CursorContainer container;
    ControllerPreferences page;
    auto* bar = add(page, new HeldBar(), ControllerPreferences::eResizeBar, Rect(0, 200, 200, 210));
    page.setFormContainer(&container);
    page.init();
    // 205 lies within the bar's 200 to 210 and 150 lies above it, so the first move asks for the
    // resize cursor and the second for the standard one.
    moveTo(*bar, 10, 205);
    moveTo(*bar, 10, 150);
    // The exact count also rules out extra cursor requests from init() or the moves.
    ASSERT_EQ(container.cursors.size(), 2u);
    EXPECT_EQ(container.cursors[0], QZ::UIA::CursorManager::s_hStdCursors[7]);
    EXPECT_EQ(container.cursors[1], QZ::UIA::CursorManager::s_hStdCursors[0]);
    // Detached before both objects are destroyed, so the page does not reach the container while
    // it is torn down.
    page.setFormContainer(nullptr);
}

}  // namespace Preferences_test
