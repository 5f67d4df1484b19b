// Opening the largest amplifier and pedal panels: the panel made by its
// component, its skin form read with every control, and its controls bound
// to the component's parameters, as the rack view does for each frame it
// builds after a rebuild.
#include "bench/PanelSkin.h"
#include "tests/korvane/EngineFixture.h"
#include "tests/korvane/ProductEngine.h"

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "src/components/SansAmp/SansAmp_COMP.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Arg: the component type's table ID; its big panel is opened and bound.
void BM_GearBigPanelCreateAndBind(benchmark::State& state)
{
    using namespace QZ::VANE::COMP;
    korvane_bench::PanelSkin skin;
    QZ::XGL::ResourceManager& resources = skin.resources;
    {
        korvane_test::ProductDatabase db;
        Component* component = db.getComponentsDatabase()->createComponent(int(state.range(0)));
        korvane_test::insertIntoRack(db, component);
        component->initViewMode(Component::eBig);
        const uint32_t form = component->getBigUIID();
        for (auto _ : state) {
            std::unique_ptr<ComponentUI> panel(component->getBigUI());
            panel->setResourceManager(&resources);
            const bool made = panel->create(form);
            benchmark::DoNotOptimize(made);
            if (!made || panel->getNumPollers() == 0) {
                state.SkipWithError("the panel cannot be opened on its form");
                break;
            }
        }
    }
}
BENCHMARK(BM_GearBigPanelCreateAndBind)
    ->Arg(long(QZ::VANE::COMP::SVT::c_uTableID))
    ->Arg(long(QZ::VANE::COMP::SansAmp::c_uTableID))
    ->ArgName("table");

} // namespace
