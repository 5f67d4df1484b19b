/*
 * Registers the compressor's five parameters, each with its adaptor, name, short ID and display
 * conversion.
 */
#include "src/components/CompPedal/CompPedalAU_COMP.h"

#include "src/components/CompPedal/CompPedalConv_COMP.h"
#include "src/components/Framework/Conv_COMP.h"

namespace QZ::VANE::COMP {

void CompPedalAU::registerParameters()
{
    // Runs first, so that what the base registers comes ahead of the pedal's own parameters.
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", COMPPEDAL::ConvVolume, true, false);
    // Sustain alone uses the shared 0 to 10 text; the others have conversions in COMPPEDAL.
    registerParameter<float>(&m_aSustainAdaptor, "Sustain", "S", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aAttackAdaptor, "Attack", "A", COMPPEDAL::ConvAttack, true, false);
    registerParameter<float>(&m_aReleaseAdaptor, "Release", "R", COMPPEDAL::ConvRelease, true, false);
    registerParameter<float>(&m_aThresholdAdaptor, "Threshold", "T", COMPPEDAL::ConvThreshold, true, false);
    setTimeParametersWereAdded(5, 2, 9, 14, 25);
}

} // namespace QZ::VANE::COMP
