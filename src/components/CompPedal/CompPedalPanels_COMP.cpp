/*
 * Builds the compressor's three panels and drives the gain meter that the mid and big ones share.
 * On each timer call the meter panel reads the gain from the audio data, scales it and sets the
 * level.
 */
#include "src/components/CompPedal/CompPedalPanels_COMP.h"

#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/CompPedal/CompPedalAudioData_COMP.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

CompPedalSmallUI::CompPedalSmallUI()
    : EffectPanel(48000, Component::eSmall)
{
}

CompPedalMeterUI::CompPedalMeterUI(int view, bool fullWhileOff)
    : EffectPanel(48000, view)
    , m_bFullWhileOff(fullWhileOff)
{
}

bool CompPedalMeterUI::onTimer(unsigned int)
{
    float gain = readAudioData<CompPedalAudioData>([](const CompPedalAudioData& data) { return data.getGainLevel(); }, 0.0f);
    // Replaces the gain read above, so a suspended compressor shows no reduction.
    if (m_bFullWhileOff && isComponentSuspended())
        gain = 1.0f;
    // The factor 2 puts full scale at a gain of 0.5; a gain of 0.125 gives sqrt(0.25), half the
    // scale.
    setMeterLevel(kMeterID, QZ::VANE::DB::UIDatabaseBase::convertAmpToMeter(2.0f * gain));
    return true;
}

CompPedalMidUI::CompPedalMidUI()
    : CompPedalMeterUI(Component::eMid, true)
{
}

CompPedalBigUI::CompPedalBigUI()
    : CompPedalMeterUI(Component::eBig, true)
{
}

ComponentUI* CompPedal::createSmallUI() { return new CompPedalSmallUI(); }

ComponentUI* CompPedal::createMidUI() { return new CompPedalMidUI(); }

ComponentUI* CompPedal::createBigUI() { return new CompPedalBigUI(); }

} // namespace QZ::VANE::COMP
