// tools/uia-demo on a virtual display, driven through XTest by another
// connection: its windows follow the mouse and the keys, its log shows the
// layer's events, and closing it leaves a screenshot in the build folder.
#include "XvfbServer.h"
#include "support/DemoProcess.h"
#include "support/WaitUntil.h"
#include "support/WindowManagerMessage.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UiaDemo_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvane_test::DemoProcess;

fs::path buildFolder()
{
    // Follows the running test program's own link, so the result does not depend on the working
    // directory.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Plays the user on a connection separate from the demo's. Input goes through XTest, so the server
// delivers it to whichever window is under the pointer or has the focus. The constructor lets a
// failed connection through as null, so x must be checked before a method is called.
struct DemoDriver {
    explicit DemoDriver(const std::string& display) : x(XOpenDisplay(display.c_str())) {}
    ~DemoDriver()
    {
        if (x)
            XCloseDisplay(x);
    }
    void moveTo(Window window, int px, int py)
    {
        int sx = 0;
        int sy = 0;
        Window child = None;
        // XTest moves the pointer in root coordinates, so the point inside the window is
        // translated first.
        XTranslateCoordinates(x, window, DefaultRootWindow(x), px, py, &sx, &sy, &child);
        XTestFakeMotionEvent(x, -1, sx, sy, CurrentTime);
        // Sends the buffered request and waits until the server has processed it; otherwise the
        // motion could sit in Xlib's buffer while the test waits for the demo's log.
        XSync(x, False);
    }
    void click()
    {
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
    void type(KeySym symbol)
    {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), True, CurrentTime);
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), False, CurrentTime);
        XSync(x, False);
    }
    uint32_t pixel(Window window, int px, int py)
    {
        XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
        // No masked colour can equal this value, so a failed read counts as a mismatch and
        // pixelBecomes tries again.
        if (!image)
            return 0xFFFFFFFF;
        // Keeps the 24 colour bits, because a deeper window may carry something else in the top
        // byte.
        const uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
    // The demo paints on its own time: waits until the pixel has the colour.
    bool pixelBecomes(Window window, int px, int py, uint32_t colour)
    {
        return test_support::waitUntil(3s, [&] { return pixel(window, px, py) == colour; },
                                       test_support::pauseBetweenPolls(10ms));
    }
    void close(Window window)
    {
        // A polite request, not a forced destroy: the demo closes the window itself and still gets
        // to save its screenshot.
        test_support::sendWindowManagerMessage(x, window, "WM_DELETE_WINDOW");
    }

    Display* x;
};

} // namespace

TEST(UiaDemo, DrivenThroughXTestItFollowsMouseAndKeysAndLeavesAScreenshot)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    // A machine without a working virtual display skips the test and does not fail it.
    if (!server.isRunning())
        GTEST_SKIP() << server.getFailure();
    const fs::path program = buildFolder() / "tools" / "uia-demo" / "uia-demo";
    ASSERT_TRUE(fs::exists(program)) << program;
    const fs::path screenshot = buildFolder() / "uia-demo.png";
    // A picture from an earlier run would otherwise pass the check at the end.
    fs::remove(screenshot);

    DemoProcess demo(program.string(), server.getDisplayName(), screenshot.string());
    std::string ready;
    // The window ids are known only from this line, so it must arrive before anything can be
    // driven.
    ASSERT_TRUE(demo.waitForLine("ready", &ready));
    unsigned long standalone = 0;
    unsigned long editor = 0;
    unsigned long host = 0;
    ASSERT_EQ(std::sscanf(ready.c_str(), "ready standalone=%lx editor=%lx host=%lx", &standalone, &editor, &host), 3);
    DemoDriver driver(server.getDisplayName());
    ASSERT_NE(driver.x, nullptr);

    driver.moveTo(standalone, 60, 50);
    EXPECT_TRUE(demo.waitForLine("standalone 1001 60 50"));
    driver.click();
    EXPECT_TRUE(demo.waitForLine("standalone 1000 60 50 1 1"));
    EXPECT_TRUE(demo.waitForLine("standalone 1000 60 50 1 2"));
    driver.type(XK_b);
    // The key is reported as 0x42, decimal 66, the code of the capital B, while the character that
    // follows is 98, the small b that was typed.
    EXPECT_TRUE(demo.waitForLine("standalone 1100 00000042 66 1"));
    EXPECT_TRUE(demo.waitForLine("standalone 1102 98"));
    // The square follows the mouse in the key's colour; the click changed the
    // background.
    EXPECT_TRUE(driver.pixelBecomes(standalone, 60, 50, 0xE04040));
    // A point well away from the mouse, so that the background is read and not the square.
    EXPECT_TRUE(driver.pixelBecomes(standalone, 5, 200, 0x38402A));

    driver.moveTo(editor, 200, 120);
    EXPECT_TRUE(demo.waitForLine("editor 1001 200 120"));
    driver.click();
    EXPECT_TRUE(demo.waitForLine("editor 1000 200 120 1 1"));
    EXPECT_TRUE(driver.pixelBecomes(editor, 200, 120, 0x4060E0));

    driver.close(standalone);
    // Waiting for the exit also ensures that the demo is no longer writing the picture when it is
    // opened.
    EXPECT_EQ(demo.waitForExit(), 0);
    std::ifstream picture(screenshot, std::ios::binary);
    // Zeroed so that a missing file leaves no text to match. In a PNG the letters follow one
    // leading byte, hence the offset of 1.
    char signature[8] = {};
    picture.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << "no screenshot at " << screenshot;
    if (HasFailure())
        for (const std::string& line : demo.getLog())
            std::fprintf(stderr, "demo: %s\n", line.c_str());
}

}  // namespace UiaDemo_test
