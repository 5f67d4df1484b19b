/*
 * Registers the amplifier's parameters, marks its switches and keeps the kernel's mode applied.
 * The four mode switches are separate int parameters, so init calls applyMode on the internal copy
 * and resume calls it on the data reached through the rack blocker. In both, the base class goes
 * first.
 */
#include "src/components/Rectifier/RectifierAU_COMP.h"

#include "src/components/Rectifier/RectifierGainStreamConverter_COMP.h"

namespace QZ::VANE::COMP {

void RectifierAU::registerParameters()
{
    TubeAmpAU::registerParameters();
    registerParameter<float>(&m_aMasterAdaptor, "Master", "Mast", CONV::zero_to_eleven, true, false);
    Parameter<float>* gain = registerParameter<float>(&m_aGainAdaptor, "Gain", "Gn", CONV::zero_to_eleven, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "Bs", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidAdaptor, "Mid", "Mid", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "Trb", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aPresenceAdaptor, "Presence", "Prs", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aVariacAdaptor, "Variac", "Var", CONV::variac, true, false);
    registerParameter<float>(&m_aSagAdaptor, "Sag", "Sg", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aResponseAdaptor, "Response", "Rsp", CONV::zero_to_ten, true, false);
    registerParameter<int>(&m_aModeCleanAdaptor, "Clean", "Cl", CONV::on_off, true, false);
    registerParameter<int>(&m_aModeRawAdaptor, "Raw", "Rw", CONV::on_off, true, false);
    registerParameter<int>(&m_aModeVintageAdaptor, "Vintage", "Vn", CONV::on_off, true, false);
    registerParameter<int>(&m_aModeModernAdaptor, "Modern", "Md", CONV::on_off, true, false);
    registerParameter<float>(&m_aBiasAdaptor, "Bias", "Bias", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aHZAdaptor, "Power", "Hz", CONV::hz, true, false);

    // The lookups use the IDs given above, so both loops must follow the registrations, and a
    // renamed ID must change here too.
    for (const char* id : {"Cl", "Rw", "Vn", "Md", "Hz"})
        findParameterByID(id)->setFlag(ParameterBase::kSwitch, true);
    // "Hz" is missing from this list: it is a switch, but only the four mode parameters are closed
    // to modulation here.
    for (const char* id : {"Cl", "Rw", "Vn", "Md"})
        findParameterByID(id)->setFlag(ParameterBase::kNoModulation, true);
    m_pGainConverter = new RectifierGainStreamConverter();
    // The parameter takes over the converter, so the pointer kept in the unit must not be deleted
    // as well.
    gain->setStreamConverter(m_pGainConverter, true); // owned: flag 0x20
}

// "Power" (the mains frequency) starts at 60 Hz.
void RectifierAU::initParameters()
{
    findParameterByName("Power")->setDefaultValue(1.0f);
}

void RectifierAU::init()
{
    TubeAmpAU::init();
    m_aInternalCopy.applyMode();
}

void RectifierAU::resume()
{
    TubeAmpAU::resume();
    // Stays in scope until the function ends, so it outlives the use of data. When audioData
    // returns null, no mode is applied here.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (RectifierAudioData* data = audioData(blocker))
        data->applyMode();
}

} // namespace QZ::VANE::COMP
