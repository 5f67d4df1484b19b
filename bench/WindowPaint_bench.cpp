// A 1000 x 700 window painted and copied to the screen: invalidated as one
// rectangle or as 200 separate ones, then updated (the paint handler fills
// what the device context marks invalid, the window copies those rectangles
// out). On the headless window system the copy only records the
// rectangles; on X11 each one is an XPutImage to a virtual display that the
// benchmark starts, waited for with a round trip.
#include "tests/uia/XvfbServer.h"

#include "gp/src/Common/Rect_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"
#include "uia/src/X11/WindowSystemX11_UIA.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <vector>

namespace {

using namespace QZ::UIA;
using QZ::GP::Rect;
using QZ::GP::Region;

constexpr int32_t kPaintWidth = 1000;
constexpr int32_t kPaintHeight = 700;

class PaintBenchModule : public AppModule {
public:
    bool init() override
    {
        return Lib::init(Lib::kCompiledVersion, Lib::kCompiledFlavour) && attachApplication(new Application);
    }
    void deInit(bool) override
    {
        destroyApplication();
        Lib::deInit();
    }
};

// Fills each rectangle the paint is asked for.
class FillingWindow : public StandaloneWindow {
public:
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event != eEvtPaint)
            return StandaloneWindow::onEvent(event, data);
        DeviceContext* dc = static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext();
        Picture* surface = dc->getSurface();
        const Region* area = dc->getInvalidArea();
        if (!surface || !area)
            return true;
        m_colour ^= 0x00FFFFFFu;
        for (const Rect& r : *area)
            surface->fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), m_colour);
        return true;
    }

private:
    uint32_t m_colour = 0xFF204060u;
};

// count rectangles of 30 x 20 spread over the window, none touching.
std::vector<Rect> spreadRects(int64_t count)
{
    if (count == 1)
        return {Rect(0, 0, kPaintWidth, kPaintHeight)};
    std::vector<Rect> rects;
    for (int32_t i = 0; i < int32_t(count); ++i) {
        const int32_t x = (i % 20) * 50;
        const int32_t y = (i / 20) * 40 % kPaintHeight;
        rects.emplace_back(x, y, x + 30, y + 20);
    }
    return rects;
}

void paintAndCopy(benchmark::State& state, bool onX11)
{
    PaintBenchModule module;
    if (!module.create()) {
        state.SkipWithError("the window layer does not start");
        return;
    }
    auto* x11 = dynamic_cast<DETAIL::WindowSystemX11*>(DETAIL::WindowSystem::get());
    Display* display = x11 ? x11->getDisplay() : nullptr;
    if (onX11 && !display) {
        state.SkipWithError("no display");
        module.destroy();
        return;
    }
    {
        FillingWindow window;
        WindowBase::CreateData data;
        data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                         WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition;
        data.m_rect = Rect(0, 0, kPaintWidth, kPaintHeight);
        if (!window.create(data)) {
            state.SkipWithError("no window");
        } else {
            window.show(true);
            const std::vector<Rect> rects = spreadRects(state.range(0));
            auto* headless = DETAIL::WindowSystemHeadless::getHeadless();
            for (auto _ : state) {
                for (const Rect& r : rects)
                    window.invalidateRect(r);
                window.update();
                if (display)
                    XSync(display, False);
                else if (headless)
                    headless->findWindow(window.getOSHandle())->presented.clear();
            }
            int64_t pixels = 0;
            for (const Rect& r : rects)
                pixels += int64_t(r.getWidth()) * r.getHeight();
            state.counters["pixels"] =
                benchmark::Counter(double(state.iterations() * pixels), benchmark::Counter::kIsRate);
        }
    }
    module.destroy();
}

// Arg: rectangles per update.
void BM_WindowPaint_Headless(benchmark::State& state)
{
    DETAIL::WindowSystem::request(DETAIL::WindowSystem::eHeadless);
    paintAndCopy(state, false);
    DETAIL::WindowSystem::request(DETAIL::WindowSystem::eAutomatic);
}
BENCHMARK(BM_WindowPaint_Headless)->Arg(1)->Arg(200);

void BM_WindowPaint_X11(benchmark::State& state)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    if (!server.isRunning()) {
        state.SkipWithError(server.getFailure().c_str());
        return;
    }
    DETAIL::WindowSystem::request(DETAIL::WindowSystem::eX11, server.getDisplayName().c_str());
    paintAndCopy(state, true);
    DETAIL::WindowSystem::request(DETAIL::WindowSystem::eAutomatic);
}
// The server draws on its own time: wall-clock time is what a paint costs.
BENCHMARK(BM_WindowPaint_X11)->Arg(1)->Arg(200)->UseRealTime();

} // namespace
