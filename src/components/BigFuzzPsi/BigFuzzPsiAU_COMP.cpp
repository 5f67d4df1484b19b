#include "src/components/BigFuzzPsi/BigFuzzPsiAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void BigFuzzPsiAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aSustainAdaptor, "Sustain", "S", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aToneAdaptor, "Tone", "T", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "R", CONV::zero_to_ten, true, false);
    makeLampReadOnly(findParameterByID("L"), true);
    setTimeParametersWereAdded(4, 11, 16, 10, 21);
}

} // namespace QZ::VANE::COMP
