/*
 * Publishes the noise gate's controls as parameters, pairing each adaptor with a name, a short id
 * and a display function. Hold, attack and release go straight to the kernel, while the threshold
 * passes through the audio data.
 */
#include "src/components/NoiseGate/NoiseGateAU_COMP.h"

#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/ParameterMarks_COMP.h"
#include "src/components/NoiseGate/NoiseGateConv_COMP.h"

namespace QZ::VANE::COMP {

void NoiseGateAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aThresholdAdaptor, "Threshold", "T", NOISEGATE::noisegate_threshold, true, false);
    registerParameter<float>(&m_aHoldAdaptor, "Hold Time", "H", NOISEGATE::noisegate_hold, true, false);
    registerParameter<float>(&m_aAttackAdaptor, "Attack", "A", NOISEGATE::noisegate_attack, true, false);
    registerParameter<float>(&m_aReleaseAdaptor, "Release", "R", NOISEGATE::noisegate_release, true, false);
    markAsActionSwitch(registerParameter<bool>(&m_aLearnAdaptor, "Learn", "L", CONV::on_off, true, false));
    // Unlike the other adaptors, this one is given only a getter, so the value comes from the
    // kernel.
    markAsLamp(registerParameter<float>(&m_aGateAdaptor, "Gate", "G", CONV::on_off, true, false));
}

} // namespace QZ::VANE::COMP
