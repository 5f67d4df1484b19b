// The equalisers' curve controls at 512 columns: a band change followed by
// the curve refresh (the kernel's curve through the audio unit) and the
// redraw, per control; and one drag step of a Param EQ handle (the undo
// record performed, the curve refreshed and redrawn).
#include "gp/src/Common/Region_GP.h"
#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/EQ/EQ_GraphicControl_COMP.h"
#include "src/gui/EQ/EQ_ParamControl_COMP.h"
#include "src/gui/EQ/EQ_ShelfControl_COMP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <benchmark/benchmark.h>

namespace {

namespace COMP = QZ::VANE::COMP;

// The form, the control, the picture and the redrawn region all take their size from these two
// constants, so each redraw covers the whole control.
constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 100;

// A database with one equaliser of type T in its rack and a form of 512 x
// 100 holding its curve control C.
template <class T, class AU, class C>
struct CurveRig {
    CurveRig()
    {
        QZ::GP::Region::init();
        db.init();
        component = db.getComponentsDatabase()->createComponent(int(T::kTableID));
        db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
        form.resize(QZ::GP::Point(kWidth, kHeight));
        form.init();
        control = new C();
        control->setID(41);
        control->setPosition(QZ::GP::Rect(0, 0, kWidth, kHeight));
        form.addControl(control);
        // The cast is unchecked, so AU has to be the audio unit class that belongs to component T.
        control->setComponent(static_cast<AU*>(component->getAudio()), nullptr);
        surface.setSize(kWidth, kHeight, true);
    }
    ~CurveRig()
    {
        // The control was given the component's audio unit, so it leaves the form before the
        // database is shut down. The order mirrors the constructor, with Region last.
        form.removeAllControls();
        db.deInit();
        QZ::GP::Region::deInit();
    }
    void tickAndDraw()
    {
        // The timer event goes straight to the control instead of waiting for a real timer, so the
        // refresh falls inside every iteration and ahead of the draw that shows it.
        QZ::UIA::TimerEventData tick;
        control->sendEvent(QZ::UIA::eEvtTimer, &tick);
        form.onDraw(surface, QZ::GP::Region(QZ::GP::Rect(0, 0, kWidth, kHeight)));
    }

    QZ::VANE::DB::Database db;
    COMP::Component* component = nullptr;
    QZ::XGL::Form form;
    C* control = nullptr;
    QZ::UIA::Picture surface;
};

template <class T, class AU, class C>
void BM_CurveRefreshAndRedraw(benchmark::State& state, const char* band)
{
    CurveRig<T, AU, C> rig;
    // The band must be the exact name of a parameter of this audio unit, as the result is used
    // without a check.
    COMP::ParameterBase* gain = rig.component->getAudio()->findParameterByName(band);
    float value = 0.0f;
    for (auto _ : state) {
        // Climbs by 0.01 and drops to 0.1 once past 0.9, about 80 steps a round. The value differs
        // from the last one in every iteration, so there is always a change to refresh.
        value = value > 0.9f ? 0.1f : value + 0.01f;
        gain->setValue(value);
        rig.tickAndDraw();
    }
}

void BM_ShelfCurve(benchmark::State& state)
{
    BM_CurveRefreshAndRedraw<COMP::EQ_Shelf, COMP::EQ_ShelfAU, COMP::EQ_ShelfControl>(state, "Lo Gain");
}
void BM_ParamCurve(benchmark::State& state)
{
    BM_CurveRefreshAndRedraw<COMP::EQ_Param, COMP::EQ_ParamAU, COMP::EQ_ParamControl>(state, "Gain 1");
}
void BM_GraphicCurve(benchmark::State& state)
{
    BM_CurveRefreshAndRedraw<COMP::EQ_Graphic, COMP::EQ_GraphicAU, COMP::EQ_GraphicControl>(state, "Band 3");
}

void BM_ParamHandleDragStep(benchmark::State& state)
{
    CurveRig<COMP::EQ_Param, COMP::EQ_ParamAU, COMP::EQ_ParamControl> rig;
    const QZ::GP::Point from = rig.control->getHandleCentre(0);
    QZ::UIA::MouseButtonEventData press;
    press.x = from.x;
    press.y = from.y;
    press.button = 1;
    press.action = 1;
    // Pressed once, before the timed loop and at the centre of handle 0, so all iterations are
    // moves within the same drag. The control sits at (0, 0), which makes form and control
    // coordinates equal.
    rig.form.sendEvent(QZ::UIA::eEvtMouseButton, &press);
    int32_t step = 0;
    for (auto _ : state) {
        QZ::UIA::MouseMoveEventData move;
        // x runs from 40 to 439 and y from 20 to 79, inside the 512 x 100 control. Step 0 is at
        // (40, 20), step 60 at (100, 20) and step 400 at (40, 60); the path repeats after 1200
        // steps, and no two neighbouring steps share a point.
        move.x = 40 + (step % 400);
        move.y = 20 + (step % 60);
        ++step;
        rig.control->sendEvent(QZ::UIA::eEvtMouseMove, &move);
        rig.tickAndDraw();
    }
}

} // namespace

BENCHMARK(BM_ShelfCurve);
BENCHMARK(BM_ParamCurve);
BENCHMARK(BM_GraphicCurve);
BENCHMARK(BM_ParamHandleDragStep);
