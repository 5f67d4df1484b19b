/*
 * Publishes the noise reduction's controls as parameters and fits the threshold with a converter
 * for stored values. Threshold and gate are read through the audio data, the rest go directly to
 * the kernel.
 */
#include "src/components/NoiseReduction/NoiseReductionAU_COMP.h"

#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/ParameterMarks_COMP.h"
#include "src/components/NoiseReduction/NoiseReductionConv_COMP.h"
#include "src/components/NoiseReduction/ThresholdStreamConverter_COMP.h"

namespace QZ::VANE::COMP {

void NoiseReductionAU::registerParameters()
{
    CompAudioBase::registerParameters();
    // The pointer is kept because the converter is attached to this parameter below.
    Parameter<float>* threshold =
        registerParameter<float>(&m_aThresholdAdaptor, "Threshold", "T", NOISEREDUCTION::dispThreshold, true, false);
    registerParameter<float>(&m_aHoldAdaptor, "DeHiss", "H", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aReleaseAdaptor, "Release", "R", NOISEREDUCTION::dispRelease, true, false);
    markAsActionSwitch(registerParameter<bool>(&m_aLearnAdaptor, "Learn", "L", CONV::on_off, true, false));
    markAsLamp(registerParameter<float>(&m_aGateAdaptor, "Gate", "G", CONV::on_off, true, false));
    setTimeParametersWereAdded(5, 10, 5, 10, 16);
    // Without the converter, thresholds stored on the first version's scale would load as a
    // different level.
    threshold->setStreamConverter(new ThresholdStreamConverter(), true);
}

} // namespace QZ::VANE::COMP
