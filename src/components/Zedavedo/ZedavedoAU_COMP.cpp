#include "src/components/Zedavedo/ZedavedoAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void ZedavedoAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "Vol", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aToneAdaptor, "Tone", "Tn", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDriveAdaptor, "Drive", "Dr", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "Lmp", CONV::on_off, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "Bs", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aCleanAdaptor, "Clean", "Cl", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBrightAdaptor, "Bright", "Br", CONV::zero_to_ten, true, false);
    makeLampReadOnly(findParameterByName("Lamp"), false);
}

} // namespace QZ::VANE::COMP
