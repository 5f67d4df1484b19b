/*
 * Checks how an application hands out events: ticks of the one master timer shared by its
 * subscriptions, accelerators, commands, quit requests, signals and raw events of the platform.
 * The harness supplies the application and a loop with a clock moved by hand, so a tick comes at a
 * known time, 40 ms apart by default. Targets record their ticks or run a test's action inside
 * them, which is how changes in the middle of a pass are provoked. A target's subscription has to
 * be killed before the target goes out of scope, and process-wide menu switches and guards are set
 * back after use.
 */
#include "UiaTestSupport.h"

#include "uia/src/Events/EventTimerSubscription_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Events/ImplApplication_UIA.h"
#include "uia/src/Services/HMenuBar_UIA.h"
#include "uia/src/Services/HPopupMenu_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/MainWindow_UIA.h"

#include <csignal>
#include <functional>

namespace Application_test {

using namespace uia_test;

namespace {

// A target whose tick runs a test's action.
struct ActionTarget : EventTarget {
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event != eEvtTimer)
            return false;
        // Counted before the action runs, so an action sees 1 in its first tick and can act just
        // once.
        ++ticks;
        lastTimer = static_cast<TimerEventData*>(data)->timer;
        if (action)
            action();
        return true;
    }
    std::function<void()> action;
    int ticks = 0;
    HEventTimer lastTimer = nullptr;
};

// Logs each event, then answers some itself and leaves the rest to Application. Quits are refused
// until a test sets allowQuit.
struct QuitRefusingApp : Application {
    bool onEvent(uint32_t event, EventData* data) override
    {
        events.push_back(event);
        if (event == eEvtQuitQuery) {
            // The answer travels in the event's data; returning true says merely that the query
            // was answered, not that quitting is allowed.
            static_cast<BoolQueryEventData*>(data)->allowed = allowQuit;
            return true;
        }
        // The quit command is left to Application, whose handling sends the quit query above.
        // Other commands are recorded and end here.
        if (event == eEvtCommand && static_cast<CommandEventData*>(data)->command != fourCC("quit")) {
            commands.push_back(static_cast<CommandEventData*>(data)->command);
            return true;
        }
        if (event == eEvtCommandUpdate) {
            // The item is disabled although the event is reported as unhandled, so a test can tell
            // the two effects apart.
            static_cast<CommandUpdateEventData*>(data)->enableItem(false);
            return false;
        }
        if (event == eEvtMenuUpdate)
            return answerMenuUpdate;
        return Application::onEvent(event, data);
    }
    bool allowQuit = false;
    bool answerMenuUpdate = false;
    std::vector<uint32_t> events;
    std::vector<uint32_t> commands;
};

using MasterTimer = AppHarness<>;
using AppEvents = AppHarness<QuitRefusingApp>;

} // namespace

TEST_F(MasterTimer, EqualPrioritiesKeepTheirOrderBehindHigherOnes)
{
    std::string order;
    ActionTarget first, second, third;
    first.action = [&] { order += "1"; };
    second.action = [&] { order += "2"; };
    third.action = [&] { order += "3"; };
    HEventTimer t1 = first.setEventTimer(0, 0);
    HEventTimer t2 = second.setEventTimer(0, 5);
    HEventTimer t3 = third.setEventTimer(0, 0);
    manual.loop.pump();
    // The second argument of setEventTimer is the priority: 5 goes ahead of both zeros, which keep
    // the order in which they subscribed.
    EXPECT_EQ(order, "213");
    first.killEventTimer(t1);
    second.killEventTimer(t2);
    third.killEventTimer(t3);
}

TEST_F(MasterTimer, FirstSubscriptionInstallsAndLastRemovesTheMasterTimer)
{
    RecordingTarget a, b;
    EXPECT_FALSE(app->isMasterTimerInstalled());
    HEventTimer ta = a.setEventTimer(0, 0);
    EXPECT_TRUE(app->isMasterTimerInstalled());
    HEventTimer tb = b.setEventTimer(80, 0);
    app->setMasterTimerTimeout(10); // ignored while subscribed
    EXPECT_EQ(app->getMasterTimerTimeout(), 40);
    a.killEventTimer(ta);
    // b is still subscribed, so the master timer has to stay.
    EXPECT_TRUE(app->isMasterTimerInstalled());
    b.killEventTimer(tb);
    EXPECT_FALSE(app->isMasterTimerInstalled());
    // Nothing is subscribed now, so zero and negative values are turned down for themselves; the
    // valid 20 below is taken.
    app->setMasterTimerTimeout(0);
    app->setMasterTimerTimeout(-5);
    EXPECT_EQ(app->getMasterTimerTimeout(), 40);
    app->setMasterTimerTimeout(20);
    EXPECT_EQ(app->getMasterTimerTimeout(), 20);
}

TEST_F(MasterTimer, MasterPeriodSubscriptionGetsOneTickPerMasterTick)
{
    RecordingTarget t;
    // A period of 0 asks for the master timer's own, and the handle shows the 40 ms it became.
    HEventTimer h = t.setEventTimer(0, 0);
    EXPECT_EQ(h->period, 40);
    manual.loop.pump(); // the master timer fires at once
    for (int i = 0; i < 5; ++i)
        manual.advanceMs(40);
    // One tick from the pump and five from the advances make six.
    EXPECT_EQ(t.events, std::vector<uint32_t>(6, eEvtTimer));
    EXPECT_EQ(t.timers, std::vector<HEventTimer>(6, h));
    t.killEventTimer(h);
}

TEST_F(MasterTimer, LongerPeriodsFireOnTheTickThatReachesThemAndReload)
{
    RecordingTarget every80, every100;
    HEventTimer a = every80.setEventTimer(80, 0);
    HEventTimer b = every100.setEventTimer(100, 0);
    std::vector<int> at80, at100;
    for (int tick = 0; tick < 10; ++tick) {
        const size_t before80 = every80.events.size(), before100 = every100.events.size();
        // Tick 0 is the pump, which fires without moving the clock; later ticks come 40 ms apart.
        // The cast gives both branches the type void.
        tick == 0 ? (void)manual.loop.pump() : manual.advanceMs(40);
        if (every80.events.size() > before80)
            at80.push_back(tick);
        if (every100.events.size() > before100)
            at100.push_back(tick);
    }
    // Each tick counts 40 ms, the one at time 0 included: tick 1 completes the 80 ms, then every
    // second tick does.
    EXPECT_EQ(at80, (std::vector<int>{1, 3, 5, 7, 9}));
    // 100 ms expires between ticks: sent late on the third tick, then the
    // full period again from there.
    EXPECT_EQ(at100, (std::vector<int>{2, 5, 8}));
    every80.killEventTimer(a);
    every100.killEventTimer(b);
}

TEST_F(MasterTimer, TimerKilledInItsOwnTickGetsNoMoreTicks)
{
    ActionTarget t;
    HEventTimer h = t.setEventTimer(0, 0);
    // Killing a timer from its own tick is put off until the tick returns, because the pass over
    // the list is still using the entry.
    t.action = [&] {
        t.killEventTimer(h);
        // Still held until its tick returns, but its end is asked for.
        EXPECT_TRUE(app->holdsEventTimer(h));
    };
    manual.loop.pump();
    EXPECT_FALSE(app->holdsEventTimer(h));
    EXPECT_FALSE(app->isMasterTimerInstalled());
    // Time for five more master ticks, none of which may reach the target.
    manual.advanceMs(200);
    EXPECT_EQ(t.ticks, 1);
}

TEST_F(MasterTimer, NullForeignAndStaleHandlesChangeNothing)
{
    RecordingTarget owner, stranger;
    HEventTimer h = owner.setEventTimer(0, 0);
    stranger.killEventTimer(nullptr);
    // A live handle is not enough: a target can end just the timers it set itself.
    stranger.killEventTimer(h);
    EXPECT_TRUE(app->holdsEventTimer(h));
    owner.killEventTimer(h);
    EXPECT_FALSE(app->holdsEventTimer(h));
    owner.killEventTimer(h); // stale: no longer held
    EXPECT_FALSE(app->isMasterTimerInstalled());
}

TEST_F(MasterTimer, SubscriptionsChangedDuringATick)
{
    ActionTarget first;
    RecordingTarget late, removed;
    HEventTimer hLate = nullptr;
    // Priorities 1, 0 and -1 put first ahead of the other two, so its action changes entries that
    // the same pass has yet to reach.
    HEventTimer hRemoved = removed.setEventTimer(0, -1);
    HEventTimer hFirst = first.setEventTimer(0, 1);
    first.action = [&] {
        // Later ticks must not subscribe late again, or hLate would lose the earlier handle.
        if (first.ticks == 1) {
            hLate = late.setEventTimer(0, 0); // behind: reached in this pass
            removed.killEventTimer(hRemoved); // not busy: gone at once
        }
    };
    manual.loop.pump();
    EXPECT_EQ(late.events.size(), 1u);
    EXPECT_TRUE(removed.events.empty());
    first.killEventTimer(hFirst);
    late.killEventTimer(hLate);
}

TEST_F(MasterTimer, NestedLoopInATickKeepsTheListSound)
{
    ActionTarget modal, other;
    HEventTimer hOther = other.setEventTimer(0, 0);
    // Declared before it is set so that the action can capture it by reference.
    HEventTimer hModal = nullptr;
    hModal = modal.setEventTimer(0, 5);
    int nestedTicksOfOther = 0;
    modal.action = [&] {
        if (modal.ticks != 1)
            return;
        // A modal loop: further master ticks run inside this tick. The
        // modal target ends its own timer inside; the list stays sound.
        modal.killEventTimer(hModal);
        // A one-shot timer, its delay in nanoseconds, ends the nested loop at 100 ms: after the
        // master ticks at 40 and 80 ms, before the one at 120 ms.
        manual.loop.addTimer(100 * 1000000ull, 0, [&] { manual.loop.quit(); });
        manual.loop.run();
        // Noted before the outer pass goes on, to separate nested ticks from the outer one.
        nestedTicksOfOther = other.ticks;
    };
    manual.loop.pump();
    EXPECT_EQ(modal.ticks, 1); // no ticks after its kill, nested or not
    // The modal target ticks first (higher priority); the nested loop runs
    // master ticks at 40 and 80 ms, then the outer pass reaches the other.
    EXPECT_EQ(nestedTicksOfOther, 2);
    // Two nested ticks and one from the outer pass.
    EXPECT_EQ(other.ticks, 3);
    EXPECT_FALSE(app->holdsEventTimer(hModal));
    other.killEventTimer(hOther);
    EXPECT_FALSE(app->isMasterTimerInstalled());
}

TEST_F(MasterTimer, DeInitRemovesTheMasterTimerButKeepsSubscriptions)
{
    RecordingTarget t;
    HEventTimer h = t.setEventTimer(0, 0);
    app->addAccelerator('A' | eModCommand, 7);
    app->deInit(true);
    EXPECT_FALSE(app->isMasterTimerInstalled());
    EXPECT_TRUE(app->holdsEventTimer(h));
    // Accelerators go with deInit, unlike subscriptions, which their target still has to kill.
    EXPECT_EQ(app->findAccelerator('A' | eModCommand), 0);
    t.killEventTimer(h);
}

// A plain TEST without the harness, so no application exists to hold a subscription. The null
// handle that results can be passed to killEventTimer.
TEST(MasterTimerWithoutApplication, SetEventTimerGivesNull)
{
    RecordingTarget t;
    EXPECT_EQ(t.setEventTimer(0, 0), nullptr);
    t.killEventTimer(nullptr);
    EXPECT_EQ(Application::getApplication(), nullptr);
}

TEST_F(AppEvents, RefusedQuitKeepsTheFlagAndTheMainWindow)
{
    MainWindow window;
    new FakeWindowImpl(window);
    app->setMainWindow(&window);
    CommandExecuteEventData quit(fourCC("quit"));
    // The command counts as handled even when the quit is refused; isQuitRequested tells the
    // outcome.
    EXPECT_TRUE(app->sendEvent(eEvtCommand, &quit));
    EXPECT_FALSE(app->isQuitRequested());
    EXPECT_FALSE(window.isNull());

    app->allowQuit = true;
    EXPECT_TRUE(app->sendEvent(eEvtCommand, &quit));
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_TRUE(window.isNull()); // destroyed
}

TEST_F(AppEvents, AcceleratorsFromMenusAndRemoval)
{
    HPopupMenu file;
    file.create(300);
    file.insertCommandAt(-1, "Save &As...", int(fourCC("svas")), 0, 'S' | eModShift | eModCommand);
    file.insertCommandAt(-1, "Open", int(fourCC("open")), 0, 'O' | eModCommand);
    file.insertCommandAt(-1, "Panic", int(fourCC("pnic")), 0, 'P' | eModControl | eModOption);
    file.insertCommandAt(-1, "No key", int(fourCC("nkey")), 0, 0);
    HPopupMenu top;
    top.create(301);
    top.insertSubMenuAt(-1, "File", file);
    // The top menu holds nothing but a submenu, so the commands are found by going down into it.
    // "No key" has key 0 and gives nothing to look up.
    Application::addAccelerators(top);

    // The plain number finds the entry made with eModShift | eModCommand, which pins the values of
    // the modifier bits.
    EXPECT_EQ(app->findAccelerator('S' | 0x30000000), int32_t(fourCC("svas")));
    EXPECT_EQ(app->findAccelerator('O' | eModCommand), int32_t(fourCC("open")));
    // Without the command modifier the item has the no-command-key bit.
    EXPECT_EQ(app->findAccelerator('P' | eModControl | eModOption), int32_t(fourCC("pnic")));
    // Removal returns the command the key had, or 0 when the key has none, as on the second try.
    EXPECT_EQ(app->removeAccelerator('O' | eModCommand), int32_t(fourCC("open")));
    EXPECT_EQ(app->removeAccelerator('O' | eModCommand), 0);
    EXPECT_EQ(app->removeAccelerator('Z'), 0);
    app->addAccelerator('S' | 0x30000000, 5); // replaces
    EXPECT_EQ(app->findAccelerator('S' | 0x30000000), 5);
    top.destroy(true);
}

TEST_F(AppEvents, ParseCommandLineHandsOverArgumentsAfterTheProgram)
{
    struct Collector : CommandLineInfo {
        void parseParam(const char* text, bool isFlag, bool isLast) override
        {
            seen.push_back(std::string(text) + (isFlag ? " flag" : "") + (isLast ? " last" : ""));
        }
        std::vector<std::string> seen;
    };
    char prog[] = "korvane", flag[] = "-v", doc[] = "take.wav";
    char* argv[] = {prog, flag, doc};
    // Three arguments lead to two calls, since the program's name in front is skipped.
    Application::setCommandLineArguments(3, argv);

    Collector off;
    app->parseCommandLine(off); // processing off: nothing was opened early
    EXPECT_TRUE(off.seen.empty());

    Application::setEnableCommandLineArgumentsProcessing(true);
    Collector on;
    app->parseCommandLine(on);
    // A flag keeps its dash in the text and is marked as well; isLast is set for the final
    // argument alone.
    EXPECT_EQ(on.seen, (std::vector<std::string>{"-v flag", "take.wav last"}));
    Application::setEnableCommandLineArgumentsProcessing(false);
    // The arguments point at local arrays, so they are withdrawn before the arrays go.
    Application::setCommandLineArguments(0, nullptr);
}

TEST_F(AppEvents, PostedCommandsReachTheApplicationWhileItRuns)
{
    HMenu::setUseAppMenuBar(true);
    // Posts from inside the run. The tool command is posted first and has to arrive before the
    // quit behind it ends the loop.
    manual.loop.addTimer(0, 0, [&] {
        app->postCommandExecuteEvent(int(fourCC("tool")));
        app->postCommandExecuteEvent(int(fourCC("quit")));
    });
    app->allowQuit = true;
    app->run(); // the posted quit ends the run
    // The quit is absent because QuitRefusingApp records other commands only.
    EXPECT_EQ(app->commands, std::vector<uint32_t>{fourCC("tool")});
    EXPECT_TRUE(app->isQuitRequested());
    HMenu::setUseAppMenuBar(false);
}

TEST_F(AppEvents, InterruptSignalAsksToQuitAndMayBeRefused)
{
    FakeWindowPlatform platform;
    int refusals = 0;
    // Fires at once and then every 10 ms: the calls that find 0 and 1 raise SIGINT and are
    // refused, the one that finds 2 allows the quit and raises SIGTERM. A count of 3 at the end
    // shows that the run stopped before a fourth call.
    manual.loop.addTimer(0, 10 * 1000000ull, [&] {
        if (refusals++ < 2) {
            ::raise(SIGINT); // refused: the run goes on
        } else {
            app->allowQuit = true;
            ::raise(SIGTERM);
        }
    });
    app->run();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_EQ(refusals, 3);
    EXPECT_EQ(platform.floatingDisposals, 1);
    // The word struct is needed because a function has the same name.
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL); // the watch ends with the run
}

TEST_F(AppEvents, RawKeysAndMenuEventsOfTheProgramOnItsOwn)
{
    DETAIL::Keys::init();
    HMenu::setUseAppMenuBar(true);
    app->getImpl().init();
    // Builds a platform event and returns whether it was handled. The array of five admits just
    // four-character literals with their terminator, as fourCC needs; parameters left out are 0.
    auto send = [&](const char (&cls)[5], uint32_t kind, uint64_t p0 = 0, uint64_t p1 = 0, uint64_t p2 = 0) {
        DETAIL::PlatformEventPosix e;
        e.eventClass = fourCC(cls);
        e.eventKind = kind;
        e.param[0] = p0;
        e.param[1] = p1;
        e.param[2] = p2;
        return manual.loop.sendEvent(e);
    };
    // F1 (Mac key 122, layer key 161) with command runs its accelerator.
    app->addAccelerator(161 | eModCommand, int32_t(fourCC("help")));
    EXPECT_TRUE(send("keyb", 1, 122, eModCommand));
    EXPECT_FALSE(send("keyb", 1, 122, 0));  // no accelerator without command
    EXPECT_FALSE(send("keyb", 1, 10, eModCommand)); // a key without a layer code
    EXPECT_EQ(app->commands, std::vector<uint32_t>{fourCC("help")});

    // While a popup tracks, a chosen command is recorded, not executed.
    HMenu::s_guardPopupMenu = 1;
    EXPECT_TRUE(send("cmds", 1, fourCC("copy"), 1000, 3));
    EXPECT_EQ(HPopupMenu::getSelectedCmdID(), int(fourCC("copy")));
    // The menu's number 1000 sits above the low sixteen bits and the item's 3 within them, so one
    // number names both.
    EXPECT_EQ(HPopupMenu::getSelectedMenuWord(), 1000 * 65536 + 3);
    HMenu::s_guardPopupMenu = 0;
    EXPECT_TRUE(send("cmds", 1, fourCC("copy")));
    EXPECT_EQ(app->commands.back(), fourCC("copy"));
    // The file dialog's guard passes commands on untouched.
    DETAIL::ImplApplication::s_guardMenuEvents = 1;
    EXPECT_FALSE(send("cmds", 1, fourCC("copy")));
    DETAIL::ImplApplication::s_guardMenuEvents = 0;

    // A handled menu opening answers the per-item updates until it closes.
    HPopupMenu edit;
    edit.create(400);
    edit.insertCommandAt(-1, "Copy", int(fourCC("copy")), 0, 0);
    // Event parameters are 64-bit integers, so the menu's handle travels as a number.
    const auto menu = uint64_t(uintptr_t(edit.getHandle()));
    // Starts the log afresh for the exact comparison below.
    app->events.clear();
    EXPECT_FALSE(send("cmds", 2, fourCC("copy"), menu)); // nobody updates it
    app->answerMenuUpdate = true;
    EXPECT_TRUE(send("menu", 4, 0, menu));
    EXPECT_TRUE(send("cmds", 2, fourCC("copy"), menu));
    EXPECT_FALSE(send("menu", 5));
    EXPECT_FALSE(send("cmds", 2, fourCC("copy"), menu));
    // The first item update is asked of the application, then the menu's opening. The update while
    // the menu is open is answered without asking, so it leaves no entry; after the close the
    // application is asked again.
    EXPECT_EQ(app->events, (std::vector<uint32_t>{eEvtCommandUpdate, eEvtMenuUpdate, eEvtCommandUpdate}));
    EXPECT_FALSE(edit.getItemEnabledId(int(fourCC("copy")))); // the update disabled it
    edit.destroy(true);

    EXPECT_FALSE(send("appl", 1)); // passed on after telling the application
    EXPECT_EQ(app->events.back(), uint32_t(eEvtAppActivated));
    // Undoes the init above while the application is still whole.
    app->getImpl().deInit();
    HMenu::setUseAppMenuBar(false);
}

TEST_F(AppEvents, SyncStateComesFromTheWindowSystem)
{
    // Without a window platform both queries answer 0 instead of failing.
    EXPECT_EQ(Application::getSyncModifierKeys(), 0u);
    EXPECT_EQ(Application::getSyncMouseButtons(), 0u);
    FakeWindowPlatform platform;
    // The extra low bits must not come through: the result holds the modifier bits alone.
    platform.modifiers = eModShift | eModOption | 0x1234;
    platform.buttons = 1;
    EXPECT_EQ(Application::getSyncModifierKeys(), uint32_t(eModShift | eModOption));
    EXPECT_EQ(Application::getSyncMouseButtons(), 1u);
}

}  // namespace Application_test
