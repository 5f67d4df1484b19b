// tools/xgl-demo on a virtual display, driven through XTest: the knob and
// the fader follow drags, the switches (also the one inside the sub-form)
// follow clicks, the meter follows both selectors, the text field takes
// typed text and the number field a drag, each change is printed, and
// closing the demo leaves a screenshot in the build folder.
#include "uia/XvfbServer.h"
#include "support/DemoProcess.h"
#include "support/WaitUntil.h"
#include "support/WindowManagerMessage.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace XglDemo_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using XglDemo = korvane_test::DemoProcess;

// The pointer and the screen of the demo's window (or of another window
// whose coordinates and pixels it takes), through a second connection.
struct Pointer {
    Pointer(const std::string& display, Window w, Window demoWindow = None)
        : x(XOpenDisplay(display.c_str())), window(w), demo(demoWindow != None ? demoWindow : w)
    {
        if (x) // the demo answers a ping on the root window
            XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    }
    ~Pointer()
    {
        if (x)
            XCloseDisplay(x);
    }
    void moveTo(int px, int py)
    {
        int sx = 0;
        int sy = 0;
        Window child = None;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), px, py, &sx, &sy, &child);
        XTestFakeMotionEvent(x, -1, sx, sy, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(taken()) << "motion to " << px << ", " << py;
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(x, 1, down, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(taken()) << "button " << (down ? "down" : "up");
    }
    void click(int px, int py)
    {
        moveTo(px, py);
        button(true);
        button(false);
    }
    void drag(int px, int py, int toX, int toY)
    {
        moveTo(px, py);
        button(true);
        moveTo(toX, toY);
        button(false);
    }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), down, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(taken()) << "key " << symbol << (down ? " down" : " up");
    }
    // Presses the keys in order, then lets them go in reverse.
    void chord(const std::vector<KeySym>& symbols)
    {
        for (KeySym symbol : symbols)
            key(symbol, true);
        for (auto it = symbols.rbegin(); it != symbols.rend(); ++it)
            key(*it, false);
    }
    void type(const std::string& letters)
    {
        for (char c : letters)
            chord({KeySym(c)});
    }
    uint32_t pixel(int px, int py)
    {
        XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
    // The demo paints on its own tick: waits until the pixel shows the colour.
    bool pixelBecomes(int px, int py, uint32_t rgb)
    {
        for (const auto end = Clock::now() + 3s; pixel(px, py) != rgb;) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    // Waits until the demo has taken every event the server sent it so far,
    // so that it handles each fake input before the next one changes what
    // the server answers its questions about the mouse buttons and the
    // modifier keys. It answers a window manager's ping once its loop has
    // dispatched every event that came before the ping.
    bool taken()
    {
        const XEvent ping = test_support::windowManagerMessage(x, demo, "_NET_WM_PING", ++pings);
        test_support::sendWindowManagerMessage(x, demo, ping);
        const auto answered = [&] {
            while (XPending(x) > 0) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == ClientMessage && event.xclient.message_type == ping.xclient.message_type &&
                    event.xclient.data.l[0] == ping.xclient.data.l[0] && event.xclient.data.l[1] == ping.xclient.data.l[1])
                    return true;
            }
            return false;
        };
        const auto waitForData = [&] {
            pollfd connection{ConnectionNumber(x), POLLIN, 0};
            ::poll(&connection, 1, 10);
        };
        return test_support::waitUntil(5s, answered, waitForData);
    }
    void close()
    {
        test_support::sendWindowManagerMessage(x, window, "WM_DELETE_WINDOW");
    }

    Display* x;
    Window window;
    Window demo; // the demo's window, which answers the pings
    long pings = 0;
};

// Runs the demo on the shared X server with the pointer on its window; the
// demo's output is printed when a test fails.
class XglDemoRun : public testing::Test {
protected:
    // Skips without an X server; a fatal failure when the demo does not come up.
    void start(const char* screenshotName)
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
        const fs::path program = folder / "tools" / "xgl-demo" / "xgl-demo";
        ASSERT_TRUE(fs::exists(program)) << program;
        screenshot = folder / screenshotName;
        fs::remove(screenshot);
        display = server.getDisplayName();
        demo = std::make_unique<XglDemo>(program, display, screenshot);
        std::string ready;
        ASSERT_TRUE(demo->waitForLine("ready", &ready));
        unsigned long window = 0;
        ASSERT_EQ(std::sscanf(ready.c_str(), "ready window=%lx", &window), 1);
        pointer = std::make_unique<Pointer>(display, Window(window));
        ASSERT_NE(pointer->x, nullptr);
    }
    void TearDown() override
    {
        if (HasFailure() && demo)
            for (const std::string& line : demo->getLog())
                std::fprintf(stderr, "demo: %s\n", line.c_str());
    }

    std::string display;
    fs::path screenshot;
    std::unique_ptr<XglDemo> demo;
    std::unique_ptr<Pointer> pointer;
};

} // namespace

TEST_F(XglDemoRun, DrivenThroughXTestItsControlsFollowDragsAndClicks)
{
    start("xgl-demo.png");
    if (IsSkipped() || HasFatalFailure())
        return;
    XglDemo& demo = *this->demo;
    Pointer& pointer = *this->pointer;

    // The knob (20, 40, 32 x 32, 11 frames) dragged up by its height less
    // one reaches its last frame; the meter's level follows it.
    pointer.drag(36, 60, 36, 29);
    EXPECT_TRUE(demo.waitForLine("value 10 0 0.000"));
    EXPECT_TRUE(demo.waitForLine("value 10 10 1.000"));
    EXPECT_TRUE(pointer.pixelBecomes(36, 56, 0xF03028));
    EXPECT_TRUE(pointer.pixelBecomes(172, 139, 0x30D040));
    EXPECT_TRUE(pointer.pixelBecomes(172, 45, 0x30D040));

    // The fader's handle (12 high on a 100-high track at 80, 40) dragged up
    // by 50 pixels: half the track's travel, snapped to its 100 steps; the
    // meter's peak follows it.
    pointer.drag(88, 134, 88, 84);
    EXPECT_TRUE(demo.waitForLine("value 11 51 0.510"));
    EXPECT_TRUE(pointer.pixelBecomes(88, 88, 0xD0D0D0));
    EXPECT_TRUE(pointer.pixelBecomes(172, 40, 0xFF4040));

    // The toggle turns on; the momentary switch reports on and off; the
    // switch inside the sub-form turns on.
    pointer.click(130, 50);
    EXPECT_TRUE(demo.waitForLine("value 20 1"));
    EXPECT_TRUE(pointer.pixelBecomes(112, 42, 0x20C040));
    pointer.click(114, 80);
    EXPECT_TRUE(demo.waitForLine("value 21 1"));
    EXPECT_TRUE(demo.waitForLine("value 21 0"));
    pointer.click(210, 150);
    EXPECT_TRUE(demo.waitForLine("value 51 1"));
    EXPECT_TRUE(pointer.pixelBecomes(206, 140, 0x20C040));

    // The text field (10, 150, 90 x 20, text 2 pixels in) takes the key
    // focus at a click; shift-Home selects the typed text, whose selection
    // shows above the lower-case letters; Return commits it.
    pointer.click(30, 160);
    pointer.type("lead");
    pointer.chord({XK_Shift_L, XK_Home});
    EXPECT_TRUE(pointer.pixelBecomes(12 + 9, 153, 0x3A6EA5));
    pointer.chord({XK_Return});
    EXPECT_TRUE(demo.waitForLine("text 71 lead"));
    EXPECT_TRUE(pointer.pixelBecomes(12 + 9, 153, 0xE8E8D0));

    // The number field (110, 100, 50 x 20; 0 .. 100, one per pixel) dragged
    // up by 20 pixels.
    pointer.drag(135, 115, 135, 95);
    EXPECT_TRUE(demo.waitForLine("value 70 20"));
    EXPECT_TRUE(pointer.pixelBecomes(111, 101, 0xD0E8E8));

    pointer.close();
    EXPECT_EQ(demo.waitForExit(), 0);
    std::ifstream picture(screenshot, std::ios::binary);
    char signature[8] = {};
    picture.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << "no screenshot at " << screenshot;
}

// The button menu (ID 80 at 10, 90, 64 x 18) opens its menu below it on a click; a
// click on the last entry ("Lead", value 2: the separator takes no number)
// closes the menu, reports the value and makes it the caption.
TEST_F(XglDemoRun, AClickedButtonMenuShowsItsMenuAndTakesTheChosenEntry)
{
    start("xgl-demo-buttonmenu.png");
    if (IsSkipped() || HasFatalFailure())
        return;
    XglDemo& demo = *this->demo;
    Pointer& pointer = *this->pointer;

    auto caption = [&] {
        std::vector<uint32_t> out;
        for (int y = 90; y < 108; ++y)
            for (int x = 10; x < 74; ++x)
                out.push_back(pointer.pixel(x, y));
        return out;
    };
    constexpr uint32_t kFormRGB = 0x303840;
    constexpr uint32_t kMenuRGB = 0xB0B0B0;
    ASSERT_TRUE(pointer.pixelBecomes(12, 100, 0xB0B0B0)); // the button's face
    const std::vector<uint32_t> clean = caption();

    // The menu's body below the button: 4 rows of 12 from y 112.
    EXPECT_EQ(pointer.pixel(12, 130), kFormRGB);
    pointer.click(40, 99);
    EXPECT_TRUE(pointer.pixelBecomes(12, 130, kMenuRGB));
    pointer.click(25, 112 + 3 * 12 + 6);
    EXPECT_TRUE(demo.waitForLine("value 80 2"));
    EXPECT_TRUE(pointer.pixelBecomes(12, 130, kFormRGB));
    for (const auto end = Clock::now() + 3s; caption() == clean && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);
    EXPECT_NE(caption(), clean);

    pointer.close();
    EXPECT_EQ(demo.waitForExit(), 0);
    EXPECT_TRUE(fs::exists(screenshot)) << "no screenshot at " << screenshot;
}

// The "menu" button (110, 126, 48 x 20) runs the platform menu "Clear" 999
// with the sub-menus "Fixed Components" (Gain 1000 checked, Bass 1001
// disabled) and "Amp 1" below itself: the toolkit's popup menu in a window
// of its own, rows of 12 from 4 pixels below its top. A click on "Clear",
// a click on "Gain" in the sub-menu that opens beside the hovered row,
// Escape and a click on the empty screen each end the menu, and the demo
// prints the command the menu service answers. The menu runs no loop of its
// own: the click that opened it has returned ("menu open") while it is up.
TEST_F(XglDemoRun, ThePlatformMenuRunsAsAToolkitPopupMenuInItsOwnWindow)
{
    start("xgl-demo-platformmenu.png");
    if (IsSkipped() || HasFatalFailure())
        return;
    XglDemo& demo = *this->demo;
    Pointer& pointer = *this->pointer;
    // The menu's window lies over the demo's: its pixels are read from the
    // screen, at the demo window's coordinates.
    Pointer screen(display, DefaultRootWindow(pointer.x), pointer.window);
    ASSERT_NE(screen.x, nullptr);
    int originX = 0;
    int originY = 0;
    Window child = None;
    XTranslateCoordinates(pointer.x, pointer.window, DefaultRootWindow(pointer.x), 0, 0, &originX, &originY, &child);
    const auto shownAt = [&](int x, int y, uint32_t rgb) { return screen.pixelBecomes(originX + x, originY + y, rgb); };

    constexpr uint32_t kMenuRGB = 0xB0B0B0;
    constexpr uint32_t kShadowRGB = 0x0F0F0F;
    constexpr int kLeft = 110;
    constexpr int kTop = 146;
    // Each opening click lands 10 pixels right of the last, so that two
    // never make a double click.
    int clickX = 114;
    const auto openMenu = [&] {
        pointer.click(clickX, 136);
        clickX += 10;
        return shownAt(kLeft + 1, kTop + 10, kMenuRGB) && demo.waitForLine("menu open");
    };
    const auto rowY = [](int row) { return kTop + 4 + row * 12 + 6; };

    ASSERT_TRUE(openMenu());
    pointer.click(kLeft + 10, rowY(0));
    EXPECT_TRUE(demo.waitForLine("menu 999"));

    // The root menu's right edge is its shadow column, found in its top
    // margin.
    ASSERT_TRUE(openMenu());
    int edge = kLeft + 10;
    while (edge < kLeft + 400 && screen.pixel(originX + edge, originY + kTop + 2) != kShadowRGB)
        ++edge;
    ASSERT_LT(edge, kLeft + 400);
    pointer.moveTo(kLeft + 10, rowY(1));
    const int subLeft = edge + 2;
    EXPECT_TRUE(shownAt(subLeft + 1, rowY(1) + 4, kMenuRGB));
    pointer.moveTo(subLeft + 10, rowY(1) + 6);
    pointer.button(true);
    pointer.button(false);
    EXPECT_TRUE(demo.waitForLine("menu 1000"));

    ASSERT_TRUE(openMenu());
    const KeyCode escape = XKeysymToKeycode(pointer.x, XK_Escape);
    XTestFakeKeyEvent(pointer.x, escape, True, CurrentTime);
    XTestFakeKeyEvent(pointer.x, escape, False, CurrentTime);
    XSync(pointer.x, False);
    EXPECT_TRUE(demo.waitForLine("menu -1"));

    // Outside the menu's window only the release is seen; the release of
    // the opening click is ignored for the menu's first ticks (of its timer,
    // in the demo's process on the real clock, which the test cannot drive),
    // so the click is repeated until the menu has gone: each step clicks and
    // waits for the demo's answer to a ping sent after the click (the click
    // handled), and the menu's end is printed at the demo's next round at
    // the latest, read by the next poll. A click on the empty screen after
    // the menu's end does nothing.
    ASSERT_TRUE(openMenu());
    EXPECT_TRUE(test_support::waitUntil(5s, [&] { return demo.hasLine("menu -1"); }, [&] {
        screen.click(originX + 360 + 100, originY + 180 + 100);
        EXPECT_TRUE(screen.taken());
    }));

    pointer.close();
    EXPECT_EQ(demo.waitForExit(), 0);
}

}  // namespace XglDemo_test
