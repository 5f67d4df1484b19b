// The program's own windows and dialogs on the headless window system,
// whose window manager draws a 1-pixel frame with a 22-pixel title bar.
#include "HeadlessLayer.h"

#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/PopupWindow_UIA.h"
#include "uia/src/Services/WindowState_UIA.h"

namespace StandaloneWindow_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;
using Spec = QZ::UIA::DETAIL::NativeWindowSpec;

namespace {

using CD = WindowBase::CreateData;

struct Standalone : HeadlessLayer<> {
    // Test bodies hold their windows as locals, which are gone when this runs. The main window is
    // reset here, before the base fixture is torn down.
    ~Standalone() override { app->setMainWindow(nullptr); }
    // Needs a window that has been created and not yet closed, because the lookup result is
    // dereferenced unchecked.
    const WindowSystemHeadless::tWindow& recordOf(WindowBase& w) { return *system->findWindow(w.getOSHandle()); }
};

} // namespace

TEST_F(Standalone, DefaultCreationDataGiveA300By200FrameAt100_100)
{
    StandaloneWindow window;
    CD data; // flags 0x20
    ASSERT_TRUE(window.create(data));
    Rect frame;
    window.getRect(frame, false);
    // Rectangles are given as left, top, right, bottom, so this is 300 wide and 200 high.
    EXPECT_EQ(frame, Rect(100, 100, 400, 300));
    Rect client;
    window.getRect(client, true);
    // The frame takes 1 pixel at the left, right and bottom and 22 at the top: 100 + 1, 100 + 22,
    // 400 - 1 and 300 - 1, which leaves a client area of 298 by 177.
    EXPECT_EQ(client, Rect(101, 122, 399, 299));
    EXPECT_FALSE(window.isVisible()); // made hidden
    EXPECT_EQ(app->getMainWindow(), &window);
    EXPECT_TRUE(HMenu::s_bUseAppMenuBar);
}

TEST_F(Standalone, AClientSizeWithAFramePosition)
{
    StandaloneWindow window;
    CD data;
    data.m_uFlags = 0x07;
    // With these flags the top left corner places the frame, while the extent is the client's: 690
    // - 50 = 640 and 540 - 60 = 480.
    data.m_rect = Rect(50, 60, 690, 540);
    ASSERT_TRUE(window.create(data));
    Rect frame;
    window.getRect(frame, false);
    EXPECT_EQ(frame.getTopLeft(), Point(50, 60));
    EXPECT_EQ(window.getSize(true), Point(640, 480));
}

TEST_F(Standalone, StylesChooseTheFrame)
{
    struct Case {
        uint32_t style;
        uint32_t decorations;
    };
    const uint32_t full = Spec::kFullFrame;
    // Style 0x20 takes only the close box from the full frame. 0x08 loses the title bar but keeps
    // the border, and 0x80 loses the border too.
    const Case cases[] = {
        {0x00, full},
        {0x01, Spec::eTitleBar | Spec::eBorder | Spec::eCloseBox | Spec::eMinimizeBox},
        {0x20, full & ~uint32_t(Spec::eCloseBox)},
        {0x08, Spec::eBorder | Spec::eResizable},
        {0x80, Spec::eResizable},
    };
    for (const Case& c : cases) {
        StandaloneWindow window;
        CD data;
        data.setStyle(c.style);
        // Titles go in as Mac Roman and reach the window system as UTF-8: the single byte A5
        // becomes the three bytes E2 80 A2.
        data.setTitle("Rack \xA5"); // Mac Roman bullet
        ASSERT_TRUE(window.create(data));
        EXPECT_EQ(recordOf(window).spec.decorations, c.decorations) << "style " << c.style;
        EXPECT_EQ(recordOf(window).title, "Rack \xE2\x80\xA2");
    }
}

TEST_F(Standalone, PopupsFloatOverTheMainWindowAndStyle0x100KeepsThemAbove)
{
    StandaloneWindow main;
    ASSERT_TRUE(main.create(CD()));
    PopupWindow popup;
    CD data;
    data.setStyle(0x100 | 0x02);
    ASSERT_TRUE(popup.create(data));
    // A reference into the window system's own records, so it is read before the floating windows
    // are disposed of.
    const auto& record = recordOf(popup);
    EXPECT_EQ(record.spec.type, Spec::eFloating);
    EXPECT_TRUE(record.spec.above);
    EXPECT_EQ(record.spec.decorations & Spec::eResizable, uint32_t(Spec::eResizable));
    EXPECT_EQ(record.spec.transientFor, system->findPartByHandle(main.getOSHandle())->getNative());

    // Takes down the popup but spares the main window it floats over.
    system->disposeFloatingWindows();
    EXPECT_TRUE(popup.isNull());
    EXPECT_FALSE(main.isNull());
}

TEST_F(Standalone, StateOfAMinimisedWindowAndItsRestore)
{
    StandaloneWindow window;
    ASSERT_TRUE(window.create(CD()));
    window.show(true);
    window.minimize();
    WindowState state;
    window.getState(state);
    EXPECT_EQ(state.show, 2);
    // The position is the frame's and the size is the client's, both as they were before
    // minimising.
    EXPECT_EQ(Point(state.x, state.y), Point(100, 100));
    EXPECT_EQ(Point(state.width, state.height), Point(298, 177));
    EXPECT_EQ(state.level, 3);

    StandaloneWindow other;
    ASSERT_TRUE(other.create(CD()));
    state.x = 300;
    state.y = 200;
    // The saved state is applied to a different window: show value 2 makes it visible and
    // minimised at once, at the changed position.
    other.restoreState(state);
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(other.isMinimized());
    EXPECT_EQ(other.getPosition(false), Point(300, 200));

    WindowState sizeUnknown = state;
    // A width of 0 alone marks the size as unknown. The height is still 177, yet neither dimension
    // is applied and the window stays 123 by 45.
    sizeUnknown.width = 0;
    sizeUnknown.show = 0;
    window.setSize(Point(123, 45), true);
    window.restoreState(sizeUnknown);
    EXPECT_EQ(window.getSize(true), Point(123, 45));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Standalone, RestoringPutsTheWindowBackOnTheScreen)
{
    StandaloneWindow window;
    ASSERT_TRUE(window.create(CD()));
    WindowState state;
    state.show = 1;
    state.x = 5000;
    state.y = -300;
    state.width = 3000; // resizable: shrunk to the screen
    state.height = 200;
    window.restoreState(state);
    Rect frame;
    window.getRect(frame, false);
    // The wanted width of 3000 is cut to the screen's 1920. The height fits: 200 for the client
    // plus 22 and 1 for the frame gives 223. Both out-of-range coordinates end at 0.
    EXPECT_EQ(frame, Rect(0, 0, 1920, 223));
}

TEST_F(Standalone, CloseRequestsAskTheApplicationsQuitQuery)
{
    Recording<StandaloneWindow> window;
    ASSERT_TRUE(window.create(CD()));
    window.show(true);
    // The application answers nothing: the window may close.
    system->findPartByHandle(window.getOSHandle())->closeByPlatform();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(app->isQuitRequested());
}

namespace {

// A modal doDialog does not return while the dialog is open, so a test hands its steps to a timer
// before the call and the modal loop runs them. Those steps have to end the dialog, or the call
// would keep running.
struct DialogRun : HeadlessLayer<> {
    // Runs the action inside the dialog's modal run.
    void during(std::function<void()> action) { manual.loop.addTimer(1000000, 0, std::move(action)); }
    void closeBox(WindowBase& w) { system->findPartByHandle(w.getOSHandle())->closeByPlatform(); }
    void escape(WindowBase& w, uint32_t modifiers)
    {
        system->inject(w.getOSHandle(), key(NativeEvent::eKeyDown, 53, modifiers, 0x1B));
    }
};

} // namespace

TEST_F(DialogRun, AModalDialogsCloseBoxClosesItOnlyWhenItsStyleAllows)
{
    Recording<Dialog> dialog;
    dialog.setStyleFlags(0); // no dialog close request allowed
    bool stayed = false;
    during([&] {
        // With the style flags at 0 the request is asked about and turned down, so the dialog
        // survives until the flag below is set.
        closeBox(dialog);
        stayed = !dialog.isNull() && dialog.isVisible();
        dialog.setStyleFlags(Dialog::kAllowDialogClose);
        closeBox(dialog);
    });
    EXPECT_TRUE(dialog.doDialog(CD(), Dialog::eModal));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(dialog.isNull());
    // Both requests sent the query, the refused one as well, but the window was destroyed once.
    EXPECT_EQ(dialog.of(eEvtDialogCloseQuery).size(), 2u);
    EXPECT_EQ(dialog.of(eEvtWindowDestroyed).size(), 1u);
}

TEST_F(DialogRun, EscapeClosesAModalDialogButNotWithShift)
{
    Recording<Dialog> dialog;
    bool stayed = false;
    during([&] {
        // Shift goes first because the plain Escape ends the dialog and nothing could be tested
        // after it.
        escape(dialog, eModShift);
        stayed = !dialog.isNull();
        escape(dialog, 0);
    });
    EXPECT_TRUE(dialog.doDialog(CD(), Dialog::eModal));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DialogRun, AModelessDialogReturnsOnceShownAndAsksTheCloseRequest)
{
    // Allocated with new because auto-delete makes the dialog delete itself when its window
    // closes. The test must neither delete it nor touch it after the last closeBox.
    auto* dialog = new Recording<Dialog>;
    dialog->setAutoDelete(true);
    CD data;
    data.setStyle(0x10 | 0x02);
    // A modeless run returns with the dialog still open, so the steps follow the call directly and
    // need no timer.
    ASSERT_TRUE(dialog->doDialog(data, Dialog::eModeless));
    EXPECT_TRUE(dialog->isVisible());
    const auto& record = *system->findWindow(dialog->getOSHandle());
    EXPECT_EQ(record.spec.type, Spec::eDialog);
    EXPECT_FALSE(record.spec.modal);
    EXPECT_EQ(record.spec.decorations, uint32_t(Spec::eTitleBar | Spec::eBorder | Spec::eCloseBox |
                                                Spec::eResizable | Spec::eZoomBox));
    // Escape does not close a modeless dialog; its close box does.
    escape(*dialog, 0);
    EXPECT_FALSE(dialog->isNull());
    closeBox(*dialog); // the auto-delete dialog goes with its window
}

TEST_F(DialogRun, DialogResourcesDoNotExist)
{
    Dialog dialog;
    CD data;
    // Asking for a dialog resource makes doDialog fail before any window is left behind.
    data.m_uFlags |= CD::eDialogResource;
    EXPECT_FALSE(dialog.doDialog(data, Dialog::eModal));
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DialogRun, ClassicDialogFramesByStyle)
{
    struct Case {
        uint32_t style;
        uint32_t decorations;
    };
    // Bit 0x02 adds resizing and 0x10 the close box. 0x08 alone removes the title bar, but
    // together with 0x10 and 0x02 the title bar is kept.
    const Case cases[] = {
        {0x00, Spec::eTitleBar | Spec::eBorder},
        {0x02, Spec::eTitleBar | Spec::eBorder | Spec::eResizable},
        {0x08, Spec::eBorder},
        {0x80, Spec::eBorder},
        {0x10 | 0x08 | 0x02, Spec::eTitleBar | Spec::eBorder | Spec::eCloseBox | Spec::eResizable},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        CD data;
        data.setStyle(c.style);
        // Each expected value contains the border, so a 0 left here by a step that did not run
        // fails the comparison.
        uint32_t decorations = 0;
        during([&] {
            // Copied while the dialog is open, since its window is gone once doDialog returns.
            decorations = system->findWindow(dialog.getOSHandle())->spec.decorations;
            dialog.endDialog();
        });
        EXPECT_TRUE(dialog.doDialog(data, Dialog::eModal));
        EXPECT_EQ(decorations, c.decorations) << "style " << c.style;
    }
}

}  // namespace StandaloneWindow_test
