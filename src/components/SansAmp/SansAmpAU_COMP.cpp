/*
 * Registers the pedal's parameters with their display text and links them to the kernel through
 * the unit's adaptors. Registration has to come before initParameters, which looks a parameter up
 * by name and does nothing if it is not there yet. The two stringizers only format a 0 to 1 value
 * for display and leave the parameter unchanged.
 */
#include "src/components/SansAmp/SansAmpAU_COMP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

// Splits the range at 0.5 into two crossfades: 0.25 gives 50% Tweed and 50% British, 0.75 gives
// 50% British and 50% California. At exactly 0.5 the upper branch runs and shows 100% British, 0%
// California.
void SansAmpAU::ampStringizer(float value, std::string& text, Component*)
{
    char buffer[64];
    const float u = 2.0f * value;
    if (u >= 1.0f)
        std::snprintf(buffer, sizeof(buffer), "%3.0f%% British / %3.0f%% California",
                      static_cast<double>((1.0f - (u - 1.0f)) * 100.0f), static_cast<double>((u - 1.0f) * 100.0f));
    else
        std::snprintf(buffer, sizeof(buffer), "%3.0f%% Tweed / %3.0f%% British", static_cast<double>((1.0f - u) * 100.0f),
                      static_cast<double>(200.0f * value));
    text = buffer;
}

void SansAmpAU::micposStringizer(float value, std::string& text, Component*)
{
    char buffer[32];
    // The comparison is strict, so 0.5 still reads 100% Off-Axis, while 0.75 reads 50% Far.
    if (2.0f * value > 1.0f)
        std::snprintf(buffer, sizeof(buffer), "%3.0f%% Far", static_cast<double>((2.0f * value - 1.0f) * 100.0f));
    else
        std::snprintf(buffer, sizeof(buffer), "%3.0f%% Off-Axis", static_cast<double>(200.0f * value));
    text = buffer;
}

void SansAmpAU::initParameters()
{
    // The name must match the one used at registration; after a rename there, this default would
    // silently no longer be set.
    if (ParameterBase* cab = findParameterByName("Cab&Mic"))
        cab->setDefaultValue(true);
}

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void SansAmpAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDriveAdaptor, "Drive", "D", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, true, false);
    registerParameter<float>(&m_aAmpAdaptor, "Amp", "A", ampStringizer, true, false);
    registerParameter<bool>(&m_aCleanAdaptor, "Clean", "C", CONV::on_off, true, false);
    registerParameter<bool>(&m_aCabMicAdaptor, "Cab&Mic", "CM", CONV::on_off, true, false);
    registerParameter<float>(&m_aMicPosAdaptor, "Mic Position", "MP", micposStringizer, true, false);
    registerParameter<float>(&m_aHotAdaptor, "Hot", "H", CONV::zero_to_ten, true, false);
    // The lookup goes by the short ID "L", so this has to follow the registration of the lamp.
    makeLampReadOnly(findParameterByID("L"), true);
    setTimeParametersWereAdded(4, 11, 29, 11, 24);
}

} // namespace QZ::VANE::COMP
