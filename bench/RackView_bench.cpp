// The rack view on the built skin: a rebuild of a 30-component rack (every
// frame and panel made anew), one drag-over step with its drop search and
// shadow, and a repaint of the whole view during a drag.
#include "tests/korvane/gui/RackTypes.h"

#include "gp/src/Common/Region_GP.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/Rack/Rack_GUI.h"
#include "src/gui/Rack/RegisterRackView_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

namespace {

using namespace QZ;

constexpr int kWidth = 600;
constexpr int kHeight = 800;

// The editor's form manager with its rack view over 30 pedals.
struct RackBench {
    // The order matters: the skin's resources and the control and view classes are in place before
    // the forms are created, and the container has its resource manager by then.
    RackBench()
    {
        GP::Region::init();
        module.create();
        UIA::s_theResourceMap.clear();
        UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER);
        XGL::registerStandardControls();
        VANE::GUI::registerVaneControls();
        VANE::GUI::registerRackViewClasses();
        resources.init(1, 1);
        db = new rack_test::RackDatabase();
        forms = new VANE::GUI::KorvaneFormManagerKV();
        container = new rack_test::Windowless(nullptr, forms, false);
        forms->setManagerContainer(container);
        container->setResourceManager(&resources);
        forms->createAndAddForms();
        forms->setDatabase(db);
        rack = dynamic_cast<VANE::GUI::Rack*>(forms->getRack());
        forms->resizeForm(*rack, kWidth, kHeight);
        rack->setVisibleSize(GP::Point(kWidth, kHeight));
        for (int i = 0; i < 30; ++i) {
            auto* c = db->getComponentsDatabase()->createComponent(int(rack_test::PedalStandIn::kTableID));
            db->rack().insertComponent(c, nullptr, true, false, true);
        }
        // Handles what the thirty inserts may have left pending, so that it is not charged to the
        // first timed iteration.
        db->kv().postEventHandler(0);
    }
    ~RackBench()
    {
        // The three raw pointers are owned here. The form manager goes first because it was given
        // both the container and the database; the registrations, resources and module are taken
        // down after them.
        delete forms;
        delete container;
        delete db;
        VANE::GUI::deInitVaneControls();
        XGL::Form::unregisterAllFormClasses();
        resources.deInit();
        UIA::s_theResourceMap.clear();
        module.destroy();
        GP::Region::deInit();
    }
    // Needs startNewDrag first, which describes what is being dragged. x stays fixed, so just the
    // height in the rack changes between steps.
    bool dragOver(int y)
    {
        UIA::DragDropRequestEventData event;
        event.format = VANE::DB::UIDatabaseKV::getComponentDDFormat();
        event.x = 100;
        event.y = y;
        return rack->onDragDropRequest(&event);
    }
    void startNewDrag()
    {
        // A null component with a table ID stands for a new component of that type, not one
        // already in the rack.
        db->kv().getDNDComponentData().m_pComponent = nullptr;
        db->kv().getDNDComponentData().m_iComponentID = int32_t(rack_test::PedalStandIn::kTableID);
    }

    rack_test::SkinModule module;
    XGL::ResourceManager resources;
    rack_test::RackDatabase* db = nullptr;
    VANE::GUI::KorvaneFormManagerKV* forms = nullptr;
    rack_test::Windowless* container = nullptr;
    VANE::GUI::Rack* rack = nullptr;
};

void BM_RackRebuildOfThirtyComponents(benchmark::State& state)
{
    RackBench bench;
    for (auto _ : state) {
        // Request and event handling are timed as a pair; the constructor runs the same handler
        // after its inserts.
        bench.rack->setFullReArrange();
        bench.db->kv().postEventHandler(0);
    }
    state.counters["frames"] = double(bench.rack->getControls().size());
}
BENCHMARK(BM_RackRebuildOfThirtyComponents)->Unit(benchmark::kMicrosecond);

void BM_RackDragOverStep(benchmark::State& state)
{
    RackBench bench;
    bench.startNewDrag();
    int y = 40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.dragOver(y));
        // y runs 40, 47, 54 and so on up to 740 (kHeight - 60), then returns to 40: 101 positions,
        // so successive steps ask about different places.
        y = y >= kHeight - 60 ? 40 : y + 7;
    }
    UIA::DragDropFinishedEventData finished;
    bench.rack->onDragDropFinished(&finished);
}
BENCHMARK(BM_RackDragOverStep)->Unit(benchmark::kMicrosecond);

void BM_RackRepaintDuringDrag(benchmark::State& state)
{
    RackBench bench;
    bench.startNewDrag();
    // One step puts the rack in its drag state; the loop then draws that same state again and
    // again.
    bench.dragOver(300);
    UIA::Picture picture;
    picture.setSize(kWidth, kHeight, true);
    // Declared after the bench, whose constructor calls Region::init and whose destructor calls
    // Region::deInit, so the region is gone before the latter runs.
    const GP::Region all(GP::Rect(0, 0, kWidth, kHeight));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.rack->onDraw(picture, all));
    UIA::DragDropFinishedEventData finished;
    bench.rack->onDragDropFinished(&finished);
}
BENCHMARK(BM_RackRepaintDuringDrag)->Unit(benchmark::kMicrosecond);

} // namespace
