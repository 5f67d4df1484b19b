/*
 * Publishes the pedal's controls as named parameters, each tied to an adaptor member that passes
 * the value to the kernel. The panel tables in DemonUI refer to these parameters by their long
 * names, so a rename here must be repeated there.
 */
#include "src/components/Demon/DemonAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void DemonAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aGainAdaptor, "Gain", "G", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "M", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aScoopAdaptor, "Scoop", "S", CONV::on_off, true, false);
    registerParameter<float>(&m_aBottomFAdaptor, "Bottom Freq", "O", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBoostFAdaptor, "Boost Freq", "BO", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassFAdaptor, "Bass Freq", "FB", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidFAdaptor, "Mid Freq", "FM", CONV::zero_to_ten, true, false);
    // The ID is "R" because "T" already belongs to Treble; IDs have to stay distinct for lookups
    // such as the one for the lamp.
    registerParameter<float>(&m_aTrebleFAdaptor, "Treble Freq", "R", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBrightFAdaptor, "Bright Freq", "FR", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::zero_to_ten, true, false);
    // Found by the ID given in the line above, so both strings must change together.
    makeLampReadOnly(findParameterByID("L"), true);
    setTimeParametersWereAdded(4, 11, 16, 10, 22);
}

} // namespace QZ::VANE::COMP
