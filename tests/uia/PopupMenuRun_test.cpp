// Running popup menus through the menu service with the scripted tracker:
// the update pass (1202, 1201) before the menu shows, 1000007 to the
// window, the command chosen and its 1200, temporary popups with their IDs
// and the controller-assignment style "Clear" menu.
#include "HeadlessLayer.h"

#include "uia/src/Headless/MenuTrackerHeadless_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"
#include "uia/src/Services/PopupMenu_UIA.h"

namespace PopupMenuRun_test {

using namespace uia_test;
using DETAIL::MenuTrackerHeadless;
using DETAIL::PlatformMenu;

namespace {

// Records the menu events it gets with their command IDs; answers those
// listed in `handled` (and the menu updates of the menus in `handledMenus`).
struct MenuEventTarget : EventTarget {
    // One line of the record, comparable as a whole, so a test can check event, command and menu
    // together and in order.
    struct tSeen {
        uint32_t event;
        int32_t command;
        int32_t menuId;
        bool operator==(const tSeen&) const = default;
    };
    bool onEvent(uint32_t event, EventData* data) override
    {
        // The three menu events have consecutive numbers, 1200 to 1202, so a range check is
        // enough. It also protects the casts below, which hold only for these events.
        if (event < eEvtCommand || event > eEvtMenuUpdate)
            return false;
        const auto* command = static_cast<CommandEventData*>(data);
        int32_t menuId = 0;
        // A plain command carries no menu, so its menuId stays 0; only the two update events may
        // be cast to CommandUpdateEventData.
        if (event != eEvtCommand) {
            const HMenu* menu = static_cast<CommandUpdateEventData*>(data)->menu;
            menuId = menu->getHandle()->getId();
            // Called during the update itself, so a test can change the item before the menu
            // shows.
            if (onUpdate)
                onUpdate(*static_cast<CommandUpdateEventData*>(data));
        }
        seen.push_back({event, int32_t(command->command), menuId});
        // handled works by event number for all menus, whereas handledMenus answers the menu
        // update of single menus and leaves the others unanswered.
        return handled.count(event) > 0 || (event == eEvtMenuUpdate && handledMenus.count(menuId) > 0);
    }
    std::vector<tSeen> seen;
    std::set<uint32_t> handled;
    std::set<int32_t> handledMenus;
    std::function<void(CommandUpdateEventData&)> onUpdate;
};

// Notes the commands that reach the application and still passes them on, so the normal handling
// is unchanged. A command in this list went past the target.
struct RecordingApplication : Application {
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event == eEvtCommand)
            commands.push_back(int32_t(static_cast<CommandEventData*>(data)->command));
        return Application::onEvent(event, data);
    }
    std::vector<int32_t> commands;
};

struct PopupRun : HeadlessLayer<RecordingApplication> {
    PopupRun()
    {
        // The tracker is one shared default instance, so a choice or a list of shown menus from
        // another test would otherwise carry over. The destructor resets it again for the same
        // reason.
        tracker().reset();
        EXPECT_TRUE(window.create(WindowBase::CreateData()));
    }
    ~PopupRun() override
    {
        tracker().reset();
        window.destroy();
        app->setMainWindow(nullptr);
        HMenu::setUseAppMenuBar(false); // the stand-alone window switched it on
    }
    static MenuTrackerHeadless& tracker() { return MenuTrackerHeadless::getDefault(); }

    // A menu 700: "One" (1), a sub-menu 701 with "Two" (2) and a
    // separator, "Three" (3).
    void build(HPopupMenu& top, HPopupMenu& sub)
    {
        // Counted from 0, the items end up as "One" 0, "More" 1 and "Three" 2, with "Two" and the
        // separator at 0 and 1 in the sub-menu. The tests' paths use these positions. The caller
        // must destroy the top menu.
        top.create(700);
        sub.create(701);
        top.insertCommandAt(-1, "One", 1, 0, 0);
        sub.insertCommandAt(-1, "Two", 2, 0, 0);
        sub.insertSeparatorAt(-1);
        top.insertSubMenuAt(-1, "More", sub);
        top.insertCommandAt(-1, "Three", 3, 0, 0);
    }

    Recording<StandaloneWindow> window;
    MenuEventTarget target;
};

using Seen = MenuEventTarget::tSeen;

} // namespace

TEST_F(PopupRun, UpdatesGoOutBeforeTheMenuShowsAndNothingChosenAnswersMinusOne)
{
    HPopupMenu top, sub;
    build(top, sub);
    std::vector<int> guardsSeen;
    // Notes the guard at each update: it must be 1 while the menu is being run and back at 0
    // afterwards.
    target.onUpdate = [&guardsSeen](CommandUpdateEventData&) { guardsSeen.push_back(HMenu::s_guardPopupMenu); };
    window.seen_.clear();
    EXPECT_EQ(top.run(&target, &window, true, nullptr), -1);
    // The walk goes depth first. A menu is asked as a whole, with command -1, before its items;
    // the sub-menu is handled at its place between items 1 and 3, and its separator is not asked
    // about.
    const std::vector<Seen> expected = {{eEvtMenuUpdate, -1, 700},
                                        {eEvtCommandUpdate, 1, 700},
                                        {eEvtMenuUpdate, -1, 701},
                                        {eEvtCommandUpdate, 2, 701},
                                        {eEvtCommandUpdate, 3, 700}};
    EXPECT_EQ(target.seen, expected); // no 1200
    EXPECT_TRUE(app->commands.empty());
    EXPECT_EQ(guardsSeen, std::vector<int>(5, 1));
    EXPECT_EQ(HMenu::s_guardPopupMenu, 0);
    EXPECT_EQ(window.numbers(), std::vector<uint32_t>{eEvtCancelTracking});
    ASSERT_EQ(tracker().getShown().size(), 1u);
    // Without a point, the menu opens where the pointer is.
    EXPECT_TRUE(tracker().getShown()[0].atPointer);
    top.destroy(true);
}

TEST_F(PopupRun, AHandledMenuUpdateLeavesThatMenuAndItsSubMenusAlone)
{
    HPopupMenu top, sub;
    build(top, sub);
    // Answering the update for 700 says that the whole menu is up to date, so neither its items
    // nor the sub-menu 701 below it are asked about.
    target.handledMenus = {700};
    top.run(&target, &window, false, nullptr);
    EXPECT_EQ(target.seen, (std::vector<Seen>{{eEvtMenuUpdate, -1, 700}}));

    target.seen.clear();
    // Now only the sub-menu answers for itself: command 2 is left out, but the walk returns to the
    // parent and still asks about command 3.
    target.handledMenus = {701};
    top.run(&target, &window, false, nullptr);
    const std::vector<Seen> expected = {{eEvtMenuUpdate, -1, 700},
                                        {eEvtCommandUpdate, 1, 700},
                                        {eEvtMenuUpdate, -1, 701},
                                        {eEvtCommandUpdate, 3, 700}};
    EXPECT_EQ(target.seen, expected);
    top.destroy(true);
}

TEST_F(PopupRun, TheChosenCommandIsAnsweredAndSentOnlyWhenAsked)
{
    struct Case {
        bool send;
        bool targetHandles;
        std::vector<int32_t> toTarget;
        std::vector<int32_t> toApplication;
    };
    // The columns are: send the command, the target answers it, commands the target sees, commands
    // the application sees. The application gets its turn only when the target was asked and did
    // not answer.
    const Case cases[] = {
        {false, false, {}, {}},
        {true, true, {2}, {}},
        {true, false, {2}, {2}},
    };
    for (const Case& c : cases) {
        HPopupMenu top, sub;
        build(top, sub);
        target.seen.clear();
        app->commands.clear();
        target.handled = c.targetHandles ? std::set<uint32_t>{eEvtCommand} : std::set<uint32_t>{};
        tracker().chooseCommand(2);
        // The chosen command is returned in all three cases, whether or not it is also sent.
        EXPECT_EQ(top.run(&target, &window, c.send, nullptr), 2);
        std::vector<int32_t> toTarget;
        for (const Seen& s : target.seen)
            if (s.event == eEvtCommand)
                toTarget.push_back(s.command);
        EXPECT_EQ(toTarget, c.toTarget) << c.send << c.targetHandles;
        EXPECT_EQ(app->commands, c.toApplication) << c.send << c.targetHandles;
        EXPECT_EQ(HPopupMenu::getSelectedCmdID(), 2);
        top.destroy(true);
    }
}

TEST_F(PopupRun, ItemsTheUpdateDisablesAndSeparatorsCannotBeChosen)
{
    HPopupMenu top, sub;
    build(top, sub);
    target.onUpdate = [](CommandUpdateEventData& update) {
        // The updates run before the menu shows, so an item disabled here can no longer be chosen
        // in the same run.
        if (update.command == 3)
            update.enableItem(false);
    };
    tracker().chooseCommand(3);
    EXPECT_EQ(top.run(&target, &window, true, nullptr), -1);
    // The path counts from 0: item 1 of the top menu is "More", and item 1 inside it is the
    // separator.
    tracker().choosePath({1, 1}); // the separator in the sub-menu
    EXPECT_EQ(top.run(&target, &window, true, nullptr), -1);
    tracker().choosePath({1}); // the sub-menu's own item
    EXPECT_EQ(top.run(&target, &window, true, nullptr), -1);
    // The first item of the sub-menu is an ordinary command, so this path does give a result,
    // "Two" with ID 2.
    tracker().choosePath({1, 0});
    EXPECT_EQ(top.run(&target, &window, true, nullptr), 2);
    tracker().dismiss();
    EXPECT_EQ(top.run(&target, &window, true, nullptr), -1);
    // Without a target or without a window, run answers -1, the same as when nothing is chosen.
    EXPECT_EQ(top.run(nullptr, &window, true, nullptr), -1);
    EXPECT_EQ(top.run(&target, nullptr, true, nullptr), -1);
    top.destroy(true);
}

TEST_F(PopupRun, APointIsTakenInTheWindowsClientCoordinates)
{
    window.setPosition(QZ::GP::Point(100, 50), true);
    HPopupMenu top, sub;
    build(top, sub);
    QZ::GP::Point at(10, 20);
    top.run(&target, &window, false, &at);
    ASSERT_EQ(tracker().getShown().size(), 1u);
    EXPECT_FALSE(tracker().getShown()[0].atPointer);
    // The client origin (100, 50) plus the point (10, 20), turned into screen coordinates.
    EXPECT_EQ(tracker().getShown()[0].position, QZ::GP::Point(110, 70));
    top.destroy(true);
}

// The controller-assignment target menu: "Clear" first, then sub-menus of
// assignable parameters; menu and command IDs counted up from 1000.
TEST_F(PopupRun, ClearMenuWithSubMenusFromATemporaryPopup)
{
    HPopupMenu resident; // a menu that already has ID 1000
    resident.create(1000);
    // Read back and not assumed to be 1000, so the lookup at the end uses the ID the menu really
    // has.
    const int32_t residentId = resident.getMenuId();
    // Path and expected command: "Clear" is 999, the second item of "Fixed Components" is 1001,
    // the only item of "Amp 1" is 1002, and position 3 lies behind the last item, so it gives -1.
    for (const auto& [choose, expected] : std::vector<std::pair<std::vector<int>, int>>{
             {{0}, 999}, {{1, 1}, 1001}, {{2, 0}, 1002}, {{3}, -1}}) {
        {
            PopupMenu menu;
            menu.create(1000);
            EXPECT_EQ(menu.getMenuId(), 1000); // used as asked inside a temporary popup
            menu.insertCommandAt(-1, "Clear", 999, 0, 0);
            // Commands and menus are counted separately and overlap: 1001 is both the command
            // "Bass" and the first sub-menu. The two kinds of ID must not be mixed up.
            int32_t nextCommand = 1000;
            int32_t nextMenu = 1001;
            for (const char* title : {"Fixed Components", "Amp 1"}) {
                // This object goes away at the end of each round, but the menu it created stays in
                // the parent, which is why the paths into the sub-menus still find their items.
                HPopupMenu sub;
                sub.create(nextMenu++);
                for (const char* parameter : {"Gain", "Bass"}) {
                    // "Amp 1" gets only "Gain", so the sub-menus differ in length and the command
                    // numbers end at 1002.
                    if (title[0] == 'A' && parameter[0] == 'B')
                        break;
                    sub.insertCommandAt(-1, parameter, nextCommand++, 0, 0);
                }
                menu.insertSubMenuAt(-1, title, sub);
            }
            tracker().choosePath(choose);
            EXPECT_EQ(menu.run(&target, &window, false, nullptr), expected);
            // The flag holds for as long as the PopupMenu object lives and is cleared when it
            // goes, as checked after the inner block.
            EXPECT_TRUE(HPopupMenu::s_bIsTempPopUp);
        }
        EXPECT_FALSE(HPopupMenu::s_bIsTempPopUp);
        // The sub-menus must be gone with the temporary popup, or their IDs would still be taken
        // when the next round uses them again.
        EXPECT_EQ(PlatformMenu::find(1001), nullptr);
        EXPECT_EQ(PlatformMenu::find(1002), nullptr);
    }
    {
        // Chooses by command ID this time and not by path. A sub-menu with the same number exists,
        // and the command must still be the one found.
        tracker().chooseCommand(1001);
        PopupMenu menu;
        menu.create(1000);
        HPopupMenu sub;
        sub.create(1001);
        sub.insertCommandAt(-1, "Bass", 1001, 0, 0);
        menu.insertCommandAt(-1, "Clear", 999, 0, 0);
        menu.insertSubMenuAt(-1, "Fixed Components", sub);
        EXPECT_EQ(menu.run(&target, &window, false, nullptr), 1001);
    }
    // The temporary popups asked for ID 1000 too, yet the resident menu is still registered under
    // its own ID with the same handle.
    EXPECT_EQ(PlatformMenu::find(residentId), resident.getHandle());
    resident.destroy(true);
}

TEST_F(PopupRun, WithoutAPluginBundleTheMenuBarStaysAsItIs)
{
    // The address is kept, not a copy, so the checks show that the menu bar is the very same
    // object both during the popup's life and after it.
    PlatformMenu* before = &PlatformMenu::getMenuBar();
    app->getMenu().createForMacPluginPopup(128);
    {
        PopupMenu menu;
        EXPECT_EQ(&PlatformMenu::getMenuBar(), before);
    }
    EXPECT_EQ(&PlatformMenu::getMenuBar(), before);
}

}  // namespace PopupMenuRun_test
