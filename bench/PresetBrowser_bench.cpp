// The preset browser on the built skin: a full redraw of a bank view with
// 128 filled places, one step of a preset drag over it (drop info and the
// auto-scroll tick), and opening the browser on a preset manager of 100
// banks (form 32 made, laid out, attached and drawn once).
#include "tests/korvane/PresetBrowserFixture.h"

#include "src/pm/GUI/BankControl_PM.h"
#include "uia/src/Events/EventData_UIA.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using QZ::GP::Point;
using QZ::GP::Rect;

// The skin's classes and resources, and a preset manager of `banks` full
// banks; the browser is opened and closed on it.
class BrowserBench {
public:
    explicit BrowserBench(int banks)
    {
        QZ::GP::Region::init();
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        QZ::VANE::GUI::registerBrowserClasses();
        QZ::UIA::s_theResourceMap.clear();
        QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER);
        m_aResources.init(1, 1);
        std::vector<std::string> names;
        for (int i = 0; i < QZ::PM::MGR::Bank::kNumSlots; ++i)
            names.push_back("Preset " + std::to_string(i + 1));
        for (int b = 0; b < banks; ++b)
            m_aRig.bank(names)->setName("Bank " + std::to_string(b + 1));
        m_aRig.manager().setDirectLoadMode(false);
        m_aRig.manager().selectBank(0, false);
    }
    ~BrowserBench()
    {
        close();
        QZ::UIA::DragDropManager::endDragProcess();
        QZ::UIA::s_theResourceMap.clear();
        QZ::XGL::Control::unregisterAllControlClasses();
        QZ::XGL::Form::unregisterAllFormClasses();
        QZ::GP::Region::deInit();
    }
    browser_test::TestBrowserForm& open(int width, int height)
    {
        m_pForm = std::make_unique<browser_test::TestBrowserForm>();
        browser_test::openBrowserForm(*m_pForm, m_aRig.manager(), m_aResources, m_aContainer, width, height);
        m_aSurface.setSize(width, height, true);
        return *m_pForm;
    }
    void close()
    {
        if (m_pForm == nullptr)
            return;
        m_aContainer.removeForm(m_pForm.get());
        m_pForm.reset();
    }
    void drawForm()
    {
        const Point size = m_pForm->getVisibleSize();
        m_pForm->onDraw(m_aSurface, QZ::GP::Region(Rect(0, 0, size.x, size.y)));
    }
    QZ::UIA::Picture& surface() { return m_aSurface; }

private:
    browser_test::BrowserModule m_aModule;
    preset_test::PresetRig m_aRig;
    QZ::XGL::ResourceManager m_aResources;
    browser_test::BrowserContainer m_aContainer;
    std::unique_ptr<browser_test::TestBrowserForm> m_pForm;
    QZ::UIA::Picture m_aSurface;
};

// The bank view alone (view mode 1) in a browser wide enough for all 128
// places: every cell's background, selection picture or veil, number, name
// and the dotted grid.
void BM_BrowserBankViewRedraw(benchmark::State& state)
{
    BrowserBench bench(1);
    browser_test::TestBrowserForm& form = bench.open(1200, 560);
    form.setViewMode(1, true);
    QZ::PM::GUI::BankControl& view = *form.getBankEditor();
    const QZ::GP::Region region(view.getPosition());
    for (auto _ : state) {
        view.onDraw(bench.surface(), region);
        benchmark::DoNotOptimize(bench.surface().getData());
    }
    state.counters["cells"] = view.getNumCells();
}
BENCHMARK(BM_BrowserBankViewRedraw);

// A preset drag over the bank view, the pointer alternating between the
// left and right edges: each step works out the drop place and mode, then
// the auto-scroll tick moves the view towards the edge.
void BM_BrowserDragOverStep(benchmark::State& state)
{
    BrowserBench bench(1);
    browser_test::TestBrowserForm& form = bench.open(300, 400);
    form.setViewMode(1, true);
    QZ::PM::GUI::BankControl& view = *form.getBankEditor();
    const Rect area = view.getPosition();
    QZ::UIA::DragDropRequestEventData over;
    over.format = form.getPresetDragDropHandle();
    bool left = false;
    for (auto _ : state) {
        left = !left;
        over.x = left ? area.x1 + 12 : area.x2 - 12;
        over.y = (area.y1 + area.y2) / 2;
        view.onEvent(QZ::UIA::eEvtDragOver, &over);
        view.onTimer(0);
        benchmark::DoNotOptimize(view.getDropInfo());
    }
}
BENCHMARK(BM_BrowserDragOverStep);

// Opening the editor's browser on 100 banks of 128 presets: the form and its
// controls made from the skin, attached to the bank manager, laid out in the
// bank list view and drawn once; then closed.
void BM_BrowserOpenWith100Banks(benchmark::State& state)
{
    BrowserBench bench(100);
    for (auto _ : state) {
        bench.open(200, 600);
        bench.drawForm();
        benchmark::DoNotOptimize(bench.surface().getData());
        bench.close();
    }
}
BENCHMARK(BM_BrowserOpenWith100Banks)->Unit(benchmark::kMillisecond);

} // namespace
