/*
 * Supplies the synthesizer's three panel sizes through the component's create methods; each
 * constructor hands EffectPanel the table id and its size. The literal 76000 repeats
 * PicoSynth::c_uTableID.
 */
#include "src/components/PicoSynth/PicoSynthPanels_COMP.h"

#include "src/components/PicoSynth/PicoSynth_COMP.h"

namespace QZ::VANE::COMP {

PicoSynthSmallUI::PicoSynthSmallUI()
    : EffectPanel(76000, Component::eSmall)
{
}

PicoSynthMidUI::PicoSynthMidUI()
    : EffectPanel(76000, Component::eMid)
{
}

PicoSynthBigUI::PicoSynthBigUI()
    : EffectPanel(76000, Component::eBig)
{
}

ComponentUI* PicoSynth::createSmallUI() { return new PicoSynthSmallUI(); }

ComponentUI* PicoSynth::createMidUI() { return new PicoSynthMidUI(); }

ComponentUI* PicoSynth::createBigUI() { return new PicoSynthBigUI(); }

} // namespace QZ::VANE::COMP
