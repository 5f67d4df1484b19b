// uia-demo: the window layer's windows at work. A stand-alone window and an
// editor inside a host window (a plain window of a second connection, as a
// host's plug-in window is) each paint a striped pattern with a square that
// follows the mouse, a background that changes with each click and a square
// colour that changes with each key; every event a window gets is printed,
// one line each:
//   <window> 1000 x y button action     mouse button
//   <window> 1001 x y                   mouse move
//   <window> 1002 x y delta             wheel
//   <window> 1100 key position first    key down
//   <window> 1102 character             typed character (Mac Roman code)
//   <window> <event>                    anything else
// The first line is "ready standalone=<id> editor=<id> host=<id>" with the
// native window IDs.
//
//   uia-demo [--headless] [--screenshot FILE.png [--until-closed]]
//
// On a display the demo runs until its stand-alone window is closed; without
// one (or with --headless) it plays a short scripted session on the
// headless window system and ends. With --screenshot both windows' contents
// are written into a PNG and the demo ends: on a display once both windows
// have been drawn, headless after the session; with --until-closed when the
// window is closed. Exit status: 0, 1 when the windows cannot be made or the
// picture not written, 2 for bad arguments.
#include "gp/src/Common/Rect_GP.h"
#include "tools/common/DemoArguments.h"
#include "tools/common/PicturePng.h"
#include "tools/common/QuitOnceDrawn.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/DialogDrawing_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/RTASWindow_UIA.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

namespace {

using namespace QZ::UIA;
using QZ::GP::Point;
using QZ::GP::Rect;

constexpr uint32_t kBackgrounds[2] = {0xFF202830, 0xFF38402A};
constexpr uint32_t kStripe = 0xFF2C3640;
constexpr uint32_t kSquareColours[] = {0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFE0C040, 0xFFC040C0, 0xFF40C0C0};
constexpr int32_t kSquare = 12;
constexpr int32_t kStripeEvery = 20;

const Rect kStandaloneRect(40, 60, 400, 300); // 360 x 240
const Rect kHostRect(460, 60, 880, 360);       // 420 x 300

void logLine(const char* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(const char* window, const char* format, ...)
{
    std::printf("%s ", window);
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    std::fflush(stdout);
}

// A window that paints the pattern and logs its events.
template <class TWindow>
class DemoCanvas : public TWindow {
public:
    explicit DemoCanvas(const char* name) : m_name(name) {}

    bool onEvent(uint32_t event, EventData* data) override
    {
        switch (event) {
        case eEvtPaint:
            paint(*static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext());
            m_bPainted = true;
            return true;
        case eEvtMouseButton: {
            const auto* mouse = static_cast<MouseButtonEventData*>(data);
            logLine(m_name, "1000 %d %d %u %u", mouse->x, mouse->y, mouse->button, mouse->action);
            if (mouse->action != 2)
                m_nBackground ^= 1;
            follow(mouse->x, mouse->y);
            return true;
        }
        case eEvtMouseMove: {
            const auto* mouse = static_cast<MouseMoveEventData*>(data);
            logLine(m_name, "1001 %d %d", mouse->x, mouse->y);
            follow(mouse->x, mouse->y);
            return true;
        }
        case eEvtMouseWheel: {
            const auto* wheel = static_cast<MouseWheelEventData*>(data);
            logLine(m_name, "1002 %d %d %d", wheel->x, wheel->y, wheel->delta);
            return true;
        }
        case eEvtKeyDown: {
            const auto* key = static_cast<KeyDownEventData*>(data);
            logLine(m_name, "1100 %08x %u %d", key->key, key->positionKey, key->firstPress ? 1 : 0);
            m_nColour = (key->key & 0xFFFF) % std::size(kSquareColours);
            this->invalidate();
            return false; // the typed character follows
        }
        case eEvtChar:
            m_lastCharacter = static_cast<CharEventData*>(data)->character;
            logLine(m_name, "1102 %u", unsigned(uint8_t(m_lastCharacter)));
            this->invalidate();
            return true;
        default:
            logLine(m_name, "%u", event);
            return TWindow::onEvent(event, data);
        }
    }

    // Copies what the window shows into the sheet at x.
    void copyInto(Picture& sheet, int32_t x)
    {
        DeviceContext* dc = this->getDC();
        if (Picture* surface = dc ? dc->getSurface() : nullptr)
            sheet.copyArea(x, 0, surface->getWidth(), surface->getHeight(), *surface, 0, 0);
        this->releaseDC(dc);
    }
    bool hasPainted() const { return m_bPainted; }
    Point getSurfaceSize()
    {
        DeviceContext* dc = this->getDC();
        Picture* surface = dc ? dc->getSurface() : nullptr;
        const Point size = surface ? Point(surface->getWidth(), surface->getHeight()) : Point();
        this->releaseDC(dc);
        return size;
    }

private:
    void follow(int32_t x, int32_t y)
    {
        m_square = Point(x, y);
        this->invalidate();
    }

    void paint(DeviceContext& dc)
    {
        Picture* surface = dc.getSurface();
        if (!surface)
            return;
        const int32_t width = surface->getWidth();
        const int32_t height = surface->getHeight();
        surface->clear(kBackgrounds[m_nBackground]);
        for (int32_t x = kStripeEvery / 2; x < width; x += kStripeEvery)
            surface->fillArea(x, 0, kStripeEvery / 2, height, kStripe);
        // The square is centred on the last mouse position.
        surface->fillArea(m_square.x - kSquare / 2, m_square.y - kSquare / 2, kSquare, kSquare,
                          kSquareColours[m_nColour]);
        std::string label = std::string("uia-demo: ") + m_name;
        if (m_lastCharacter)
            label += std::string("   key ") + m_lastCharacter;
        DETAIL::DialogDrawing::drawText(*surface, 6, 4, label, 0x00E8E8E8, Rect(0, 0, width, height));
    }

    const char* m_name;
    Point m_square{-100, -100};
    size_t m_nColour = 2;
    int m_nBackground = 0;
    char m_lastCharacter = 0;
    bool m_bPainted = false;
};

// Runs a hook when it is asked whether it may quit (the window's close box,
// Ctrl-C), while the windows still show.
class DemoApplication : public Application {
public:
    std::function<void()> onQuitQuery;

    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event == eEvtQuitQuery && onQuitQuery)
            onQuitQuery();
        return Application::onEvent(event, data);
    }
};

class DemoModule : public AppModule {
public:
    bool init() override
    {
        return Lib::init(Lib::kCompiledVersion, Lib::kCompiledFlavour) && attachApplication(new DemoApplication);
    }
    void deInit(bool) override
    {
        destroyApplication();
        Lib::deInit();
    }
};

// The stand-in for a host's plug-in window: a window of another connection
// on a display, a foreign window of the headless window system otherwise.
class HostWindow {
public:
    HostWindow()
    {
        if (DETAIL::WindowSystemHeadless* headless = DETAIL::WindowSystemHeadless::getHeadless()) {
            m_pHandle = headless->createForeignWindow(kHostRect);
            return;
        }
        m_pDisplay = XOpenDisplay(nullptr);
        if (!m_pDisplay)
            return;
        const ::Window window = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), kHostRect.x1,
                                                    kHostRect.y1, unsigned(kHostRect.getWidth()),
                                                    unsigned(kHostRect.getHeight()), 0, 0, 0x606060);
        XStoreName(m_pDisplay, window, "uia-demo host");
        XMapWindow(m_pDisplay, window);
        XSync(m_pDisplay, False);
        m_pHandle = reinterpret_cast<void*>(uintptr_t(window));
    }
    ~HostWindow()
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void* getHandle() const { return m_pHandle; }

private:
    Display* m_pDisplay = nullptr;
    void* m_pHandle = nullptr;
};

using korvane_tools::parseArguments;
using korvane_tools::tDemoArguments;

// The headless session: the mouse over the stand-alone window, a click, a
// key, then a click in the editor, one step every 50 ms; then `atEnd` runs
// and the application quits.
void playScript(DETAIL::WindowSystemHeadless& system, WindowBase& standalone, WindowBase& editor, Application& app,
                const std::function<void()>& atEnd)
{
    struct tStep {
        WindowBase* window;
        DETAIL::NativeEvent::eKind kind;
        Point at;
        uint32_t macKey;
        uint8_t character;
    };
    const tStep steps[] = {
        {&standalone, DETAIL::NativeEvent::eMouseMoved, {60, 50}, 0, 0},
        {&standalone, DETAIL::NativeEvent::eMouseDown, {60, 50}, 0, 0},
        {&standalone, DETAIL::NativeEvent::eMouseUp, {60, 50}, 0, 0},
        {&standalone, DETAIL::NativeEvent::eKeyDown, {}, 11, 'b'},
        {&editor, DETAIL::NativeEvent::eMouseMoved, {200, 120}, 0, 0},
        {&editor, DETAIL::NativeEvent::eMouseDown, {200, 120}, 0, 0},
        {&editor, DETAIL::NativeEvent::eMouseUp, {200, 120}, 0, 0},
    };
    uint64_t delay = 0;
    for (const tStep& step : steps) {
        delay += 50000000;
        DETAIL::MainLoopPosix::getMain().addTimer(delay, 0, [&system, step] {
            DETAIL::NativeEvent event(step.kind);
            void* handle = step.window->getOSHandle();
            const Rect client = system.findWindow(handle)->clientRect;
            event.position = step.at;
            event.screenPosition = Point(client.x1 + step.at.x, client.y1 + step.at.y);
            event.macKey = step.macKey ? step.macKey : DETAIL::NativeEvent::kNoMacKey;
            event.character = step.character;
            system.inject(handle, event);
        });
    }
    DETAIL::MainLoopPosix::getMain().addTimer(delay + 100000000, 0, [&app, atEnd] {
        if (atEnd)
            atEnd();
        app.quit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    tDemoArguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: uia-demo [--headless] [--screenshot FILE.png [--until-closed]]\n");
        return 2;
    }
    DETAIL::WindowSystem::request(arguments.headless ? DETAIL::WindowSystem::eHeadless
                                                     : DETAIL::WindowSystem::eAutomatic);
    DemoModule module;
    if (!module.create())
        return 1;
    auto& app = static_cast<DemoApplication&>(*module.getApplication());
    int status = 0;
    {
        HostWindow host;
        AttachedWindow attached;
        DemoCanvas<StandaloneWindow> standalone("standalone");
        DemoCanvas<RTASWindow> editor("editor");
        WindowBase::CreateData data;
        data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                         WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition;
        data.m_rect = kStandaloneRect;
        data.setTitle("uia-demo");
        WindowBase::CreateData editorData;
        editorData.setParent(&attached);
        if (!standalone.create(data) || !attached.attach(host.getHandle()) || !editor.create(editorData)) {
            std::fprintf(stderr, "uia-demo: the windows cannot be made\n");
            status = 1;
        } else {
            bool written = arguments.screenshot.empty();
            const auto screenshot = [&] {
                const Point left = standalone.getSurfaceSize();
                const Point right = editor.getSurfaceSize();
                Picture sheet;
                sheet.setSize(left.x + 10 + right.x, std::max(left.y, right.y), true);
                sheet.clear(0xFF101010);
                standalone.copyInto(sheet, 0);
                editor.copyInto(sheet, left.x + 10);
                written = korvane_tools::writePicturePng(sheet, arguments.screenshot);
            };
            if (!arguments.screenshot.empty())
                app.onQuitQuery = screenshot;
            standalone.show(true);
            standalone.activate();
            std::printf("ready standalone=%#lx editor=%#lx host=%#lx\n", uintptr_t(standalone.getOSHandle()),
                        uintptr_t(editor.getOSHandle()), uintptr_t(host.getHandle()));
            std::fflush(stdout);
            DETAIL::MainLoopPosix::Id drawn = 0;
            if (DETAIL::WindowSystemHeadless* headless = DETAIL::WindowSystemHeadless::getHeadless()) {
                app.onQuitQuery = nullptr;
                playScript(*headless, standalone, editor, app,
                           arguments.screenshot.empty() ? std::function<void()>() : screenshot);
            } else if (!arguments.screenshot.empty() && !arguments.untilClosed) {
                app.onQuitQuery = nullptr;
                drawn = korvane_tools::quitOnceDrawn(app, [&] { return standalone.hasPainted() && editor.hasPainted(); },
                                                     screenshot);
            }
            app.run();
            if (drawn != 0)
                DETAIL::MainLoopPosix::getMain().removeTimer(drawn);
            if (!written) {
                std::fprintf(stderr, "uia-demo: %s cannot be written\n", arguments.screenshot.c_str());
                status = 1;
            }
        }
        app.setMainWindow(nullptr);
        app.onQuitQuery = nullptr;
    }
    module.destroy();
    return status;
}
