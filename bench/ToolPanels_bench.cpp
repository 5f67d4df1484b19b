// The tuner's strobe per timer tick: a frequency turned into note, cents and
// indicators, then the redraw of a 300 x 50 display into the window's
// picture, in both display modes.
#include "bench/PanelSkin.h"
#include "gp/src/Common/Region_GP.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <benchmark/benchmark.h>

namespace {

// The argument picks the display mode: 0 passes false to setStrobeDisplay and 1 passes true, so
// each mode gets its own result row.
void BM_TunerStrobeTick(benchmark::State& state)
{
    // Region's set-up brackets the inner block: the form, picture and region in it are destroyed
    // before deInit runs.
    QZ::GP::Region::init();
    {
        QZ::XGL::Form form;
        form.resize(QZ::GP::Point(320, 70));
        form.QZ::XGL::Form::init();
        auto* note = new QZ::XGL::LabelControl();
        note->setID(2);
        note->setPosition(QZ::GP::Rect(4, 54, 40, 68));
        form.addControl(note);
        auto* strobe = new QZ::VANE::GUI::TunerStrobe();
        strobe->setID(1);
        // 300 x 50 pixels, ending at y = 52, so the note label, which starts at y = 54, lies
        // outside the strobe.
        strobe->setPosition(QZ::GP::Rect(10, 2, 310, 52));
        form.addControl(strobe);
        strobe->setNoteLabel(note);
        strobe->setStrobeDisplay(state.range(0) != 0);
        QZ::UIA::Picture target;
        target.setSize(320, 70, true);
        // Equal to the strobe's own rectangle, so every tick asks for a redraw of the whole
        // display but not of the label below it.
        const QZ::GP::Region region(QZ::GP::Rect(10, 2, 310, 52));
        float phase = 0.0f;
        float hertz = 436.0f;
        for (auto _ : state) {
            // Both inputs differ from the previous tick's. The phase climbs in steps of 0.05 and
            // restarts at -1 once past 0.9; the frequency climbs from 436 in steps of 0.37 to
            // about 444.14, the first value above 444, and then restarts at 436.
            phase = phase > 0.9f ? -1.0f : phase + 0.05f;
            hertz = hertz > 444.0f ? 436.0f : hertz + 0.37f;
            strobe->setStrobePhase(phase);
            strobe->setFrequency(hertz);
            strobe->onDraw(target, region);
            benchmark::DoNotOptimize(target.getData());
        }
        form.removeAllControls();
    }
    QZ::GP::Region::deInit();
}
BENCHMARK(BM_TunerStrobeTick)->Arg(0)->Arg(1)->ArgName("strobe");

} // namespace

#include "tests/korvane/EngineFixture.h"
#include "tests/korvane/ProductEngine.h"

#include "src/components/LoopStation/LoopStationBigUI_COMP.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/components/Metronom/MetronomMidUI_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1MidUI_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2MidUI_COMP.h"
#include "src/components/Tuner/TunerCompBigUI_COMP.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Tools/RegisterToolControls_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <memory>
#include <vector>

namespace {

// One user-interface timer tick of the tuner, metronome, both tape decks
// and a Loop Machine, each shown in its largest view on its skin form.
void BM_ToolPanelsTimerTick(benchmark::State& state)
{
    using namespace QZ::VANE::COMP;
    // Declared outside the block so that the skin and its resources outlive the database and the
    // panels.
    korvane_bench::PanelSkin skin(QZ::VANE::GUI::registerToolControls);
    QZ::XGL::ResourceManager& resources = skin.resources;
    {
        korvane_test::ProductDatabase db;
        QZ::VANE::DB::Rack& rack = *db.getSoundDatabase()->getRack();
        auto* station = db.getComponentsDatabase()->createComponent(LoopStation::kTableID);
        korvane_test::insertIntoRack(db, station);
        std::vector<std::unique_ptr<ComponentUI>> panels;
        // The vector takes ownership first. The panel then gets its resources and is attached to
        // its component before create and init run; the flag must match the kind of panel, as it
        // selects setBigUI or setMidUI.
        const auto show = [&](ComponentUI* panel, Component* component, uint32_t form, bool big) {
            panels.emplace_back(panel);
            panel->setResourceManager(&resources);
            if (big)
                component->setBigUI(panel);
            else
                component->setMidUI(panel);
            panel->create(form);
            panel->init();
        };
        show(new TunerCompBigUI(), rack.getTuner(), 176, true);
        show(new MetronomMidUI(), rack.getMetronom(), 27, false);
        show(new TapeDeck1MidUI(), rack.getPlayer(), 415, false);
        show(new TapeDeck2MidUI(), rack.getSecondPlayer(), 445, false);
        show(new LoopStationBigUI(), station, 3, true);
        // One event object serves every tick. An iteration sends it to all five panels, so the
        // reported time is their sum, not the cost of one panel.
        QZ::UIA::TimerEventData tick;
        for (auto _ : state)
            for (const auto& panel : panels)
                panel->sendEvent(QZ::UIA::eEvtTimer, &tick);
        // Destroys the panels while their components, the database and the skin still exist.
        panels.clear();
    }
}
BENCHMARK(BM_ToolPanelsTimerTick);

} // namespace
