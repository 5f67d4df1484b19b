// The window layer on a real X display: input driven through XTest, pixels
// and window manager properties read back by a second connection.
#include "X11Layer.h"
#include "support/WindowManagerMessage.h"

#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/PopupWindow_UIA.h"
#include "uia/src/X11/CursorCacheX11_UIA.h"
#include "uia/src/X11/KeyboardLayoutX11_UIA.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace WindowSystemX11_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;

namespace {

// A window that fills what it paints with its colour.
struct PaintingWindow : Recording<StandaloneWindow> {
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event == eEvtPaint) {
            Picture* surface = static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext()->getSurface();
            surface->fillArea(0, 0, surface->getWidth(), surface->getHeight(), colour);
            ++paints;
        }
        return Recording<StandaloneWindow>::onEvent(event, data);
    }
    // The top byte is alpha. Pixels read back from the window are compared without it, so this
    // colour is expected as 0x2060A0.
    uint32_t colour = 0xFF2060A0;
    int paints = 0;
};

// Each test starts with a window that is already painted and activated, and with the events of
// that start cleared, so what it finds recorded comes from its own input.
struct OnX11 : X11Layer<> {
    void SetUp() override
    {
        X11Layer::SetUp();
        // A skip or fatal failure leaves only the base's SetUp, so it has to be asked for here
        // before the window is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        WindowBase::CreateData data;
        // The flags say which fields count. With the client flags the rectangle is the content
        // area: 520 - 120 by 390 - 90 gives 400 by 300 pixels.
        data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                         WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition |
                         WindowBase::CreateData::eTitleGiven;
        data.m_rect = Rect(120, 90, 520, 390);
        // 0xA5 is the bullet in Mac Roman; the title test expects it back as the UTF-8 bytes E2 80
        // A2.
        data.setTitle("Korvane \xA5 Test");
        ASSERT_TRUE(window.create(data));
        window.show(true);
        window.activate();
        ASSERT_TRUE(waitUntil([this] { return window.paints > 0 && !window.of(eEvtWindowActivated).empty(); }));
        window.seen_.clear();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, hence the null check. The window
        // member is destroyed before the base class's parts, so the application must let go of it
        // first.
        if (app)
            app->setMainWindow(nullptr);
    }

    PaintingWindow window;
};

} // namespace

TEST_F(OnX11, TheWindowShowsItsPaintedSurfaceWhereItWasAsked)
{
    EXPECT_EQ(screenOf(xid(window)), Point(120, 90));
    EXPECT_EQ(pixelAt(xid(window), 5, 5), 0x2060A0u);
    EXPECT_EQ(pixelAt(xid(window), 399, 299), 0x2060A0u);

    // The handler fills the whole surface with the new colour, so only the copy to the window can
    // keep the old colour at (40, 40).
    window.colour = 0xFFC03010;
    window.invalidateRect(Rect(10, 10, 30, 20));
    ASSERT_TRUE(waitUntil([this] { return window.paints > 1; }));
    EXPECT_EQ(pixelAt(xid(window), 12, 12), 0xC03010u);
    EXPECT_EQ(pixelAt(xid(window), 40, 40), 0x2060A0u); // outside the invalid area: not copied
}

TEST_F(OnX11, KeysArriveWithTheLayersCodesAndModifiers)
{
    // With the key-down taken by the window no character event follows, and the modifier keys send
    // no key-down of their own: apart from key-ups, exactly one event is expected.
    window.handled = {eEvtKeyDown};
    key(XK_Shift_L, true);
    key(XK_Control_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Control_L, false);
    key(XK_Shift_L, false);
    ASSERT_TRUE(waitUntil([this] { return !window.of(eEvtKeyUp).empty(); }));
    ASSERT_EQ(window.numbers({eEvtKeyUp}), std::vector<uint32_t>{eEvtKeyDown});
    const SeenEvent down = window.of(eEvtKeyDown)[0];
    // The letter's code is that of the capital, 'A' = 65, with the Shift and Control bits above
    // it; positionKey has the code without them.
    EXPECT_EQ(down.key, 65u | 0x30000000u);
    EXPECT_EQ(down.positionKey, 65u);
    EXPECT_TRUE(down.firstPress);
}

// The modifier keys asked while nothing happens come from the server (one
// round trip answers the questions of a moment) and follow a key the user
// presses and lets go.
TEST_F(OnX11, TheModifierKeysFollowTheKeyboard)
{
    WindowSystem* system = WindowSystem::get();
    // An answer may be reused for a moment and so be out of date, which is why each step polls.
    // This first wait makes sure that Shift is up before the press.
    ASSERT_TRUE(waitUntil([system] { return (system->getModifierKeys() & eModShift) == 0; }));
    EXPECT_EQ(system->getModifierKeys() & eModShift, 0u);
    key(XK_Shift_L, true);
    EXPECT_TRUE(waitUntil([system] { return (system->getModifierKeys() & eModShift) != 0; }));
    key(XK_Shift_L, false);
    EXPECT_TRUE(waitUntil([system] { return (system->getModifierKeys() & eModShift) == 0; }));
}

TEST_F(OnX11, TypedTextArrivesAsMacRomanCharacters)
{
    key(XK_Shift_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, false);
    key(XK_Escape, true);
    key(XK_Escape, false);
    ASSERT_TRUE(waitUntil([this] { return window.of(eEvtChar).size() == 2; }));
    EXPECT_EQ(window.of(eEvtChar)[0].character, 'A');
    EXPECT_EQ(window.of(eEvtChar)[1].character, '\x1B');
    // Index 1 is Escape, because Shift sends no key-down and the letter is index 0. Its key code
    // is 1 although its character is 0x1B.
    EXPECT_EQ(window.of(eEvtKeyDown)[1].key, 1u);
}

TEST_F(OnX11, ButtonsWheelAndMultipleClicks)
{
    moveTo(xid(window), 30, 40);
    click(1);
    click(1); // quickly again: a double click
    click(3);
    click(2);
    click(4); // wheel up
    key(XK_Super_L, true);
    click(1);
    key(XK_Super_L, false);
    // Five clicks give a press and a release each, so ten button events; the wheel step arrives as
    // a wheel event instead.
    ASSERT_TRUE(waitUntil([this] { return window.of(eEvtMouseButton).size() == 10; }));
    std::vector<std::pair<uint32_t, uint32_t>> presses;
    for (const SeenEvent& s : window.of(eEvtMouseButton))
        if (s.action != 2)
            presses.emplace_back(s.button, s.action);
    // Action 1 is a press and 3 the second press of a double click. X button 3 becomes 2 and X
    // button 2 becomes 4; the last entry is button 1 with Super held, reported as button 2.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 1}, {1, 3}, {2, 1}, {4, 1}, {2, 1}};
    EXPECT_EQ(presses, expected);
    ASSERT_EQ(window.of(eEvtMouseWheel).size(), 1u);
    EXPECT_EQ(window.of(eEvtMouseButton)[0].x, 30);
    EXPECT_EQ(window.of(eEvtMouseButton)[0].y, 40);
}

TEST_F(OnX11, TheWindowManagerIsToldTitleFrameAndType)
{
    EXPECT_EQ(stringProperty(xid(window), "_NET_WM_NAME"), "Korvane \xE2\x80\xA2 Test");
    const std::vector<long> motif = longsProperty(xid(window), "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[1], 2 | 4 | 8 | 16 | 32); // resize, move, minimise, maximise, close

    StandaloneWindow fixed;
    WindowBase::CreateData data;
    data.setStyle(0x01 | 0x20 | 0x100);
    ASSERT_TRUE(fixed.create(data));
    fixed.show(true);
    XSync(driver, False);
    const std::vector<long> fixedMotif = longsProperty(xid(fixed), "_MOTIF_WM_HINTS");
    ASSERT_EQ(fixedMotif.size(), 5u);
    EXPECT_EQ(fixedMotif[1], 4 | 8); // move and minimise only
    const Atom above = XInternAtom(driver, "_NET_WM_STATE_ABOVE", False);
    EXPECT_EQ(longsProperty(xid(fixed), "_NET_WM_STATE"), std::vector<long>{long(above)});
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(driver, xid(fixed), &hints, &supplied));
    EXPECT_EQ(hints.min_width, hints.max_width); // not resizable
    // Static gravity makes the requested position that of the content, whatever frame a window
    // manager puts around it.
    EXPECT_EQ(hints.win_gravity, StaticGravity);

    PopupWindow popup;
    ASSERT_TRUE(popup.create(WindowBase::CreateData()));
    ::Window owner = None;
    XSync(driver, False);
    ASSERT_TRUE(XGetTransientForHint(driver, xid(popup), &owner));
    EXPECT_EQ(owner, xid(fixed)); // the application's main window now
    const Atom utility = XInternAtom(driver, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    EXPECT_EQ(longsProperty(xid(popup), "_NET_WM_WINDOW_TYPE"), std::vector<long>{long(utility)});
}

TEST_F(OnX11, WithoutAWindowManagerTheFrameIsTheClientArea)
{
    StandaloneWindow plain;
    ASSERT_TRUE(plain.create(WindowBase::CreateData()));
    plain.show(true);
    XSync(driver, False);
    EXPECT_EQ(screenOf(xid(plain)), Point(100, 100));
    Rect frame;
    plain.getRect(frame, false);
    EXPECT_EQ(frame, Rect(100, 100, 400, 300));
    // A place far off to the left is brought back to x = 0, while y = 50 is kept.
    plain.setPosition(Point(-2000, 50), false);
    XSync(driver, False);
    EXPECT_EQ(plain.getPosition(false), Point(0, 50));
}

TEST_F(OnX11, TheWindowManagersCloseMessageAsksTheCloseRequest)
{
    // A main window's close request is decided by the application's quit query; without that role
    // the window's own answer lets it be destroyed.
    app->setMainWindow(nullptr);
    test_support::sendWindowManagerMessage(driver, xid(window), "WM_DELETE_WINDOW");
    ASSERT_TRUE(waitUntil([this] { return window.isNull(); }));
    // numbers() leaves out the events it is given. Paints are left out because their count and
    // moment are not fixed.
    EXPECT_EQ(window.numbers({eEvtPaint}), (std::vector<uint32_t>{eEvtCloseQuery, eEvtWindowDestroyed}));
}

TEST_F(OnX11, CaptureIsAPointerGrabThatIsReleased)
{
    window.setMouseCapture();
    EXPECT_TRUE(WindowBase::isMouseCaptured());
    // Presses outside the window reach it while it holds the pointer.
    XTestFakeMotionEvent(driver, -1, 700, 600, CurrentTime);
    // The pointer is at (700, 600), beyond the window's right edge at 520 and its bottom edge at
    // 390, so the window learns of the click only through the grab.
    click(1);
    ASSERT_TRUE(waitUntil([this] { return !window.of(eEvtMouseButton).empty(); }));
    EXPECT_EQ(window.of(eEvtMouseButton).size(), 1u); // the release; the press lies outside the content
    EXPECT_TRUE(window.releaseMouseCapture());
    EXPECT_FALSE(WindowBase::isMouseCaptured());
}

TEST_F(OnX11, ThemedCursorsAreFontCursorsOfTheSameMeaning)
{
    // Handles of themed cursors are small numbers, not pointers. 22 still has a font shape; 23 has
    // none and gives -1.
    EXPECT_EQ(DETAIL::CursorCacheX11::getFontShape(reinterpret_cast<void*>(4)), XC_xterm);
    EXPECT_EQ(DETAIL::CursorCacheX11::getFontShape(reinterpret_cast<void*>(10)), XC_hand2);
    EXPECT_EQ(DETAIL::CursorCacheX11::getFontShape(reinterpret_cast<void*>(22)), XC_pirate);
    EXPECT_EQ(DETAIL::CursorCacheX11::getFontShape(reinterpret_cast<void*>(23)), -1); // a record
    window.setCursor(CursorManager::s_hStdCursors[CursorManager::eMove]);
    window.setCursor(CursorManager::s_hStdCursors[CursorManager::eWatch]);
    ASSERT_TRUE(dispatched(xid(window)));
    EXPECT_FALSE(window.isNull());
}

TEST_F(OnX11, TheKeyboardLayoutComesFromTheServer)
{
    DETAIL::KeyboardLayoutX11 layout(driver);
    // A first argument of 1 acts as Shift. The second picks the key by the layer's own number, not
    // by X keycode, as those start at 8: 0 is the A key. The '!' for 18 assumes a US-like layout.
    EXPECT_EQ(layout.getCharacter(0, 0), 'a');
    EXPECT_EQ(layout.getCharacter(1, 0), 'A');
    EXPECT_EQ(layout.getCharacter(1, 18), '!');
    EXPECT_EQ(layout.getCharacter(0, 36), '\r');
}

}  // namespace WindowSystemX11_test
