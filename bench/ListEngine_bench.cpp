// The cell-grid list engine with 10,000 rows of 4 columns on a 300 x 400
// list: a full repaint (only the visible rows are visited), and a scroll
// step of one row followed by the repaint.
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/ListControlBase_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace UIA = QZ::UIA;
using namespace QZ::XGL;
using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;

constexpr int kBenchRows = 10000;

// Cells filled with a colour per row; every seventh row selected.
struct BenchList : DETAIL::ListControlBase {
    // Selects rows 0, 7, 14 and so on up to 9996, 1,429 in all, so a repaint meets both fill
    // colours wherever the list is scrolled.
    BenchList() : selected(kBenchRows, false)
    {
        for (int i = 0; i < kBenchRows; i += 7)
            selected[size_t(i)] = true;
        // Four columns of 70 take 280 of the list's 300 pixels, so a whole row fits across.
        setStandardColumnWidth(70);
    }
    int getNumRows() const override { return kBenchRows; }
    int getNumCols() const override { return 4; }
    void setRowSelected(int row, bool on) override { selected[size_t(row)] = on; }
    bool getRowSelected(int row) const override { return selected[size_t(row)]; }
    void drawListCell(UIA::Picture& picture, int row, int, const Rect& r) override
    {
        picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), selected[size_t(row)] ? 0xFF4060C0 : 0xFF202830);
    }
    std::vector<bool> selected;
};

struct ListScene {
    ListScene()
    {
        form.resize(Point(300, 400));
        form.setBackgroundDrawMode(eDrawColor);
        form.setBackgroundColor(0xFF101010);
        form.init();
        list = new BenchList;
        list->setPosition(Rect(0, 0, 300, 400));
        list->setID(1);
        form.addControl(list);
        picture.setSize(300, 400, true);
    }
    // The region covers the whole form, so each call is a full repaint and not just the strip a
    // scroll uncovers.
    void paint() { form.onDraw(picture, Region(Rect(0, 0, 300, 400))); }
    Form form;
    BenchList* list = nullptr;
    UIA::Picture picture;
};

void BM_ListEngine_Draw(benchmark::State& state)
{
    Region::init();
    {
        // The inner block destroys the scene before Region::deInit, so no form or list outlives
        // the region set-up.
        ListScene scene;
        // The origin goes negative as the list scrolls down: -50000 at 25 pixels a row puts row
        // 2000 at the top.
        scene.list->setOrigin({0, -20 * 25 * 100}, false); // somewhere in the middle
        for (auto _ : state) {
            scene.paint();
            benchmark::DoNotOptimize(scene.picture.getPixel(10, 200));
        }
    }
    Region::deInit();
}
BENCHMARK(BM_ListEngine_Draw);

void BM_ListEngine_ScrollAndDraw(benchmark::State& state)
{
    Region::init();
    {
        ListScene scene;
        int y = 0;
        for (auto _ : state) {
            // Steps one row down until y reaches -249500, where row 9980 is at the top, then jumps
            // back to 0. A 400-pixel window shows 16 rows of 25, so the last position still ends
            // inside the 10,000 rows.
            y = y <= -25 * (kBenchRows - 20) ? 0 : y - 25;
            scene.list->setOrigin({0, y}, false);
            scene.paint();
            benchmark::DoNotOptimize(scene.picture.getPixel(10, 200));
        }
    }
    Region::deInit();
}
BENCHMARK(BM_ListEngine_ScrollAndDraw);

} // namespace
