// One panel timer tick of a rack with eight effect panels whose meters and
// lamps move (tremolo, ensemble, flanger, phaser, both compressors, noise
// reduction, limiter): each mid panel's own timer (meters) and every bound
// control's poll (knobs, switches, lamps). A 128-frame block of a decaying
// note runs between the ticks, outside the timing.
#include "bench/PanelSkin.h"
#include "tests/korvane/ProductEngine.h"

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/EQ/RegisterEQControls_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace QZ;

void BM_TimerTickOfEightEffectPanels(benchmark::State& state)
{
    korvane_bench::PanelSkin skin(VANE::GUI::registerEQControls);
    XGL::ResourceManager& resources = skin.resources;
    {
        std::vector<std::unique_ptr<VANE::COMP::ComponentUI>> panels;
        std::vector<XGL::Control*> polled;
        korvane_test::ProductDatabase db;
        for (unsigned long id : {13000ul, 29000ul, 28000ul, 20000ul, 48000ul, 24000ul, 67000ul, 18000ul}) {
            VANE::COMP::Component* c = db.getComponentsDatabase()->createComponent(int(id));
            korvane_test::insertIntoRack(db, c);
            VANE::COMP::ComponentUI* panel = c->getMidUI();
            panels.emplace_back(panel);
            panel->setResourceManager(&resources);
            panel->create(c->getMidUIID());
            for (XGL::Control* control : panel->getControls())
                if (dynamic_cast<VANE::GUI::CapsulePoller*>(control) != nullptr)
                    polled.push_back(control);
        }
        korvane_test::HostBlock block(128, 0.0f, 0.0f);
        int at = 0;
        for (auto _ : state) {
            state.PauseTiming();
            for (int n = 0; n < 128; ++n, ++at) {
                const float t = float(at % 9600) / 48000.0f;
                const float v = 0.5f * std::exp(-8.0f * t) * std::sin(0.0144f * float(at));
                block.in(0)[n] = v;
                block.in(1)[n] = v;
            }
            block.run(db.audioRack());
            state.ResumeTiming();
            korvane_bench::tickPanels(panels, polled);
        }
        panels.clear();
    }
}

} // namespace

BENCHMARK(BM_TimerTickOfEightEffectPanels)->Unit(benchmark::kMicrosecond);
