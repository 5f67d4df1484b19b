// The window layer started on a real X display (a virtual server the test
// process starts), with an application, a main loop on the real clock, and
// a second connection that drives the server the way a user and a host do:
// XTest input, windows of its own, reading back pixels and properties.
// Tests skip (with the reason) only when the server cannot start.
#pragma once

#include "HeadlessLayer.h"
#include "XvfbServer.h"
#include "support/WaitUntil.h"
#include "support/WindowManagerMessage.h"

#include "uia/src/X11/WindowSystemX11_UIA.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <poll.h>

namespace uia_test {

template <class App = Application>
struct X11Layer : ::testing::Test {
    X11Layer()
    {
        if (!XvfbServer::shared().isRunning())
            return;
        // No desktop's file chooser portal answers for the layer's own.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        MainLoopPosix::setMain(&loop);
        module.create();
        app = new App;
        module.attachApplication(app);
        const std::string& name = XvfbServer::shared().getDisplayName();
        WindowSystem::request(WindowSystem::eX11, name.c_str());
        started = QZ::UIA::Lib::init(0x2040000, 69);
        driver = XOpenDisplay(name.c_str());
    }
    ~X11Layer() override
    {
        if (!XvfbServer::shared().isRunning())
            return;
        if (driver)
            XCloseDisplay(driver);
        if (started)
            QZ::UIA::Lib::deInit();
        WindowSystem::request(WindowSystem::eAutomatic);
        module.destroyApplication();
        module.destroy();
        MainLoopPosix::setMain(nullptr);
    }
    void SetUp() override
    {
        if (!XvfbServer::shared().isRunning())
            GTEST_SKIP() << XvfbServer::shared().getFailure();
        ASSERT_TRUE(started) << "display " << XvfbServer::shared().getDisplayName();
        ASSERT_NE(driver, nullptr);
        ASSERT_FALSE(WindowSystem::get()->isHeadless());
    }

    // Runs the main loop (and `service`, for the driver's own events) until
    // done() holds; false when it did not within the time.
    bool waitUntil(const std::function<bool()>& done, int milliseconds = 3000,
                   const std::function<void()>& service = {})
    {
        XSync(driver, False);
        // Between two polls the loop runs once, woken by the server or a
        // tick of its own at the latest.
        return test_support::waitUntil(std::chrono::milliseconds(milliseconds), done, [&] {
            const MainLoopPosix::Id tick = loop.addTimer(2000000, 0, [] {});
            loop.runOnce(true);
            loop.removeTimer(tick);
            if (service)
                service();
        });
    }
    // Runs the loop until it has dispatched every event the server sent the
    // application before now (the driver's input included): one of the
    // application's windows answers a window manager's ping, on the root
    // window, once the loop has dispatched every event that came before the
    // ping. False when no answer came.
    bool dispatched(::Window applicationWindow)
    {
        const ::Window root = DefaultRootWindow(driver);
        XWindowAttributes attributes{};
        XGetWindowAttributes(driver, root, &attributes);
        XSelectInput(driver, root, attributes.your_event_mask | SubstructureNotifyMask);
        XEvent message = test_support::windowManagerMessage(driver, applicationWindow, "_NET_WM_PING", ++pings);
        test_support::sendWindowManagerMessage(driver, applicationWindow, message);
        const auto isTheAnswer = [](Display*, XEvent* event, XPointer sent) -> Bool {
            const XClientMessageEvent& ping = reinterpret_cast<XEvent*>(sent)->xclient;
            return event->type == ClientMessage && event->xclient.message_type == ping.message_type &&
                   event->xclient.data.l[0] == ping.data.l[0] && event->xclient.data.l[1] == ping.data.l[1];
        };
        const bool answered = test_support::waitUntil(
            std::chrono::seconds(10),
            [&] {
                XEvent answer;
                XPending(driver);
                return XCheckIfEvent(driver, &answer, isTheAnswer, reinterpret_cast<XPointer>(&message)) == True;
            },
            [&] {
                loop.runOnce(false);
                pollfd connection{ConnectionNumber(driver), POLLIN, 0};
                ::poll(&connection, 1, 1);
            });
        XSelectInput(driver, root, attributes.your_event_mask);
        return answered;
    }

    static ::Window xid(WindowBase& window) { return ::Window(uintptr_t(window.getOSHandle())); }
    // The window's top-left client pixel on the screen.
    QZ::GP::Point screenOf(::Window window)
    {
        int x = 0;
        int y = 0;
        ::Window child = None;
        XTranslateCoordinates(driver, window, DefaultRootWindow(driver), 0, 0, &x, &y, &child);
        return QZ::GP::Point(x, y);
    }
    void moveTo(::Window window, int x, int y)
    {
        const QZ::GP::Point origin = screenOf(window);
        XTestFakeMotionEvent(driver, -1, origin.x + x, origin.y + y, CurrentTime);
        XSync(driver, False);
    }
    void button(unsigned int number, bool press)
    {
        XTestFakeButtonEvent(driver, number, press ? True : False, CurrentTime);
        XSync(driver, False);
    }
    void click(unsigned int number)
    {
        button(number, true);
        button(number, false);
    }
    void key(KeySym symbol, bool press)
    {
        XTestFakeKeyEvent(driver, XKeysymToKeycode(driver, symbol), press ? True : False, CurrentTime);
        XSync(driver, False);
    }
    // The colour (0x00RRGGBB) of a pixel of a window as the server shows it
    // once it has taken everything the layer sent.
    uint32_t pixelAt(::Window window, int x, int y)
    {
        XSync(static_cast<DETAIL::WindowSystemX11*>(WindowSystem::get())->getDisplay(), False);
        XImage* image = XGetImage(driver, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    std::string stringProperty(::Window window, const char* name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(driver, window, XInternAtom(driver, name, False), 0, 1024, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            if (format == 8)
                value.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return value;
    }
    std::vector<long> longsProperty(::Window window, const char* name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(driver, window, XInternAtom(driver, name, False), 0, 64, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (format == 32)
                values.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
            XFree(data);
        }
        return values;
    }

    MainLoopPosix loop;
    TestModule module;
    App* app = nullptr;
    bool started = false;
    Display* driver = nullptr;
    long pings = 0; // the last ping's time stamp (dispatched)
};

} // namespace uia_test
