// The assignment views' costs: building the parameter menu's entries with
// sixteen modulators in the rack (sorting, connection look-ups, texts), one
// rebuild of an assignment editor with 32 rows, and one step of a
// breakpoint drag in the envelope editor holding 255 breakpoints.
#include "tests/korvane/ProductEngine.h"

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/gui/Assignment/AELEditor_GUI.h"
#include "src/gui/Assignment/RealTimeControlMenu_GUI.h"
#include "src/gui/Assignment/RegisterAssignmentClasses_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace QZ::VANE;

void BM_ParameterMenuWithSixteenModulators(benchmark::State& state)
{
    korvane_test::ProductDatabase db;
    std::vector<COMP::Component*> lfos;
    for (int i = 0; i < 16; ++i) {
        COMP::Component* lfo = db.getComponentsDatabase()->createComponent(int(COMP::LFO::kTableID));
        db.getSoundDatabase()->getRack()->insertComponent(lfo, nullptr, true, false, true);
        lfos.push_back(lfo);
    }
    COMP::ParameterBase* target = lfos.front()->getAudio()->findParameterByName("Rate");
    DB::ModulationDatabase& matrix = *db.getRealTimeControlDB()->getModulationDB();
    // One connection exists, from the last LFO to the first one's Rate, so the look-ups meet a
    // connected modulator among the unconnected ones.
    matrix.setModulationConnection(lfos.back()->getAudio()->getModulators().front(), target, 0.5f);
    GUI::RealTimeControlMenu menu;
    menu.setDatabase(&db);
    menu.setCurrentParameter(target);
    for (auto _ : state) {
        menu.setupMenuEntries();
        benchmark::DoNotOptimize(menu.getNumEntries({GUI::RealTimeControlMenu::eModifiers}));
    }
}
BENCHMARK(BM_ParameterMenuWithSixteenModulators)->Unit(benchmark::kMicrosecond);

// Rows of a fixed size made from the row class without skin forms.
struct PlainRowEditor : GUI::AELEditor {
    // Each call allocates a new row and hands it to the caller; no pointer to it is kept here.
    QZ::XGL::SubFormControl* makeRow() override
    {
        auto* row = new QZ::XGL::SubFormControl();
        row->setFormClassName("AELElement");
        row->setPosition(QZ::GP::Rect(0, 0, 200, 48));
        return row;
    }
};

void BM_EditorRebuildOf32Rows(benchmark::State& state)
{
    // Regions are initialised before any control exists, and the inner block destroys the editor,
    // the resources and the database before deInit runs.
    QZ::GP::Region::init();
    GUI::registerAssignmentClasses();
    {
        korvane_test::ProductDatabase db;
        DB::AELayer& layer = db.getRealTimeControlDB()->getRemoteControlDB().getAELayer();
        // Tops the list up to 32, counting pedals the layer may already hold. The loop relies on
        // addPedal making the list longer; otherwise it would not end.
        while (layer.getPedalList().size() < 32)
            layer.addPedal();
        // Declared before the editor, which is given its address: locals are destroyed in reverse
        // order, so the manager outlives the editor.
        QZ::XGL::ResourceManager resources;
        PlainRowEditor editor;
        editor.setResourceManager(&resources);
        // Stacked, 32 rows of 48 are 1536 high against a view of 300, so about six fit and the
        // rest lie beyond it.
        editor.resize(QZ::GP::Point(200, 300));
        editor.setShowPresets(false);
        editor.init();
        db.announceDatabase(&editor);
        for (auto _ : state) {
            editor.reArrange();
            benchmark::DoNotOptimize(editor.getRowCount());
        }
        // The rows go while the editor, its resource manager and the database are all still alive.
        editor.removeAllControls();
    }
    QZ::GP::Region::deInit();
}
BENCHMARK(BM_EditorRebuildOf32Rows)->Unit(benchmark::kMicrosecond);

void BM_EnvelopeDragStepWith255Points(benchmark::State& state)
{
    QZ::GP::Region::init();
    {
        // Must outlive the editor, which is given a pointer to it and edits it in place; the
        // dragged time is read from here after the loop.
        COMP::MultiStepEnvelopeData data;
        data.breakPoints.assign(255, {20.0f, 0.0f, 0.5f, false});
        data.loopStart = 1;
        data.loopEnd = 2;
        data.dataScale = 30.0f;
        data.gridMode = false;
        GUI::MultiStepEnvelope editor;
        editor.setPosition(QZ::GP::Rect(0, 0, 406, 200));
        editor.setEnvelopeData(&data);
        // Grab breakpoint 100 (2000 ms, x = 6 + 2020 / 30) and drag it.
        QZ::UIA::MouseButtonEventData press;
        // This is an integer division: 2020 / 30 gives 67, so the press is at x = 73. At 30 ms a
        // pixel, points 20 ms apart lie less than a pixel from each other.
        press.x = int32_t(6 + 2020 / 30);
        press.y = editor.yOfLevel(0.0f);
        press.button = 1;
        press.action = 1;
        // No release follows, so the moves below continue one drag, and the grab itself is not
        // timed.
        editor.sendEvent(QZ::UIA::eEvtMouseButton, &press);
        QZ::UIA::MouseMoveEventData move;
        move.y = press.y;
        int step = 0;
        for (auto _ : state) {
            // Offsets run from 0 to 7 and start again, so x stays between 73 and 80 however many
            // iterations run, and each move differs from the one before it.
            move.x = press.x + (step++ & 7);
            editor.sendEvent(QZ::UIA::eEvtMouseMove, &move);
        }
        benchmark::DoNotOptimize(data.breakPoints[100].time);
    }
    QZ::GP::Region::deInit();
}
BENCHMARK(BM_EnvelopeDragStepWith255Points)->Unit(benchmark::kMicrosecond);

} // namespace
