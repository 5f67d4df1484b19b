/*
 * Sets up the rotary speaker's parameters: their names, display texts, adaptors and two defaults.
 * A changed value goes through its adaptor to one kernel setter, and the two switches arrive there
 * as 0 or 1.
 */
#include "src/components/Rotator/RotatorAU_COMP.h"

namespace QZ::VANE::COMP {

// Exactly 0.5 already reads "Fast".
void slow_fast(float x, std::string& text, Component*)
{
    text = x >= 0.5f ? "Fast" : "Slow";
}

void bass_to_treble(float x, std::string& text, Component*)
{
    CONV::between(x, text, "Bass", "Treble");
}

// The base init runs first; the mode is then set on the kernel inside the unit's internal copy.
void RotatorAU::init()
{
    DSPWrappingAU::init();
    m_aInternalCopy.m_aKernel.setKVCompatibilityMode(true);
}

// The base class registers its parameters first, so the fourteen here follow them. Adaptors are
// passed by address and are members of this unit, so the unit must outlive their use.
void RotatorAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<bool>(&m_aSlowFastAdaptorAdaptor, "Speed", "SF", slow_fast, true, false)
        ->setFlag(ParameterBase::kSwitch, true);
    registerParameter<float>(&m_aBalanceAdaptorAdaptor, "Balance", "B", bass_to_treble, true, false);
    registerParameter<float>(&m_aPanAdaptorAdaptor, "Pan", "P", CONV::left_to_right, true, false);
    registerParameter<float>(&m_aDistanceAdaptorAdaptor, "Distance", "D", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrblSlowAdaptorAdaptor, "Treble Slow", "TS", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrblFastAdaptorAdaptor, "Treble Fast", "TF", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrblAccelAdaptorAdaptor, "Treble Accel", "TA", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrblSpreadAdaptorAdaptor, "Treble Spread", "TSp", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassSlowAdaptorAdaptor, "Bass Slow", "BS", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassFastAdaptorAdaptor, "Bass Fast", "BF", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAccelAdaptorAdaptor, "Bass Accel", "BA", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassSpreadAdaptorAdaptor, "Bass Spread", "BSp", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aCabinetToneAdaptorAdaptor, "Cabinet Tone", "CTn", CONV::on_off, true, false)
        ->setFlag(ParameterBase::kSwitch, true);
    registerParameter<float>(&m_aWetAdaptorAdaptor, "Wet", "Wt", CONV::percent, true, false);
}

// Must run after registerParameters, since it finds parameters by name and uses the result at
// once. The names must be spelled exactly as registered there.
void RotatorAU::initParameters()
{
    findParameterByName("Cabinet Tone")->setDefaultValue(true);
    findParameterByName("Wet")->setDefaultValue(1.0f);
}

} // namespace QZ::VANE::COMP
