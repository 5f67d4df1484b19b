// Button menus and shade areas: a popup menu from `popup` to its first
// paint as the form manager's overlay, and a full repaint of a 1000 x 700
// form of 200 switches under an active translucent shade area.
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/ShadeAreaControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace QZ::XGL;
using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;

namespace {

// The road from a form to its form manager, without a window.
struct BenchManagerContainer : ManagerContainer {
    explicit BenchManagerContainer(FormManager* manager) : ManagerContainer(nullptr, manager, false) {}
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// A 1000 x 700 panel of 200 plain switches (40 x 20, colour faces) in a
// form manager.
struct SwitchPanel {
    SwitchPanel()
    {
        form.resize(Point(1000, 700));
        form.init();
        for (int i = 0; i < 200; ++i) {
            auto* s = new SwitchControl;
            s->setColor(0xFF000000 | uint32_t(i * 0x010305));
            s->setPosition(Rect(i % 20 * 50, i / 20 * 30, i % 20 * 50 + 40, i / 20 * 30 + 20));
            s->setID(uint32_t(i + 1));
            form.addControl(s);
        }
        manager.addForm(&form, true);
    }
    ~SwitchPanel() { manager.resetForms(); }
    // The pass, then the paint of what it found through a device context.
    void passAndPaint(QZ::UIA::Picture& surface)
    {
        Region update;
        manager.onDrawImpl(true, [&update](const Rect& r) { Region::add(update, update, Region(r)); });
        QZ::UIA::DeviceContext dc(0, 0);
        dc.attachOSHandle(&surface);
        dc.markAreaInvalid(&update);
        QZ::UIA::CGPicture& picture = *manager.getDrawPicture();
        picture.attachDDContext(&dc, false);
        manager.onDraw(picture, false);
        picture.detachDDContext();
        dc.detachOSHandle();
    }
    Form form;
    FormManager manager;
    BenchManagerContainer container{&manager};
};

// A menu of 24 entries opened as overlay, the pass and the paint of its
// area; closing it is not timed.
void BM_ButtonMenu_PopupOpenToFirstPaint(benchmark::State& state)
{
    Region::init();
    {
        SwitchPanel panel;
        PopupMenu menu;
        menu.setID(999);
        for (int i = 0; i < 24; ++i)
            menu.addEntry(("Preset " + std::to_string(i)).c_str(), nullptr, i);
        QZ::UIA::Picture surface;
        surface.setSize(1000, 700, true);
        panel.passAndPaint(surface);
        for (auto _ : state) {
            menu.popup(Point(300, 200), &panel.form, true, false);
            panel.passAndPaint(surface);
            state.PauseTiming();
            PopupMenu::closeCascade();
            panel.passAndPaint(surface);
            state.ResumeTiming();
        }
    }
    Region::deInit();
}
BENCHMARK(BM_ButtonMenu_PopupOpenToFirstPaint);

// The whole form redrawn with a half-transparent shade area over all of it.
void BM_ButtonMenu_RepaintUnderShadeArea(benchmark::State& state)
{
    Region::init();
    {
        SwitchPanel panel;
        auto* shade = new ShadeAreaControl;
        shade->setPosition(Rect(0, 0, 1000, 700));
        shade->setShadeColor(0x80000000);
        shade->setID(500);
        panel.form.addControl(shade);
        QZ::UIA::CGPicture& picture = *panel.manager.getDrawPicture();
        for (auto _ : state)
            panel.manager.onDraw(picture, false);
        state.SetBytesProcessed(state.iterations() * int64_t(1000) * 700 * 4);
    }
    Region::deInit();
}
BENCHMARK(BM_ButtonMenu_RepaintUnderShadeArea);

} // namespace
