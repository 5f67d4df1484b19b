#include "src/components/RadoZev/RadoZevAU_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP {

RadoZevAU::RadoZevAU()
{
    const int32_t frames = QZ::DSP::VaneEnsemble::delayFramesFor(c_fLargestRate);
    float* storage = m_aDelayMemory.reserve(static_cast<std::size_t>(frames));
    // Every copy of the audio data starts from the internal copy and so
    // points at the same memory, which lives as long as the unit.
    m_aInternalCopy.getKernel().setDelayStorage(storage, frames);
}

// "On/Off" first, then the amplifier's own parameters in their order; every
// parameter carries the version stamp of the amplifier's release.
void RadoZevAU::registerParameters()
{
    TubeAmpAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptorAdaptor, "Volume", "V", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptorAdaptor, "Bass", "a", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidAdaptorAdaptor, "Mid", "M", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdaptorAdaptor, "Treble", "T", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aBrightAdaptorAdaptor, "Bright", "B", CONV::on_off, true, false);
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "R", &RadoZevAU::rateStringizer, true, false);
    registerParameter<float>(&m_aDepthAdaptorAdaptor, "Depth", "d", CONV::zero_to_ten, true, false);
    registerParameter<int>(&m_aVibChorusAdaptorAdaptor, "Ensemble Mode", "em", &RadoZevAU::modeStringizer, true,
                           false);
    setTimeParametersWereAdded(5, 2, 17, 13, 43);
}

// The ensemble starts "Off".
void RadoZevAU::initParameters()
{
    findParameterByID("em")->setDefaultValue(1);
}

void RadoZevAU::rateStringizer(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%1.1f Hz", QZ::DSP::ExpTable::getFreqFromPitch(22.0f * x - 16.0f));
}

void RadoZevAU::modeStringizer(float x, std::string& text, Component*)
{
    if (x > 0.5f)
        text = "Chorus";
    else if (x == 0.5f)
        text = "Off";
    else
        text = "Vibrato";
}

} // namespace QZ::VANE::COMP
