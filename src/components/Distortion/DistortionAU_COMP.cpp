#include "src/components/Distortion/DistortionAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void DistortionAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aToneAdaptor, "Tone", "tn", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "vol", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDistortionAdaptor, "Distortion", "Dst", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "Bs", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "M", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);

}

} // namespace QZ::VANE::COMP
