/*
 * Publishes the amplifier's twelve parameters to the host. Each call ties an adaptor member of the
 * unit to a name, a short ID and a text converter, and the panel tables find the parameters by
 * those same names.
 */
#include "src/components/Zedo800/Zedo800AU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the amplifier's own parameters in their order: saved
// in presets and chunks, adaptors owned by the unit.
void Zedo800AU::registerParameters()
{
    // The base class has to go first, since it registers "On/Off" ahead of the rest.
    TubeAmpAU::registerParameters();
    registerParameter<float>(&m_aPreAmpAdaptor, "Pre Amp Volume", "V1", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMasterVolumeAdaptor, "Master Volume", "V2", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "M", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aPresenceAdaptor, "Presence", "Pr", CONV::zero_to_ten, true, false);
    // A bool shown through the hz converter; it drives the kernel's setParamHz, so it selects a
    // mains frequency and does not switch the amplifier off.
    registerParameter<bool>(&m_aPowerAdaptor, "Power", "Pw", CONV::hz, true, false);
    registerParameter<float>(&m_aVariacAdaptor, "Variac", "Var", CONV::variac, true, false);
    registerParameter<float>(&m_aSagAdaptor, "Sag", "Sg", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aResponseAdaptor, "Response", "Rsp", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBiasAdaptor, "Bias", "Bi", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aBoostAdaptor, "Boost", "Hg", CONV::on_off, true, false);
}

} // namespace QZ::VANE::COMP
