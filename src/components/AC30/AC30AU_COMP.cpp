/*
 * Ties each adaptor member to a name, a short ID and a function that writes its value as text.
 * registerParameters has to run before initParameters, because the latter looks the parameters up
 * by name to change their defaults.
 */
#include "src/components/AC30/AC30AU_COMP.h"
#include <cstdio>

namespace QZ::VANE::COMP {

// "On/Off" first, then the amplifier's own parameters in their order: saved
// in presets and chunks, adaptors owned by the unit.
void AC30AU::registerParameters()
{
    // The base call comes first because registration order is the saved order; a parameter
    // inserted in the middle would shift all those after it.
    TubeAmpAU::registerParameters();
    registerParameter<float>(&m_aNormalVolumeAdapter, "Normal Volume", "Vol", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBrilliantAdapter, "Brilliant Volume", "Br", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdapter, "Treble", "Tb", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdapter, "Bass", "Bs", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aToneCutAdapter, "Tone Cut", "Tc", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTremoloSpeedAdapter, "Tremolo Speed", "TSp", AC30_TremSpeed, true, false);
    registerParameter<float>(&m_aTremoloDepthAdapter, "Tremolo Depth", "TDt", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aHzAdapter, "Power", "Hz", CONV::hz, true, false);
    registerParameter<float>(&m_aVariacAdapter, "Variac", "Vr", CONV::variac, true, false);
    registerParameter<float>(&m_aSagAdapter, "Sag", "Sg", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aResponseAdapter, "Response", "Rsp", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBiasAdapter, "Bias", "Bia", CONV::zero_to_ten, true, false);
    // Looked up by the short ID, not by the name "Power", so it has to follow the registration
    // above.
    findParameterByID("Hz")->setFlag(ParameterBase::kSwitch, true);
}

// For example, 0 gives 2.00 Hz, 0.5 gives 4.50 Hz and 1 gives 7.00 Hz.
void AC30_TremSpeed(float value, std::string& text, Component*)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2f Hz", static_cast<double>(5.0f * value + 2.0f));
    text = buffer;
}

void AC30AU::initParameters()
{
    // The strings must match the registered names exactly, since the lookup result is used at
    // once.
    for (const char* name : {"Normal Volume", "Tone Cut", "Tremolo Depth"})
        findParameterByName(name)->setDefaultValue(0.0f);
}

} // namespace QZ::VANE::COMP
