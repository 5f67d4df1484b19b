/*
 * Builds the amplifier's parameter list by tying a member adaptor to a name, a short ID and a text
 * function, after the base class has registered its own. The panel tables find these parameters by
 * name, so a renamed one must be renamed there too.
 */
#include "src/components/Bassman/BassmanAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the amplifier's own parameters in their order: saved
// in presets and chunks, adaptors owned by the unit.
void BassmanAU::registerParameters()
{
    TubeAmpAU::registerParameters();
    registerParameter<float>(&m_aVol1Adaptor, "Volume Bright", "VB", CONV::one_to_twelve, true, false);
    registerParameter<float>(&m_aVol2Adaptor, "Volume Normal", "VN", CONV::one_to_twelve, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::one_to_twelve, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "M", CONV::one_to_twelve, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::one_to_twelve, true, false);
    registerParameter<float>(&m_aPresenceAdaptor, "Presence", "Pr", CONV::one_to_twelve, true, false);
    // Drives setParamHz and takes its text from CONV::hz, so it is separate from the "On/Off"
    // parameter.
    registerParameter<bool>(&m_aPowerAdaptor, "Power", "Pw", CONV::hz, true, false);
    registerParameter<float>(&m_aVariacAdaptor, "Variac", "Var", CONV::variac, true, false);
    registerParameter<float>(&m_aSagAdaptor, "Sag", "Sg", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aResponseAdaptor, "Response", "Rsp", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBiasAdaptor, "Bias", "Bi", CONV::zero_to_ten, true, false);
    // The lookup uses the short ID from the registration above and has to follow it.
    findParameterByID("Pw")->setFlag(ParameterBase::kSwitch, true);
}

} // namespace QZ::VANE::COMP
