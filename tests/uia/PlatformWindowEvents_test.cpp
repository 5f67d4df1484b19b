// The translation of window system input into the layer's events, on the
// headless window system.
#include "HeadlessLayer.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/HMenu_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"

namespace PlatformWindowEvents_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;

namespace {

// Code 0 is a real key here, so it cannot mean "no key"; the tests use NativeEvent::kNoMacKey for
// that.
constexpr uint32_t kMacKeyA = 0;
constexpr uint32_t kMacKeyEscape = 53;
constexpr uint32_t kShiftCommand = eModShift | eModCommand;

// Gives each test a visible window whose creation events are already forgotten, so the event lists
// compared in the tests hold only what the test itself caused.
struct Translation : HeadlessLayer<> {
    Translation()
    {
        WindowBase::CreateData data;
        data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                         WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition;
        // With the client flags set, this is the content and not the frame: 600 - 200 = 400 wide
        // and 500 - 200 = 300 high. The tests for points outside the content and for clipped
        // painting depend on that size.
        data.m_rect = Rect(200, 200, 600, 500);
        EXPECT_TRUE(window.create(data));
        window.show(true);
        pump();
        // Creating and showing the window sends events of its own, which would otherwise come
        // first in every numbers() comparison.
        window.seen_.clear();
    }
    // The window member is destroyed after this body, so the application must let go of its
    // pointer first.
    ~Translation() override { app->setMainWindow(nullptr); }

    void* handle() { return window.getOSHandle(); }
    void press(int32_t x, int32_t y, uint32_t time, uint32_t button = NativeEvent::ePrimary, uint32_t mods = 0)
    {
        inject(window, mouse(NativeEvent::eMouseDown, handle(), x, y, time, button, mods));
    }
    // Keeps the order of arrival, so position n in the result belongs to the nth press that
    // reached the window.
    std::vector<uint32_t> pressActions()
    {
        std::vector<uint32_t> actions;
        for (const SeenEvent& s : window.of(eEvtMouseButton))
            actions.push_back(s.action);
        return actions;
    }
    // Queues the event and then pumps, so its handlers have run when this returns. For "cmds"
    // events p0 is the command code; for menu events, and for command updates that come from a
    // menu, p1 is the menu's address.
    void post(uint32_t eventClass, uint32_t kind, uint64_t p0, uint64_t p1 = 0)
    {
        DETAIL::PlatformEventPosix event;
        event.eventClass = eventClass;
        event.eventKind = kind;
        event.param[0] = p0;
        event.param[1] = p1;
        manual.loop.postEvent(event);
        pump();
    }

    // Events listed in handled count as answered. All others take the unhandled path, which is
    // what leads on to accelerators, characters and default actions.
    Recording<StandaloneWindow> window;
};

} // namespace

TEST_F(Translation, ShiftCommandAIsOneKeyDownWithTheLayoutAndPositionCodes)
{
    // Answering the key down ends the sequence. Left unanswered, the press would go on to the
    // accelerators and the character, and the list below would be longer.
    window.handled = {eEvtKeyDown};
    inject(window, key(NativeEvent::eKeyDown, kMacKeyA, kShiftCommand, 'A'));
    ASSERT_EQ(window.numbers(), std::vector<uint32_t>{eEvtKeyDown});
    const SeenEvent down = window.of(eEvtKeyDown)[0];
    // The key word holds the code 65 ('A') in its low part and the modifiers in its high bits.
    // positionKey is the bare code without modifiers.
    EXPECT_EQ(down.key, 65u | 0x30000000u);
    EXPECT_EQ(down.positionKey, 65u);
    EXPECT_TRUE(down.firstPress);
}

TEST_F(Translation, AnUnhandledFirstPressTriesTheAcceleratorsButARepeatGoesToTheCharacter)
{
    // An accelerator is registered under the same word a key down carries, the code combined with
    // the modifier bits, so both sides must be built alike.
    app->addAccelerator(65 | kShiftCommand, int32_t(fourCC("cpy ")));
    // With the command answered, the press is used up and no eEvtChar follows it.
    window.handled = {eEvtCommand};
    inject(window, key(NativeEvent::eKeyDown, kMacKeyA, kShiftCommand, 'A'));
    ASSERT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtKeyDown, eEvtCommand}));
    EXPECT_EQ(window.of(eEvtCommand)[0].command, fourCC("cpy "));

    window.seen_.clear();
    // The same key as a repeat skips the accelerators, so holding it down does not run the command
    // again and again; the event falls through to the character instead.
    inject(window, key(NativeEvent::eKeyRepeat, kMacKeyA, kShiftCommand, 'A'));
    ASSERT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtKeyDown, eEvtChar}));
    EXPECT_FALSE(window.of(eEvtKeyDown)[0].firstPress);
    EXPECT_EQ(window.of(eEvtChar)[0].character, 'A');
}

TEST_F(Translation, TheQuitAcceleratorIsNotRunFromAWindowKey)
{
    app->addAccelerator('Q' | eModCommand, int32_t(fourCC("quit")));
    // Key 12 is Q on the Mac, so the accelerator above matches, yet no eEvtCommand appears. The
    // quit command is passed over and the key goes on to its character.
    inject(window, key(NativeEvent::eKeyDown, 12, eModCommand, 'q'));
    EXPECT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtKeyDown, eEvtChar}));
}

TEST_F(Translation, KeysWithoutACodeGiveOnlyTheCharacter)
{
    const uint8_t eAcute = 0x8E; // Mac Roman
    // Three keys without a usable code: none at all, one with no translation (300), and a release.
    // The two presses still give their character; the release has nothing to send and vanishes.
    inject(window, key(NativeEvent::eKeyDown, NativeEvent::kNoMacKey, 0, eAcute));
    inject(window, key(NativeEvent::eKeyDown, 300, 0, eAcute));
    inject(window, key(NativeEvent::eKeyUp, NativeEvent::kNoMacKey, 0, 0));
    ASSERT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtChar, eEvtChar}));
    // The cast compares the plain byte: held in a signed char, 0x8E is -114 and would not equal
    // 142.
    EXPECT_EQ(uint8_t(window.of(eEvtChar)[0].character), eAcute);
}

TEST_F(Translation, KeyUpsCarryTheKeyWordAndNoCharacter)
{
    // Escape translates to key code 1, so with Shift the word is 1 combined with eModShift. The
    // single entry in the list shows that a release gives no eEvtChar.
    inject(window, key(NativeEvent::eKeyUp, kMacKeyEscape, eModShift, 0));
    ASSERT_EQ(window.numbers(), std::vector<uint32_t>{eEvtKeyUp});
    EXPECT_EQ(window.of(eEvtKeyUp)[0].key, 1u | eModShift);
}

TEST_F(Translation, PressesCountAsMultipleClicksWithinTimeAndDistance)
{
    // A triple click is odd (a press), a double click even.
    press(10, 10, 1000);
    // 200 after the first press and at most 2 away in either direction, so it counts as the second
    // click.
    press(11, 12, 1200);
    press(12, 10, 1400);
    // Too late, then too far.
    press(12, 10, 1801);
    // Only 99 after the press before, but 17 - 12 = 5 to the side, so distance alone restarts the
    // count. The press before this one failed on time alone: 1801 - 1400 = 401 at the same point.
    press(17, 10, 1900);
    // Another button starts again.
    press(17, 10, 1950, NativeEvent::eSecondary);
    // Clicks 1, 2 and 3 of the first series give actions 1, 3 and 1; each press that restarts the
    // count gives 1 again.
    EXPECT_EQ(pressActions(), (std::vector<uint32_t>{1, 3, 1, 1, 1, 1}));
}

TEST_F(Translation, ButtonsMapToTheLayersNumbersAndSuperClickIsSecondary)
{
    // The presses share a point but are 1000 apart, so none of them counts as a double click. The
    // last one is the primary button with Control held and must arrive as button 2, like the real
    // secondary button.
    press(5, 5, 0, NativeEvent::ePrimary);
    press(5, 5, 1000, NativeEvent::eSecondary);
    press(5, 5, 2000, NativeEvent::eThird);
    press(5, 5, 3000, NativeEvent::ePrimary, eModControl);
    std::vector<uint32_t> buttons;
    for (const SeenEvent& s : window.of(eEvtMouseButton))
        buttons.push_back(s.button);
    EXPECT_EQ(buttons, (std::vector<uint32_t>{1, 2, 4, 2}));
}

TEST_F(Translation, PressesOutsideTheContentSendNothingButEveryReleaseIsSent)
{
    press(-3, 10, 0);
    // Rows run from 0 to 299, so y = 300 is the first one below the content.
    press(10, 300, 100); // the client area is 400 x 300
    // A release is passed on even from outside, with its coordinates unclipped (x stays -3), so
    // whoever began tracking at a press inside also learns that the button went up.
    inject(window, mouse(NativeEvent::eMouseUp, handle(), -3, 10, 200));
    ASSERT_EQ(window.numbers(), std::vector<uint32_t>{eEvtMouseButton});
    EXPECT_EQ(window.of(eEvtMouseButton)[0].action, 2u);
    EXPECT_EQ(window.of(eEvtMouseButton)[0].x, -3);
}

TEST_F(Translation, MovesCarryTheClientPointAndStopDuringADragInTheProgram)
{
    inject(window, mouse(NativeEvent::eMouseMoved, handle(), 30, 40, 0, NativeEvent::ePrimary, eModOption));
    // The argument of numbers() names events to leave out of the comparison.
    ASSERT_EQ(window.numbers({eEvtDragOver}), std::vector<uint32_t>{eEvtMouseMove});
    EXPECT_EQ(window.of(eEvtMouseMove)[0].x, 30);
    EXPECT_EQ(window.of(eEvtMouseMove)[0].modifiers, uint32_t(eModOption));

    window.seen_.clear();
    // A drag that the program itself started. While it runs, the same kind of move as above must
    // not produce eEvtMouseMove.
    DragDropManager::DragProcessDescr descr;
    descr.kind = 1;
    DragDropManager::startDragProcess(descr);
    inject(window, mouse(NativeEvent::eMouseMoved, handle(), 31, 40));
    // The process is kept in static state, so it has to be ended here or it would last beyond this
    // test. Ending it may send eEvtDragFinished, which the check below leaves out.
    DragDropManager::endDragProcess();
    EXPECT_EQ(window.numbers({eEvtDragFinished}), std::vector<uint32_t>{});
}

TEST_F(Translation, AWheelTurnCarriesItsSteps)
{
    NativeEvent wheel = mouse(NativeEvent::eMouseWheel, handle(), 8, 9);
    wheel.delta = -1;
    // inject returns whether the event was answered, so the wheel event must be listed here for
    // the call to give true.
    window.handled = {eEvtMouseWheel};
    EXPECT_TRUE(inject(window, wheel));
    EXPECT_EQ(window.numbers(), std::vector<uint32_t>{eEvtMouseWheel});
}

namespace {

// Kept outside the window object because its destructor sets the flag; a member could not be read
// afterwards.
bool s_bDeletedInsideItsPress = false;
bool s_bDestroyedWhileAlive = false;

struct ClosingWindow : Recording<StandaloneWindow> {
    ~ClosingWindow() override { s_bDeletedInsideItsPress = true; }
};

} // namespace

// Closing and deleting are two steps: destroy() empties the window at once, while the object
// itself must survive until the outermost event call has returned, since its own handler is still
// on the stack.
TEST_F(Translation, AWindowClosedInItsOwnPressIsDeletedAfterTheOutermostCall)
{
    // With auto-delete on, the window frees itself when it is closed. Deleting it in the test
    // would free it twice.
    auto* closing = new ClosingWindow;
    closing->setAutoDelete(true);
    WindowBase::CreateData data;
    ASSERT_TRUE(closing->create(data));
    closing->show(true);
    pump();
    s_bDeletedInsideItsPress = false;
    closing->onSeen = [closing](uint32_t event, EventData*) {
        if (event != eEvtMouseButton)
            return;
        closing->destroy();
        // The object is still here for the rest of its own handler.
        s_bDestroyedWhileAlive = !s_bDeletedInsideItsPress && closing->isNull();
    };
    // Read before the press, because once inject returns, closing points to a deleted object.
    void* handle = closing->getOSHandle();
    system->inject(handle, mouse(NativeEvent::eMouseDown, handle, 5, 5));
    EXPECT_TRUE(s_bDestroyedWhileAlive);
    EXPECT_TRUE(s_bDeletedInsideItsPress);
    // The closed window is gone, so the application is given the fixture's window, which still
    // exists, as its main window.
    app->setMainWindow(&window);
}

TEST_F(Translation, FocusActivatesTheWindowAndTheApplication)
{
    std::vector<uint32_t> appEvents;
    // Answers true for each application event it records, so the event counts as handled there.
    const auto record = [&appEvents](const DETAIL::PlatformEventPosix& e) {
        appEvents.push_back(e.eventKind);
        return true;
    };
    manual.loop.installHandler(fourCC("appl"), 1, record);
    manual.loop.installHandler(fourCC("appl"), 2, record);
    window.activate();
    pump();
    EXPECT_EQ(window.numbers(), std::vector<uint32_t>{eEvtWindowActivated});

    window.releaseKeyFocus();
    pump();
    // Losing the focus first cancels tracking, then deactivates the window, and reports the lost
    // key focus last. The first entry is still there from the activation above.
    EXPECT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtWindowActivated, eEvtCancelTracking,
                                                       eEvtWindowDeactivated, eEvtKeyFocusLost}));
    pump();
    EXPECT_EQ(appEvents, (std::vector<uint32_t>{1, 2}));
}

TEST_F(Translation, AHandledMenuOpeningHoldsBackCommandUpdatesUntilItCloses)
{
    DETAIL::PlatformMenu edit(500, "Edit");
    DETAIL::PlatformMenu* menu = &edit;
    window.handled = {eEvtMenuUpdate, eEvtCommandUpdate};
    // Menu event kind 4 is the opening and kind 5, further down, the closing; p1 says which menu
    // it is.
    post(fourCC("menu"), 4, 0, uintptr_t(menu));
    // This update is swallowed: the window answered eEvtMenuUpdate for the same menu, so its items
    // are not asked about one by one while it is open.
    post(fourCC("cmds"), 2, fourCC("cpy "), uintptr_t(menu));
    EXPECT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtCancelTracking, eEvtMenuUpdate}));

    post(fourCC("menu"), 5, 0, uintptr_t(menu));
    // The same update as before now arrives, since closing the menu ended the hold.
    post(fourCC("cmds"), 2, fourCC("cpy "), uintptr_t(menu));
    ASSERT_EQ(window.numbers(), (std::vector<uint32_t>{eEvtCancelTracking, eEvtMenuUpdate, eEvtCommandUpdate}));
    EXPECT_EQ(window.of(eEvtCommandUpdate)[0].command, fourCC("cpy "));
}

TEST_F(Translation, ZoomFallsBackToTheIdealSizeAndQuitNeverArrives)
{
    window.ideal = Point(320, 240);
    // eEvtCommand is not listed, so nobody answers the zoom command and the window resizes itself
    // to the ideal size, from 400 x 300 to 320 x 240.
    window.handled = {eEvtIdealSize};
    post(fourCC("cmds"), 1, fourCC("zoom"));
    pump();
    EXPECT_EQ(window.getSize(true), Point(320, 240));

    window.seen_.clear();
    // Unlike other commands, quit is not offered to the window even as an unanswered eEvtCommand.
    post(fourCC("cmds"), 1, fourCC("quit"));
    EXPECT_TRUE(window.of(eEvtCommand).empty());
}

TEST_F(Translation, AModalDialogHoldsTheInputOfOlderWindows)
{
    Dialog dialog;
    WindowBase::CreateData data;
    bool pressedWhileModal = false;
    // doDialog returns only when the dialog has ended, so the press and the endDialog call must be
    // scheduled beforehand and run from inside the dialog's own loop.
    manual.loop.addTimer(0, 0, [&] {
        press(10, 10, 0);
        pressedWhileModal = !window.of(eEvtMouseButton).empty();
        dialog.endDialog();
    });
    EXPECT_TRUE(dialog.doDialog(data, Dialog::eModal));
    EXPECT_FALSE(pressedWhileModal);
    // The hold ends with the dialog. Exactly one press is counted, so the one made during the
    // dialog was dropped and not kept for later.
    press(10, 10, 1000);
    EXPECT_EQ(window.of(eEvtMouseButton).size(), 1u);
}

TEST_F(Translation, PaintingGathersTheInvalidAreaAndCopiesItsRectangles)
{
    std::vector<Rect> painted;
    window.onSeen = [&painted](uint32_t event, EventData* data) {
        if (event != eEvtPaint)
            return;
        // The invalid area belongs to the device context of this paint event, so its rectangles
        // are copied out while the event is being handled.
        const QZ::GP::Region* area =
            static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext()->getInvalidArea();
        painted.assign(area->begin(), area->end());
    };
    auto* record = system->findWindow(handle());
    record->presented.clear();
    window.invalidateRect(Rect(10, 10, 20, 20));
    window.invalidateRect(Rect(100, 100, 120, 110));
    window.invalidateRect(Rect(390, 290, 450, 350)); // cut to the client area
    // Invalidating only collects areas; painting waits for the loop, which is why three calls end
    // in one pass.
    EXPECT_TRUE(window.of(eEvtPaint).empty());
    pump();
    const std::vector<Rect> expected{Rect(10, 10, 20, 20), Rect(100, 100, 120, 110), Rect(390, 290, 400, 300)};
    EXPECT_EQ(painted, expected);
    // Each rectangle is copied to the screen separately. Their union would be (10, 10, 400, 300),
    // nearly the whole window.
    EXPECT_EQ(record->presented, expected);
}

TEST_F(Translation, MoreThanTwoHundredRectanglesAreCopiedAsTheirBoundingBox)
{
    auto* record = system->findWindow(handle());
    // Each 1 x 1 rectangle sits one column right of and two rows below the last, so neighbours do
    // not touch and cannot merge. The row wraps at 280: i = 139 gives 278 and i = 140 gives 0.
    for (int32_t i = 0; i < 201; ++i)
        window.invalidateRect(Rect(i, 2 * i % 280, i + 1, 2 * i % 280 + 1));
    record->presented.clear();
    // Paints at once, without waiting for the loop.
    window.update();
    EXPECT_EQ(window.of(eEvtPaint).size(), 1u);
    ASSERT_EQ(record->presented.size(), 1u);
    // 201 columns give the right edge, and the lowest row is 278, so the bottom edge is 279.
    EXPECT_EQ(record->presented[0], Rect(0, 0, 201, 279));
}

}  // namespace PlatformWindowEvents_test
