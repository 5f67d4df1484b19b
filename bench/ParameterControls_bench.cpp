// The parameter controls' per-tick cost and their drawing: one master-timer
// tick over 20 panels of 15 bound knobs (a tenth of the parameters changed
// since the last tick), a redraw of a knob scaled to 0.8, and a level
// meter's setLevel with its redraw.
#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A float parameter that keeps its value in itself, without a component.
class PlainParameter : public QZ::VANE::COMP::ParameterBase {
public:
    PlainParameter() : ParameterBase("Gain", "Gn", nullptr) {}
    // The other value setters, normed ones included, end here. Each write raises all 32 change
    // bits, even when the value stays the same.
    void setValue(float value) override
    {
        m_fValue = value;
        setChangeMask(0xFFFFFFFFu);
    }
    void setValue(bool value) override { setValue(value ? 1.0f : 0.0f); }
    void setValue(int value) override { setValue(float(value)); }
    void getValue(float& value) override { value = m_fValue; }
    // The threshold is strict, so a stored 0.5 reads as false. A bool written as true is kept as
    // 1.0 and reads back as true.
    void getValue(bool& value) override { value = m_fValue > 0.5f; }
    // The cast cuts towards zero: 0.99 reads as 0.
    void getValue(int& value) override { value = int(m_fValue); }
    // Plain and normed value are the same number, with no range mapping or clamping: after
    // setValue(3) this returns 3.0.
    float getNormedValue() override { return m_fValue; }
    void updateInternalValue() override {}
    void setNormedValue(float normed) override { setValue(normed); }
    void setNormedValueFromHost(float normed) override { setValue(normed); }
    // Defaults are not kept: the three setters drop their argument and the getters answer 0 or
    // false whatever was set.
    void setDefaultValue(float) override {}
    void setDefaultValue(bool) override {}
    void setDefaultValue(int) override {}
    void getDefaultValue(float& value) override { value = 0.0f; }
    void getDefaultValue(bool& value) override { value = false; }
    void getDefaultValue(int& value) override { value = 0; }
    void sendValueToAudioEngine() override {}
    void sendDefaultValueToAudioEngine() override {}
    bool isFloat() const override { return true; }
    bool isInt() const override { return false; }
    bool isBool() const override { return false; }

private:
    float m_fValue = 0.0f;
};

// Builds an opaque strip of 32 x 32 frames stacked downwards, so 64 frames make a picture of 32 x
// 2048. Frame f starts at row 32 * f.
std::unique_ptr<QZ::UIA::Picture> knobStrip(uint32_t frames)
{
    auto strip = std::make_unique<QZ::UIA::Picture>();
    strip->setSize(32, 32 * int32_t(frames), true);
    strip->setNumAnimations(frames);
    // Each frame gets its own colour. The blue part passes 255 from frame 52 on and carries into
    // green, so frame 63 adds 0xBDFD3B, which still stays below the alpha byte.
    for (uint32_t f = 0; f < frames; ++f)
        strip->fillArea(0, 32 * int32_t(f), 32, 32, 0xFF000000u | f * 0x030405u);
    return strip;
}

void BM_TickOf20PanelsOf15Knobs(benchmark::State& state)
{
    QZ::GP::Region::init();
    constexpr int kPanels = 20;
    constexpr int kKnobs = 15;
    std::vector<std::unique_ptr<QZ::XGL::Form>> panels;
    std::vector<std::unique_ptr<PlainParameter>> parameters;
    std::vector<QZ::VANE::GUI::VaneSelectorControl*> knobs;
    for (int p = 0; p < kPanels; ++p) {
        panels.push_back(std::make_unique<QZ::XGL::Form>());
        panels.back()->resize(QZ::GP::Point(480, 120));
        panels.back()->init();
        for (int k = 0; k < kKnobs; ++k) {
            parameters.push_back(std::make_unique<PlainParameter>());
            auto* knob = new QZ::VANE::GUI::VaneSelectorControl();
            knob->setID(uint32_t(k + 1));
            // The knobs stand side by side, 32 pixels each; the fifteenth ends at x = 480, the
            // width of the form.
            knob->setPosition(QZ::GP::Rect(k * 32, 0, k * 32 + 32, 32));
            knob->setSteps(100);
            panels.back()->addControl(knob);
            knob->setParameter(parameters.back().get());
            // A second, plain pointer for the timer loop, to be used only until panels.clear()
            // below.
            knobs.push_back(knob);
        }
    }
    QZ::UIA::TimerEventData timer;
    size_t next = 0;
    for (auto _ : state) {
        // Writes 30 of the 300 parameters per tick. The step of 7 shares no factor with 300, so
        // ten ticks reach each parameter once before any repeats. The value follows from the index
        // (parameter 107 gets 0.07), so later visits write the same number and raise the change
        // mask again.
        for (size_t i = 0; i < parameters.size() / 10; ++i, next = (next + 7) % parameters.size())
            parameters[next]->setValue(float(next % 100) * 0.01f);
        // The event goes straight to each of the 300 knobs, so the forms' own event routing is not
        // part of the measured time.
        for (QZ::VANE::GUI::VaneSelectorControl* knob : knobs)
            knob->onEvent(QZ::UIA::eEvtTimer, &timer);
    }
    // The knobs unbind before their parameters go, the forms before the
    // region pool.
    panels.clear();
    QZ::VANE::GUI::VaneSelectorControl::staticDeInit();
    QZ::GP::Region::deInit();
}
BENCHMARK(BM_TickOf20PanelsOf15Knobs);

void BM_ScaledKnobRedraw(benchmark::State& state)
{
    // Declared before the knob, which receives only a raw pointer to it, so the strip is destroyed
    // after the knob.
    auto strip = knobStrip(64);
    QZ::VANE::GUI::ResizableSelectorControl knob;
    knob.setPosition(QZ::GP::Rect(8, 8, 40, 40));
    knob.setAnimation(true);
    knob.setExternalPicture(strip.get());
    knob.setValue(0.5f);
    knob.resize(0.8f);
    QZ::UIA::Picture target;
    target.setSize(48, 48, true);
    for (auto _ : state) {
        knob.onDrawEx(target);
        benchmark::DoNotOptimize(target.getData());
    }
}
BENCHMARK(BM_ScaledKnobRedraw);

void BM_MeterSetLevelAndDraw(benchmark::State& state)
{
    QZ::GP::Region::init();
    // Declared before the meter so that the pictures outlive it; its panel items are given their
    // addresses.
    QZ::UIA::Picture items[QZ::VANE::GUI::LevelMeter::eItemCount];
    QZ::VANE::GUI::LevelMeter meter;
    meter.setPosition(QZ::GP::Rect(0, 0, 8, 100));
    for (uint32_t i = 0; i < QZ::VANE::GUI::LevelMeter::eItemCount; ++i) {
        items[i].setSize(8, 4, true);
        // Opaque greys 32 levels apart: item 0 is black, item 1 is 0xFF202020.
        items[i].clear(0xFF000000u | i * 0x202020u);
        meter.getPanelItem(QZ::VANE::GUI::LevelMeter::eItem(i)).setDrawMode(QZ::XGL::eDrawPicture);
        meter.getPanelItem(QZ::VANE::GUI::LevelMeter::eItem(i)).setExternalPicture(&items[i]);
    }
    QZ::UIA::Picture target;
    target.setSize(8, 100, true);
    const QZ::GP::Region all(QZ::GP::Rect(0, 0, 8, 100));
    float level = 0.0f;
    for (auto _ : state) {
        // A sawtooth, so the meter gets a different level in each pass. It climbs by 0.013 and
        // restarts at 0 once above 0.99. The check precedes the step, so about 0.988 still rises
        // to about 1.001 before the restart.
        level = level > 0.99f ? 0.0f : level + 0.013f;
        meter.setLevel(level);
        meter.onDraw(target, all);
        benchmark::DoNotOptimize(target.getData());
    }
    QZ::GP::Region::deInit();
}
BENCHMARK(BM_MeterSetLevelAndDraw);

} // namespace
