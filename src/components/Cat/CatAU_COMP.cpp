#include "src/components/Cat/CatAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void CatAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDistortionAdaptor, "Distortion", "D", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aFilterAdaptor, "Filter", "F", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBallsAdaptor, "Balls", "Bl", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aToneAdaptor, "Tone", "O", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, true, false);
    makeLampReadOnly(findParameterByID("L"), true);
    setTimeParametersWereAdded(4, 11, 16, 10, 20);
}

} // namespace QZ::VANE::COMP
