/*
 * Checks windows, their creation data and dialogs against platform parts held in memory, so no
 * display is needed. A test attaches a fake part to a window; calls on the window then reach the
 * part, where the test reads what arrived. Events take the opposite way: the part's sendEvent
 * hands them to the window and, in some cases, on to the application, and both record what they
 * get. The capture flag, the default dialog mode and the drag state are process-wide, so a test
 * that changes one of them sets it back before it ends.
 */
#include "UiaTestSupport.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/MainWindow_UIA.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

namespace Window_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;

namespace {

// Records events before answering them. The ideal size query is answered only once a test has set
// ideal; until then it gets the plain answer, false by default, as if nobody knew an ideal size.
struct RecordingWindow : Window {
    bool onEvent(uint32_t event, EventData* data) override
    {
        events.push_back(event);
        if (event == eEvtIdealSize && ideal.x > 0) {
            auto* size = static_cast<IdealSizeEventData*>(data);
            size->width = ideal.x;
            size->height = ideal.y;
            return true;
        }
        return answer;
    }
    std::vector<uint32_t> events;
    bool answer = false;
    Point ideal;
};

// The application answers the main window's quit query.
struct QuitAnsweringApp : Application {
    bool onWndEvent(uint32_t event, EventData* data, const WndEventExtra& extra) override
    {
        // Noted before the answer is given, so events that the application does not take are
        // listed too. The two lists stay in step: sources[i] is the window that sent events[i].
        sources.push_back(extra.window);
        events.push_back(event);
        // Only the quit query is known here to carry a BoolQueryEventData, so the cast must stay
        // behind this test.
        if (event == eEvtQuitQuery)
            static_cast<BoolQueryEventData*>(data)->allowed = allowQuit;
        // The return value says whether the event was taken, not whether quitting is allowed: a
        // refused quit query still returns true. The range includes both ends.
        return event == eEvtQuitQuery || (event >= 1300 && event <= 1399);
    }
    bool allowQuit = false;
    std::vector<WindowBase*> sources;
    std::vector<uint32_t> events;
};

using MainWindows = AppHarness<QuitAnsweringApp>;

} // namespace

TEST(Windows, WithoutAPlatformPartEveryOperationAnswersItsDefault)
{
    Window w;
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(w.isVisible());
    // Output values are filled with something else first, so that the checks show them being reset
    // and not merely left alone.
    Rect r(1, 2, 3, 4);
    w.getRect(r, true);
    EXPECT_EQ(r, Rect());
    r = Rect(1, 2, 3, 4);
    w.getNormalSizeRect(r, false);
    EXPECT_EQ(r, Rect());
    r = Rect(1, 2, 3, 4);
    EXPECT_FALSE(w.getUpdateRect(r));
    EXPECT_EQ(r, Rect());
    EXPECT_EQ(w.getSize(true), Point(0, 0));
    // Without a part the position is (-1, -1), while the size is (0, 0).
    EXPECT_EQ(w.getPosition(true), Point(-1, -1));
    Point p(5, 6);
    w.toScreen(p);
    EXPECT_EQ(p, Point(5, 6));
    EXPECT_FALSE(w.releaseMouseCapture());
    EXPECT_FALSE(w.releaseKeyFocus());
    EXPECT_FALSE(w.isIdealSize());
    EXPECT_FALSE(w.isNormalSize());
    EXPECT_EQ(w.getDC(), nullptr);
    EXPECT_EQ(w.getOSHandle(), nullptr);
    WindowState state;
    // 7 is there to be overwritten. The coordinates come back as -10000, the value that
    // CreateData::setFromWindowState takes as not known.
    state.show = 7;
    w.getState(state);
    EXPECT_EQ(state.show, 0);
    EXPECT_EQ(state.x, -10000);
    EXPECT_EQ(state.reserved2, -10000);
    EXPECT_EQ(state.level, 0);
    // The flag is shared by the whole process, so it is compared with its earlier value and not
    // with false.
    const bool before = WindowBase::isMouseCaptured();
    w.setMouseCapture(); // no part: the flag stays
    EXPECT_EQ(WindowBase::isMouseCaptured(), before);
    // Nothing to check for these two: without a part they only have to return.
    w.show(true);
    w.destroy();
    w.setAutoDelete(true);
    EXPECT_TRUE(w.getAutoDelete());
}

TEST(Windows, GeometryDefaultsOfThePlatformPart)
{
    RecordingWindow w;
    auto* impl = new FakeWindowImpl(w);
    impl->clientRect = Rect(100, 50, 400, 250);
    EXPECT_EQ(w.getPosition(true), Point(100, 50));
    EXPECT_EQ(w.getSize(true), Point(300, 200));
    // Moving keeps the size of 300 by 200: 10 + 300 = 310 and 20 + 200 = 220.
    w.setPosition(Point(10, 20), true);
    EXPECT_EQ(impl->clientRect, Rect(10, 20, 310, 220));
    // Sizing keeps the top left corner: 10 + 50 = 60 and 20 + 60 = 80.
    w.setSize(Point(50, 60), true);
    EXPECT_EQ(impl->clientRect, Rect(10, 20, 60, 80));
    // Left equals right, so the area is empty although it is 6 high; one pixel of width is enough
    // to make it count.
    impl->updateRect = Rect(3, 3, 3, 9);
    Rect update;
    EXPECT_FALSE(w.getUpdateRect(update)); // empty
    impl->updateRect = Rect(3, 3, 4, 9);
    EXPECT_TRUE(w.getUpdateRect(update));

    // The ideal size: asked with 1000010, taken when answered.
    EXPECT_TRUE(w.isIdealSize()); // nobody answers: counts as ideal
    // The content is still 50 by 60, so it stops being ideal until idealSize() takes over the 640
    // by 480.
    w.ideal = Point(640, 480);
    EXPECT_FALSE(w.isIdealSize());
    w.idealSize();
    EXPECT_EQ(w.getSize(true), Point(640, 480));
    EXPECT_TRUE(w.isIdealSize());

    w.setAutoDelete(true);
    EXPECT_TRUE(impl->getDeleteWindowObject());
    // The window lives on the stack. With the flag left on, the part's destroy() would delete it.
    w.setAutoDelete(false);
}

TEST(Windows, InvalidatingARegionGivesOneRectanglePerPart)
{
    ASSERT_TRUE(QZ::GP::Region::init()); // the regions' item pool
    {
        // The inner scope ends the window and the regions before deInit takes down the pool their
        // items come from.
        Window w;
        auto* impl = new FakeWindowImpl(w);
        impl->invalidateRegion(QZ::GP::Region());
        EXPECT_TRUE(impl->invalidated.empty());
        impl->invalidateRegion(QZ::GP::Region(Rect(0, 0, 10, 10)));
        EXPECT_EQ(impl->invalidated, std::vector<Rect>{Rect(0, 0, 10, 10)});
        impl->invalidated.clear();
        QZ::GP::Region two;
        // The two areas lie apart, so they must arrive as two rectangles and not as their common
        // bounds (0, 0, 25, 40).
        QZ::GP::Region::add(two, QZ::GP::Region(Rect(0, 0, 10, 10)), QZ::GP::Region(Rect(20, 30, 25, 40)));
        impl->invalidateRegion(two);
        EXPECT_EQ(impl->invalidated, (std::vector<Rect>{Rect(0, 0, 10, 10), Rect(20, 30, 25, 40)}));
    }
    QZ::GP::Region::deInit();
}

TEST(Windows, CaptureFlagFollowsWhatThePartReports)
{
    Window w;
    auto* impl = new FakeWindowImpl(w);
    w.setMouseCapture();
    EXPECT_TRUE(WindowBase::isMouseCaptured());
    EXPECT_TRUE(w.releaseMouseCapture());
    EXPECT_FALSE(WindowBase::isMouseCaptured());
    // The call still reaches the part, as the second "release" in the log shows; the false is the
    // part's own answer.
    EXPECT_FALSE(w.releaseMouseCapture()); // nothing was captured
    EXPECT_EQ(impl->log, (std::vector<std::string>{"capture", "release", "release"}));
}

TEST(Windows, DestroyedPlatformWindowLeavesANullWindow)
{
    RecordingWindow w;
    // The pointer need not be kept: the constructor attaches the part to the window, and destroy()
    // deletes the part after sending the destroyed event and detaching it.
    new FakeWindowImpl(w);
    w.destroy();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(w.events, std::vector<uint32_t>{eEvtWindowDestroyed});
}

TEST(WindowCreateData, DefaultsAndTitleBuffer)
{
    WindowBase::CreateData data;
    EXPECT_EQ(data.m_uFlags, 0x20u);
    EXPECT_EQ(data.m_title.getSize(), 16u);
    EXPECT_STREQ(data.getTitle(), "");
    data.setTitle("fifteen chars!!"); // 15 characters fit with the NUL
    EXPECT_EQ(data.m_title.getSize(), 16u);
    EXPECT_STREQ(data.getTitle(), "fifteen chars!!");
    // The buffer grows to the length plus the NUL: 16 + 1 = 17.
    data.setTitle("sixteen chars!!!");
    EXPECT_EQ(data.m_title.getSize(), 17u);
    EXPECT_STREQ(data.getTitle(), "sixteen chars!!!");
    data.setTitle("short"); // a shorter title keeps the buffer
    EXPECT_EQ(data.m_title.getSize(), 17u);
    // Setting the title added 0x10 to the initial 0x20; the parent below adds 0x40, which makes
    // 0x70.
    EXPECT_EQ(data.m_uFlags, 0x30u);
    Window parent;
    data.setParent(&parent);
    EXPECT_EQ(data.m_uFlags, 0x70u);
    data.setStyle(0x80);
    data.initBase();
    EXPECT_EQ(data.m_uFlags, 0x20u);
    EXPECT_EQ(data.m_uStyle, 0u);
    EXPECT_EQ(data.m_pParent, nullptr);
    EXPECT_STREQ(data.getTitle(), "");
}

TEST(WindowCreateData, SetFromWindowStateTakesOnlyWhatTheStateKnows)
{
    // The first five fields go into the state, the last three are expected from it. Position and
    // size are taken separately, and each only as a pair: x = -10000 with y = 40 moves nothing,
    // and width 0 with height 100 resizes nothing. Of the levels tried, only 4 gives style 0x100;
    // 3 and 5 give none.
    struct Case {
        int32_t x, y, width, height, level;
        uint32_t flags;
        Rect rect;
        uint32_t style;
    };
    // Start: flags 0x20 | 0x08, rectangle (5, 5, 105, 55).
    const Case cases[] = {
        {-10000, 40, 0, 0, 3, 0x28, Rect(5, 5, 105, 55), 0},
        {-20000, -20000, 0, 100, 5, 0x28, Rect(5, 5, 105, 55), 0},
        {30, 40, 0, 0, 0, 0x22, Rect(30, 40, 130, 90), 0},
        {-10000, -10000, 640, 480, 4, 0x2D, Rect(5, 5, 645, 485), 0x100},
        {30, 40, 640, 480, 4, 0x27, Rect(30, 40, 670, 520), 0x100},
    };
    // A known position sets 0x02 and clears 0x08, and a known size sets 0x05. With both, 0x28
    // becomes 0x20 + 0x02 + 0x05 = 0x27. A position alone keeps the size of 100 by 50, so (30, 40)
    // ends at (130, 90); a size alone keeps the corner, so 5 + 640 = 645.
    for (const Case& c : cases) {
        WindowBase::CreateData data;
        data.m_uFlags |= 0x08;
        data.m_rect = Rect(5, 5, 105, 55);
        WindowState state;
        state.x = c.x;
        state.y = c.y;
        state.width = c.width;
        state.height = c.height;
        state.level = c.level;
        data.setFromWindowState(state);
        EXPECT_EQ(data.m_uFlags, c.flags) << c.x << "," << c.width;
        EXPECT_EQ(data.m_rect, c.rect) << c.x << "," << c.width;
        EXPECT_EQ(data.m_uStyle, c.style) << c.level;
    }
}

TEST(Dialogs, ModesAndCloseRequests)
{
    // Declared before the dialogs so that it outlives them; it makes their parts and is
    // uninstalled when the test ends.
    FakeWindowPlatform platform;
    WindowBase::CreateData data;
    {
        Dialog both;
        // 3 asks for modal (1) and modeless (2) at once, which is refused before a part is made.
        EXPECT_FALSE(both.doDialog(data, 3));
        EXPECT_TRUE(both.isNull());
        EXPECT_EQ(platform.lastDialog, nullptr); // nothing created
    }
    {
        Dialog modal;
        // Mode 0 leaves the choice to the default, here modal, so the part gets 1.
        EXPECT_TRUE(modal.doDialog(data, 0));
        EXPECT_EQ(modal.getMode(), 1u);
        EXPECT_EQ(platform.lastDialog->mode, 1u);
        EXPECT_FALSE(modal.isModeless());
        EXPECT_FALSE(modal.doDialog(data, 0)); // it still has its part
    }
    Dialog::setDefaultModeless(true);
    {
        Dialog modeless;
        // 0x10 names neither mode, so the default adds 2 and the other bit stays: 0x12.
        EXPECT_TRUE(modeless.doDialog(data, 0x10));
        EXPECT_EQ(modeless.getMode(), 0x12u);
        EXPECT_TRUE(modeless.isModeless());
        EXPECT_TRUE(modeless.isVisible()); // returns once shown
        modeless.endDialog();
        EXPECT_FALSE(modeless.isVisible());
        Dialog explicitModal;
        // A mode that is given wins over the modeless default.
        EXPECT_TRUE(explicitModal.precreate(data, 1));
        EXPECT_EQ(explicitModal.getMode(), 1u);
    }
    // The default is shared by all dialogs; left on, it would make later ones with mode 0
    // modeless.
    Dialog::setDefaultModeless(false);

    Dialog styled;
    styled.setStyleFlags(2);
    BoolQueryEventData close, dialogClose;
    // Both queries return true because they were handled; the decision is in allowed, and it
    // differs between the two.
    EXPECT_TRUE(styled.sendEvent(eEvtCloseQuery, &close));
    EXPECT_TRUE(styled.sendEvent(eEvtDialogCloseQuery, &dialogClose));
    EXPECT_FALSE(close.allowed);
    EXPECT_TRUE(dialogClose.allowed);
    EXPECT_EQ(styled.getResult(), -1);
}

TEST(Dialogs, WithoutAWindowSystemNoDialogRuns)
{
    // No FakeWindowPlatform is in scope, and its destructor clears the installed one, so there is
    // nothing to make a part.
    Dialog dialog;
    WindowBase::CreateData data;
    EXPECT_FALSE(dialog.doDialog(data, 1));
    EXPECT_TRUE(dialog.isNull());
}

TEST(Windows, GlobalInitRunsOncePerProcessAndMaxClientSizeComesFromTheSystem)
{
    EXPECT_EQ(Window::getMaxClientRectSize(), Point(0, 0));
    FakeWindowPlatform platform;
    EXPECT_TRUE(Window::globalInit());
    // The repeated call succeeds without reaching the platform, and the two deinit calls below
    // reach it once in total.
    EXPECT_TRUE(Window::globalInit());
    Window::globalDeinit();
    Window::globalDeinit();
    EXPECT_EQ(platform.globalInits, 1);
    EXPECT_EQ(platform.globalDeinits, 1);
    EXPECT_EQ(Window::getMaxClientRectSize(), Point(1918, 1040));
}

TEST_F(MainWindows, CloseRequestAsksTheApplicationsQuitQuery)
{
    StandaloneWindow window;
    auto* impl = new FakeWindowImpl(window);
    BoolQueryEventData close;
    // The part's close query goes to the window, which puts a quit query to the application and
    // passes the answer back in allowed.
    EXPECT_TRUE(impl->sendEvent(eEvtCloseQuery, &close, false));
    EXPECT_FALSE(close.allowed);
    app->allowQuit = true;
    // A fresh object, so that the earlier refusal cannot be mistaken for the second answer.
    BoolQueryEventData again;
    impl->sendEvent(eEvtCloseQuery, &again, false);
    EXPECT_TRUE(again.allowed);
    EXPECT_EQ(app->events, (std::vector<uint32_t>{eEvtQuitQuery, eEvtQuitQuery}));
    EXPECT_EQ(app->sources, (std::vector<WindowBase*>{&window, &window}));

    // Drag and drop events go to the application as this window's.
    DragDropRequestEventData over;
    EXPECT_TRUE(window.sendEvent(eEvtDragOver, &over));
    EXPECT_EQ(app->events.back(), uint32_t(eEvtDragOver));
    // The depth is back at zero, so no event sent through the part is still counted as running.
    EXPECT_EQ(impl->getCallDepth(), 0);

    // Its destruction quits the application.
    EXPECT_FALSE(app->isQuitRequested());
    window.destroy();
    EXPECT_TRUE(app->isQuitRequested());
}

TEST_F(MainWindows, UnhandledWindowEventsGoToTheApplicationWhenMarked)
{
    RecordingWindow window;
    auto* impl = new FakeWindowImpl(window);
    CommandExecuteEventData command(42);
    // The last argument is the mark: with false an event that the window does not take ends there,
    // with true it is offered to the application.
    EXPECT_FALSE(impl->sendEvent(eEvtCommand, &command, false));
    EXPECT_TRUE(app->events.empty());
    impl->sendEvent(eEvtCommand, &command, true);
    EXPECT_EQ(app->events, std::vector<uint32_t>{eEvtCommand});
    window.answer = true;
    impl->sendEvent(eEvtCommand, &command, true);
    EXPECT_EQ(app->events.size(), 1u); // the window took it
}

TEST(WindowsDuringADrag, EscapeEndsTheDragAndOtherKeysAreHeldBack)
{
    CursorManager::init();
    RecordingWindow window;
    auto* impl = new FakeWindowImpl(window);
    // delivered says whether the window sees the event, dragRuns whether the drag goes on
    // afterwards. Key 1 is Escape: its key-down ends the drag whatever the modifier bits, its
    // key-up does not.
    struct Case {
        uint32_t event;
        uint32_t key;
        bool inDrop;
        bool delivered;
        bool dragRuns;
    };
    const Case cases[] = {
        {eEvtKeyDown, 1 | eModShift | eModCommand, false, false, false}, // Escape with modifiers ends it
        {eEvtKeyDown, 'A', false, false, true},
        {eEvtKeyUp, 1, false, false, true},
        {eEvtChar, 0, false, false, true},
        {eEvtCommand, 0, false, false, true},
        {eEvtKeyDown, 'A', true, true, true}, // while a drop is processed
        {eEvtCommand, 0, true, true, true},
        {eEvtWindowResized, 0, false, true, true}, // not a key: goes on
    };
    for (const Case& c : cases) {
        DragDropManager::DragProcessDescr descr;
        descr.kind = 1;
        descr.sourceWindow = &window;
        // Started anew for each case, since the Escape case ends the drag.
        DragDropManager::startDragProcess(descr);
        DragDropManager::s_bInDropProcessing = c.inDrop;
        window.events.clear();
        KeyDownEventData key;
        key.key = c.key;
        CommandExecuteEventData command(7);
        // The window event also gets the key data; RecordingWindow does not look into it, as ideal
        // is not set.
        EventData* data = c.event == eEvtCommand ? static_cast<EventData*>(&command) : &key;
        // An event held back returns true, as if handled. A delivered one returns the window's
        // answer, which is false here.
        EXPECT_EQ(impl->sendEvent(c.event, data, false), !c.delivered || window.answer);
        EXPECT_EQ(window.events.empty(), !c.delivered) << c.event << " " << c.key;
        EXPECT_EQ(DragDropManager::s_bInProgress, c.dragRuns) << c.event << " " << c.key;
        DragDropManager::endDragProcess();
    }
}

}  // namespace Window_test
