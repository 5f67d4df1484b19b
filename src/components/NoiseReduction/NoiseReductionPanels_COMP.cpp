/*
 * Sets up the noise reduction's three panels and drives the meter that the mid and big ones share
 * through a common base class. On each timer tick that class reads the kernel's value from the
 * audio data, inverts it and sends it to the meter.
 */
#include "src/components/NoiseReduction/NoiseReductionPanels_COMP.h"

#include "src/components/NoiseReduction/NoiseReduction_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/NoiseReduction/NoiseReductionAudioData_COMP.h"
#include "src/gui/Controls/LevelMeter_GUI.h"

namespace QZ::VANE::COMP {

namespace {

constexpr PanelHint kNoiseReductionMidHints[] = {{107, "Press while not playing to set threshold"}};
constexpr PanelHint kNoiseReductionBigHints[] = {{107, "Press while not playing to set threshold"}};

} // namespace

NoiseReductionSmallUI::NoiseReductionSmallUI()
    : EffectPanel(67000, Component::eSmall)
{
}

bool NoiseReductionMeterUI::init()
{
    const bool ok = EffectPanel::init();
    // The cast yields null when the control is absent or of another type, and the interval is then
    // left alone.
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kMeterID)))
        meter->setUpdateInterval(1.0f);
    return ok;
}

bool NoiseReductionMeterUI::onTimer(unsigned int)
{
    // Without audio data the fallback 0 applies, which shows as a full meter.
    float reduction = readAudioData<NoiseReductionAudioData>(
        [](const NoiseReductionAudioData& data) { return data.getKernel().getGain(); }, 0.0f);
    if (isComponentSuspended())
        reduction = 0.0f;
    // The kernel's value is 0 when open and 1 when closed, so 0.25 shows as 0.75.
    setMeterLevel(kMeterID, 1.0f - reduction);
    return true;
}

NoiseReductionMidUI::NoiseReductionMidUI()
    : NoiseReductionMeterUI(67000, Component::eMid, kNoiseReductionMidHints)
{
}

NoiseReductionBigUI::NoiseReductionBigUI()
    : NoiseReductionMeterUI(67000, Component::eBig, kNoiseReductionBigHints)
{
}

ComponentUI* NoiseReduction::createSmallUI() { return new NoiseReductionSmallUI(); }

ComponentUI* NoiseReduction::createMidUI() { return new NoiseReductionMidUI(); }

ComponentUI* NoiseReduction::createBigUI() { return new NoiseReductionBigUI(); }

} // namespace QZ::VANE::COMP
