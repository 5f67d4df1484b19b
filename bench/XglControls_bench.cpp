// The simple controls at work on a 1000 x 700 panel of 200 of them (knobs,
// faders, switches with captions, labels, meters and scopes, drawn from
// strips made here): a knob drag step with its invalidation pass and
// paint, a fader step (which invalidates only the strip its handle sweeps),
// and a full repaint.
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;
using namespace QZ::XGL;
namespace UIA = QZ::UIA;

std::unique_ptr<UIA::Picture> benchStrip(int32_t w, int32_t h, uint32_t frames)
{
    auto strip = std::make_unique<UIA::Picture>();
    strip->setSize(w, h * int32_t(frames), true);
    strip->setAnimationOrientation(UIA::PictureProperties::eFramesStacked);
    strip->setNumAnimations(frames);
    for (uint32_t f = 0; f < frames; ++f)
        strip->fillArea(0, h * int32_t(f), w, h, 0xFF000000 | (f * 0x0A0B0C));
    return strip;
}

// Ten rows of twenty cells of 50 x 70; each cell holds one control, the
// kinds taking turns: knob, fader, switch, label, meter, scope.
struct ControlPanel {
    ControlPanel()
        : knobStrip(benchStrip(32, 32, 64))
        , handleStrip(benchStrip(16, 10, 2))
        , switchStrip(benchStrip(40, 20, 2))
        , meterStrip(benchStrip(10, 60, 12))
    {
        form.resize(Point(1000, 700));
        form.setBackgroundDrawMode(eDrawColor);
        form.setBackgroundColor(0xFF303840);
        form.init();
        for (int i = 0; i < 200; ++i) {
            const int32_t x = i % 20 * 50 + 4;
            const int32_t y = i / 20 * 70 + 4;
            Control* c = make(i % 6, Rect(x, y, x + 42, y + 62));
            c->setID(uint32_t(i + 1));
            form.addControl(c);
        }
        manager.addForm(&form, true);
        Region update;
        pass(update);
    }
    ~ControlPanel() { manager.resetForms(); }

    Control* make(int kind, const Rect& r)
    {
        switch (kind) {
        case 0: {
            auto* knob = new SelectorControl;
            knob->setPosition(r);
            knob->setAnimation(true);
            knob->setSteps(63);
            knob->setValue(0.5f);
            knob->setExternalPicture(knobStrip.get());
            return knob;
        }
        case 1: {
            auto* fader = new SelectorControl;
            fader->setPosition(r);
            fader->setSteps(100);
            fader->setValue(0.5f);
            fader->setBackgroundDrawMode(eDrawColor);
            fader->setBackgroundColor(0xFF181818);
            fader->setExternalPicture(handleStrip.get());
            return fader;
        }
        case 2: {
            auto* button = new SwitchControl;
            button->setPosition(r);
            button->setDrawMode(eDrawPicture);
            button->setExternalPicture(switchStrip.get());
            button->setText("on");
            return button;
        }
        case 3: {
            auto* label = new LabelControl;
            label->setPosition(Rect(r.x1, r.y1, r.x2, r.y1 + 16));
            label->setText("Gain");
            return label;
        }
        case 4: {
            auto* meter = new LevelMonitorControl;
            meter->setPosition(r);
            meter->setNumPeakPictures(2);
            meter->setExternalPicture(meterStrip.get());
            meter->setLevel(180);
            return meter;
        }
        default: {
            auto* scope = new ScopeControl;
            scope->setPosition(r);
            scope->setBehaviour(ScopeControl::eSpectrumTrace);
            return scope;
        }
        }
    }

    void pass(Region& update)
    {
        update.clear();
        manager.onDrawImpl(true, [&update](const Rect& r) { Region::add(update, update, Region(r)); });
    }
    // Paints the update region through a device context on the surface.
    void paint(const Region& update)
    {
        QZ::UIA::DeviceContext dc(0, 0);
        dc.attachOSHandle(&surface);
        dc.markAreaInvalid(&update);
        UIA::CGPicture& picture = *manager.getDrawPicture();
        picture.attachDDContext(&dc, false);
        manager.onDraw(picture, false);
        picture.detachDDContext();
        dc.detachOSHandle();
    }
    // One drag step on a pressed selector: 3 pixels up or down, turning
    // at 12 pixels from the press, so that every step moves the value (a
    // step that moved nothing would leave no update region, and a paint
    // without one redraws everything).
    void dragStep(Control& selector, int32_t& y, int32_t& direction)
    {
        y += 3 * direction;
        if (y <= 18 || y >= 42)
            direction = -direction;
        UIA::MouseMoveEventData move;
        move.x = selector.getPosition().x1 + 8;
        move.y = selector.getPosition().y1 + y;
        form.sendEvent(UIA::eEvtMouseMove, &move);
    }
    void press(Control& selector)
    {
        UIA::MouseButtonEventData down;
        down.x = selector.getPosition().x1 + 8;
        down.y = selector.getPosition().y1 + 30;
        down.button = 1;
        down.action = 1;
        form.sendEvent(UIA::eEvtMouseButton, &down);
    }

    std::unique_ptr<UIA::Picture> knobStrip;
    std::unique_ptr<UIA::Picture> handleStrip;
    std::unique_ptr<UIA::Picture> switchStrip;
    std::unique_ptr<UIA::Picture> meterStrip;
    UIA::Picture surface;
    Form form;
    FormManager manager;
};

// Arg: the ID of the dragged control: 1 a knob (whole control), 2 a fader
// (the handle's strip only).
void BM_XglControls_DragPassAndPaint(benchmark::State& state)
{
    Region::init();
    {
        ControlPanel panel;
        panel.surface.setSize(1000, 700, true);
        Control& selector = *panel.form.getControl(uint32_t(state.range(0)));
        panel.press(selector);
        int32_t y = 30;
        int32_t direction = 1;
        Region update;
        for (auto _ : state) {
            panel.dragStep(selector, y, direction);
            panel.pass(update);
            panel.paint(update);
        }
    }
    Region::deInit();
}
BENCHMARK(BM_XglControls_DragPassAndPaint)->Arg(1)->Arg(2);

void BM_XglControls_FullRepaint(benchmark::State& state)
{
    Region::init();
    {
        ControlPanel panel;
        UIA::CGPicture& picture = *panel.manager.getDrawPicture();
        for (auto _ : state)
            panel.manager.onDraw(picture, false);
        state.SetBytesProcessed(state.iterations() * 1000 * 700 * 4);
    }
    Region::deInit();
}
BENCHMARK(BM_XglControls_FullRepaint);

} // namespace
