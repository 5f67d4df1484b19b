// The cabinet panels: creating a cabinet's panel on its form and binding
// it (the factory, the form's controls, eleven bindings, the first tick
// that fills its menus and pictures); and one panel timer tick of a rack
// with a head and eight cabinets shown in the mid view: the head's meters,
// each cabinet panel's timer with its menus and pictures rebuilt (every
// cabinet's microphone changed between the ticks) and every bound
// control's poll. A 128-frame block runs between the ticks, outside the
// timing.
#include "tests/korvane/ProductEngine.h"
#include "bench/PanelSkin.h"

#include "gp/src/Common/Region_GP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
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

using CabinetSkin = korvane_bench::PanelSkin;

VANE::COMP::CabinetHead* appendHead(korvane_test::ProductDatabase& db, int cabinets)
{
    auto* head = static_cast<VANE::COMP::CabinetHead*>(
        db.getComponentsDatabase()->createComponent(int(VANE::COMP::CabinetHead::kTableID)));
    db.getSoundDatabase()->getRack()->appendComponent(head, true, true);
    head->initViewMode(VANE::COMP::Component::eMid);
    while (int(head->getCabinets().size()) < cabinets)
        head->getCabinets().front()->addSubCabinet();
    return head;
}

VANE::COMP::ComponentUI* openMid(VANE::COMP::Component* component, XGL::ResourceManager& resources)
{
    VANE::COMP::ComponentUI* panel = component->getMidUI();
    panel->setResourceManager(&resources);
    panel->create(component->getMidUIID());
    return panel;
}

void BM_CreateAndBindCabinetPanel(benchmark::State& state)
{
    CabinetSkin skin;
    {
        korvane_test::ProductDatabase db;
        VANE::COMP::CabinetHead* head = appendHead(db, 2);
        VANE::COMP::Cabinet* cabinet = head->getCabinets().front();
        for (auto _ : state) {
            std::unique_ptr<VANE::COMP::ComponentUI> panel(openMid(cabinet, skin.resources));
            panel->onTimer(0);
            benchmark::DoNotOptimize(panel->getNumPollers());
        }
    }
}

void BM_TimerTickOfHeadWithEightCabinets(benchmark::State& state)
{
    CabinetSkin skin;
    {
        std::vector<std::unique_ptr<VANE::COMP::ComponentUI>> panels;
        std::vector<XGL::Control*> polled;
        korvane_test::ProductDatabase db;
        VANE::COMP::CabinetHead* head = appendHead(db, 8);
        panels.emplace_back(openMid(head, skin.resources));
        std::vector<VANE::COMP::ParameterBase*> mics;
        for (VANE::COMP::Cabinet* cabinet : head->getCabinets()) {
            panels.emplace_back(openMid(cabinet, skin.resources));
            mics.push_back(cabinet->getAudio()->findParameterByName("Mic"));
        }
        for (auto& panel : panels)
            for (XGL::Control* control : panel->getControls())
                if (dynamic_cast<VANE::GUI::CapsulePoller*>(control) != nullptr)
                    polled.push_back(control);
        korvane_test::HostBlock block(128, 0.0f, 0.0f);
        int at = 0;
        int mic = 0;
        for (auto _ : state) {
            state.PauseTiming();
            for (int n = 0; n < 128; ++n, ++at) {
                const float v = 0.3f * std::sin(0.0144f * float(at));
                block.in(0)[n] = v;
                block.in(1)[n] = v;
            }
            block.run(db.audioRack());
            mic = (mic + 1) % 5;
            for (VANE::COMP::ParameterBase* parameter : mics)
                parameter->setValue(mic);
            state.ResumeTiming();
            korvane_bench::tickPanels(panels, polled);
        }
        panels.clear();
    }
}

} // namespace

BENCHMARK(BM_CreateAndBindCabinetPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerTickOfHeadWithEightCabinets)->Unit(benchmark::kMicrosecond);
