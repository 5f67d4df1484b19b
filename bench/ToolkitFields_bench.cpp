// Scrolling and value fields: a full repaint of a scrolled 1024 × 768 form
// over content twice as large, one wheel step with its invalid region and
// repaint, the text of a value through an adjusted format, and a page of
// 60 text and value fields made from their records.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Detail/ValueEditModel_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Forms/ScrollableForm_XGL.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using QZ::GP::Rect;
using QZ::GP::Region;
using namespace QZ::XGL;

struct ScrolledFillControl : Control {
    explicit ScrolledFillControl(uint32_t colour) : colour(colour) {}
    using Control::onDraw;
    void onDraw(QZ::UIA::Picture& picture) override
    {
        const Rect& r = getPosition();
        picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), colour);
    }
    uint32_t colour;
};

// A 1024 × 768 view over 2048 × 1536 of content holding 800 controls.
struct ScrolledGrid {
    ScrolledGrid()
    {
        Region::init();
        form.resize({2048, 1536});
        form.setVisibleSize({1024, 768});
        for (int i = 0; i < 800; ++i) {
            const int32_t x = i % 40 * 50, y = i / 40 * 70;
            auto* c = new ScrolledFillControl(0xFF000000 | uint32_t(i * 0x010203));
            c->setPosition(Rect(x, y, x + 40, y + 60));
            c->setVisible(true);
            form.addControl(c);
        }
        form.setOrigin({-500, -300}, false);
        picture.setSize(1024, 768, false);
    }
    ~ScrolledGrid() { Region::deInit(); }
    ScrollableForm form;
    QZ::UIA::Picture picture;
};

void BM_ScrolledFormFullRepaint(benchmark::State& state)
{
    ScrolledGrid grid;
    const Region all(Rect(0, 0, 1024, 768));
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.form.onDraw(grid.picture, all));
}
BENCHMARK(BM_ScrolledFormFullRepaint);

void BM_ScrolledFormWheelStep(benchmark::State& state)
{
    ScrolledGrid grid;
    QZ::UIA::MouseWheelEventData wheel;
    wheel.x = 100;
    wheel.y = 100;
    Region update;
    int32_t direction = 1;
    for (auto _ : state) {
        if (grid.form.getOrigin().y >= 0 || grid.form.getOrigin().y <= -700)
            direction = -direction;
        wheel.delta = direction;
        grid.form.onEvent(QZ::UIA::eEvtMouseWheel, &wheel);
        grid.form.getInvalidRegion(update, 0);
        grid.form.onDraw(grid.picture, update);
        grid.form.resetInvalidRegion();
    }
}
BENCHMARK(BM_ScrolledFormWheelStep);

void BM_ValueText(benchmark::State& state)
{
    DETAIL::ValueEditModel model;
    model.setValueMax(Value(1000.0f));
    model.setValueFormat("%6.2f dB");
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 999.0f ? 0.0f : x + 0.37f;
        model.setValue(Value(x));
        benchmark::DoNotOptimize(model.convertValueToString(model.getValue(), ""));
    }
}
BENCHMARK(BM_ValueText);

// A page of 30 text fields and 30 value fields (a preset page): each field
// made by its class name and read from its record, added to a form, and the
// form initialised.
void BM_FieldsFormFromRecord(benchmark::State& state)
{
    Region::init();
    TextEditControl::doRegister();
    ValueEditControl::doRegister();
    {
        const char* const names[2] = {"TextEdit", "ValueEdit"};
        QZ::GP::MemoryStream records;
        records.init(QZ::GP::IStorage::eReadWrite, 0, 16384);
        for (int i = 0; i < 60; ++i) {
            std::unique_ptr<Control> field(Control::createObject(names[i % 2]));
            field->setPosition(Rect(i % 6 * 100, i / 6 * 24, i % 6 * 100 + 90, i / 6 * 24 + 20));
            if (auto* text = dynamic_cast<TextEditControl*>(field.get()))
                text->setText("Preset name");
            field->write(records);
        }
        const int64_t size = records.getStorage()->getPos();
        for (auto _ : state) {
            records.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
            Form page;
            for (int i = 0; i < 60; ++i) {
                Control* field = Control::createObject(names[i % 2]);
                field->read(records);
                page.addControl(field);
            }
            page.init();
            benchmark::DoNotOptimize(page.getControls().size());
        }
        state.SetBytesProcessed(state.iterations() * size);
    }
    Control::unregisterAllControlClasses();
    Region::deInit();
}
BENCHMARK(BM_FieldsFormFromRecord);

} // namespace
