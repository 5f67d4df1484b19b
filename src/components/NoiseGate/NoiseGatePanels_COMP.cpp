/*
 * Sets up the noise gate's small and mid panels, which differ in the view they pass to EffectPanel
 * and in the hint that the mid one adds. The component's panel factories live here too.
 */
#include "src/components/NoiseGate/NoiseGatePanels_COMP.h"

#include "src/components/NoiseGate/NoiseGate_COMP.h"

namespace QZ::VANE::COMP {

namespace {

constexpr PanelHint kNoiseGateMidHints[] = {{107, "Press while not playing to set threshold"}};

} // namespace

NoiseGateSmallUI::NoiseGateSmallUI()
    : EffectPanel(19000, Component::eSmall)
{
}

NoiseGateMidUI::NoiseGateMidUI()
    : EffectPanel(19000, Component::eMid, kNoiseGateMidHints)
{
}

ComponentUI* NoiseGate::createSmallUI() { return new NoiseGateSmallUI(); }

ComponentUI* NoiseGate::createMidUI() { return new NoiseGateMidUI(); }

} // namespace QZ::VANE::COMP
