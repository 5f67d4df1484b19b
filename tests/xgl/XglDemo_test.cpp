// tools/xgl-demo on a virtual display, driven through XTest: the knob and
// the fader follow drags, the switches (also the one inside the sub-form)
// follow clicks, the meter follows both selectors, the text field takes
// typed text and the number field a drag, each change is printed, and
// closing the demo leaves a screenshot in the build folder.
#include "uia/XvfbServer.h"
#include "support/DemoProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using XglDemo = korvane_test::DemoProcess;

// The pointer and the screen of the demo's window, through a second
// connection.
struct Pointer {
    Pointer(const std::string& display, Window w) : x(XOpenDisplay(display.c_str())), window(w) {}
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
        std::this_thread::sleep_for(10ms);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(x, 1, down, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(10ms);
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
        std::this_thread::sleep_for(10ms);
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
    void close()
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        XSendEvent(x, window, False, NoEventMask, &message);
        XSync(x, False);
    }

    Display* x;
    Window window;
};

} // namespace

TEST(XglDemo, DrivenThroughXTestItsControlsFollowDragsAndClicks)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    if (!server.isRunning())
        GTEST_SKIP() << server.getFailure();
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path program = folder / "tools" / "xgl-demo" / "xgl-demo";
    ASSERT_TRUE(fs::exists(program)) << program;
    const fs::path screenshot = folder / "xgl-demo.png";
    fs::remove(screenshot);

    XglDemo demo(program, server.getDisplayName(), screenshot);
    std::string ready;
    ASSERT_TRUE(demo.waitForLine("ready", &ready));
    unsigned long window = 0;
    ASSERT_EQ(std::sscanf(ready.c_str(), "ready window=%lx", &window), 1);
    Pointer pointer(server.getDisplayName(), Window(window));
    ASSERT_NE(pointer.x, nullptr);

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
    if (HasFailure())
        for (const std::string& line : demo.getLog())
            std::fprintf(stderr, "demo: %s\n", line.c_str());
}
