#include "src/components/FuzzAce/FuzzAceAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void FuzzAceAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aFuzzAdaptor, "Fuzz", "F", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, true, false);
    makeLampReadOnly(findParameterByID("L"), true);
    setTimeParametersWereAdded(4, 11, 16, 10, 18);
}

} // namespace QZ::VANE::COMP
