// The tuner's strobe per timer tick: a frequency turned into note, cents and
// indicators, then the redraw of a 300 x 50 display into the window's
// picture, in both display modes.
#include "gp/src/Common/Region_GP.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TunerStrobeTick(benchmark::State& state)
{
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
        strobe->setPosition(QZ::GP::Rect(10, 2, 310, 52));
        form.addControl(strobe);
        strobe->setNoteLabel(note);
        strobe->setStrobeDisplay(state.range(0) != 0);
        QZ::UIA::Picture target;
        target.setSize(320, 70, true);
        const QZ::GP::Region region(QZ::GP::Rect(10, 2, 310, 52));
        float phase = 0.0f;
        float hertz = 436.0f;
        for (auto _ : state) {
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
