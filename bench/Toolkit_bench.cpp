// The toolkit's redraw: the invalidation pass and the paint after one
// control changed, a full repaint of a large form, the pass with 200 and
// 201 rectangles, and creating a form from its record.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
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

// The simplest drawing control: fills its rectangle.
struct FillControl : Control {
    explicit FillControl(uint32_t colour = 0xFF405060) : colour(colour) {}
    using Control::onDraw;
    void onDraw(QZ::UIA::Picture& picture) override
    {
        const Rect& r = getPosition();
        picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), colour);
    }
    uint32_t colour;
};

// Collects the pass's rectangles as the window's pending region would.
struct CollectRects {
    Region* out;
    void operator()(const Rect& r) const { Region::add(*out, *out, Region(r)); }
};

// A form of the given size with `count` controls of 40 x 20 in a grid.
struct GridForm {
    GridForm(const Point& size, int count)
    {
        form.resize(size);
        form.init();
        for (int i = 0; i < count; ++i) {
            const int32_t x = i % 20 * 50;
            const int32_t y = i / 20 * 30;
            auto* c = new FillControl(0xFF000000 | uint32_t(i * 0x010203));
            c->setPosition(Rect(x, y, x + 40, y + 20));
            c->setID(uint32_t(i + 1));
            form.addControl(c);
        }
        manager.addForm(&form, true);
    }
    ~GridForm() { manager.resetForms(); }
    Form form;
    FormManager manager;
};

// One knob changes: the pass turns it into window rectangles, and the paint
// draws only those through the window's device context.
void BM_Toolkit_PassAndPaintAfterOneChange(benchmark::State& state)
{
    Region::init();
    {
        GridForm grid(Point(1000, 700), 200);
        QZ::UIA::Picture surface;
        surface.setSize(1000, 700, true);
        QZ::UIA::CGPicture& picture = *grid.manager.getDrawPicture();
        Region update;
        grid.manager.onDrawImpl(true, CollectRects{&update});
        Control* knob = grid.form.getControl(57);
        for (auto _ : state) {
            knob->invalidate(0);
            update.clear();
            grid.manager.onDrawImpl(true, CollectRects{&update});
            QZ::UIA::DeviceContext dc(0, 0);
            dc.attachOSHandle(&surface);
            dc.markAreaInvalid(&update);
            picture.attachDDContext(&dc, false);
            grid.manager.onDraw(picture, false);
            picture.detachDDContext();
            dc.detachOSHandle();
        }
    }
    Region::deInit();
}
BENCHMARK(BM_Toolkit_PassAndPaintAfterOneChange);

// Arg: the form's height; a 1000 x 700 form with 200 controls, or 1024 x 768.
void BM_Toolkit_FullRepaint(benchmark::State& state)
{
    Region::init();
    {
        const int32_t width = state.range(0) == 700 ? 1000 : 1024;
        GridForm grid(Point(width, int32_t(state.range(0))), 200);
        QZ::UIA::CGPicture& picture = *grid.manager.getDrawPicture();
        for (auto _ : state)
            grid.manager.onDraw(picture, false);
        state.SetBytesProcessed(state.iterations() * int64_t(width) * state.range(0) * 4);
    }
    Region::deInit();
}
BENCHMARK(BM_Toolkit_FullRepaint)->Arg(700)->Arg(768);

// Arg: separate invalid rectangles of one form (200 kept, 201 merged).
void BM_Toolkit_Pass(benchmark::State& state)
{
    Region::init();
    {
        GridForm grid(Point(1000, 700), 0);
        Region update;
        grid.manager.onDrawImpl(true, CollectRects{&update});
        for (auto _ : state) {
            for (int32_t i = 0; i < state.range(0); ++i)
                grid.form.invalidateRect(Rect(i % 100 * 10, i / 100 * 10, i % 100 * 10 + 5, i / 100 * 10 + 5));
            update.clear();
            grid.manager.onDrawImpl(true, CollectRects{&update});
            benchmark::DoNotOptimize(update.getCount());
        }
    }
    Region::deInit();
}
BENCHMARK(BM_Toolkit_Pass)->Arg(200)->Arg(201);

// A 60-control form created from its record.
void BM_Toolkit_CreateFormFromRecord(benchmark::State& state)
{
    Region::init();
    Control::addControlClass("Fill", [] { return static_cast<Control*>(new FillControl); });
    {
        Form original;
        for (int i = 0; i < 60; ++i) {
            Control* c = Control::createObject("Fill");
            c->setID(uint32_t(i));
            c->setPosition(Rect(i, i, i + 30, i + 20));
            original.addControl(c);
        }
        QZ::GP::MemoryStream out;
        out.init(QZ::GP::IStorage::eReadWrite, 0, 4096);
        original.write(out);
        const int64_t size = out.getStorage()->getPos();
        for (auto _ : state) {
            out.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
            Form form;
            form.read(out);
            form.init();
            benchmark::DoNotOptimize(form.getControls().size());
        }
        state.SetBytesProcessed(state.iterations() * size);
    }
    Control::unregisterAllControlClasses();
    Region::deInit();
}
BENCHMARK(BM_Toolkit_CreateFormFromRecord);

} // namespace
