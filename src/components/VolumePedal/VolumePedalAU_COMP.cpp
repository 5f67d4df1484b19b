/*
 * Registers the four pedal parameters, pairing each kernel setter adaptor with a display text.
 */
#include "src/components/VolumePedal/VolumePedalAU_COMP.h"

#include "src/components/Framework/Conv_COMP.h"
#include "src/components/VolumePedal/VolumePedalConv_COMP.h"

namespace QZ::VANE::COMP {

void VolumePedalAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aPedalAdaptor, "Pedal", "Pd", CONV::percent, true, false);
    // The text function only formats: the setter gets the plain value, so changing the dB formula
    // does not change the sound.
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "Vol", VOLUMEPEDAL::volumepedal_volume, true, false);
    registerParameter<float>(&m_aMinAdaptor, "Min Volume", "Min", VOLUMEPEDAL::volumepedal_min, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Half Volume", "Mid", CONV::percent, true, false);
}

} // namespace QZ::VANE::COMP
