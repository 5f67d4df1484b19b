/*
 * Registers the octave divider's seven parameters, runs its kernel sample by sample and turns
 * parameter values into text. Each parameter reaches the kernel through the setter named in its
 * adaptor's type, while the display functions only format and leave the kernel untouched.
 */
#include "src/components/Vodoviv/VodovivAU_COMP.h"

#include "dsp/src/NumberText_DSP.h"

#include <cmath>

namespace QZ::VANE::COMP {

void VodovivAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aDirectAdaptorAdaptor, "Direct", "D", &VodovivAU::displayDirect, true, false);
    registerParameter<float>(&m_aOct1AmpAdaptorAdaptor, "Octave 1", "o1", &VodovivAU::displayOkt, true, false);
    registerParameter<float>(&m_aOct2AmpAdaptorAdaptor, "Octave 2", "o2", &VodovivAU::displayOkt, true, false);
    registerParameter<float>(&m_aCutoff1AdaptorAdaptor, "Cutoff 1", "C1", &VodovivAU::displayCutoff1, true, false);
    registerParameter<float>(&m_aReso1AdaptorAdaptor, "Resonance 1", "Res1", &VodovivAU::displayRes, true, false);
    registerParameter<float>(&m_aCutoff2AdaptorAdaptor, "Cutoff 2", "C2", &VodovivAU::displayCutoff2, true, false);
    registerParameter<float>(&m_aReso2AdaptorAdaptor, "Resonance 2", "Res2", &VodovivAU::displayRes, true, false);
}

int VodovivAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    // An unchecked cast, so data must be a VodovivAudioData, with both input and both output
    // pointers set.
    VodovivAudioData* d = static_cast<VodovivAudioData*>(data);
    const float* left = d->m_pInputs[0];
    const float* right = d->m_pInputs[1];
    float* outLeft = d->m_pOutputs[0];
    float* outRight = d->m_pOutputs[1];
    for (int i = 0; i < frames; ++i)
        d->m_aKernel.processSample(left[i], right[i], outLeft[i], outRight[i]);
    return frames;
}

void VodovivAU::displayDirect(float v, std::string& text, Component*)
{
    // Keeps zero and negative levels away from the logarithm. The limit of 1e-5 corresponds to
    // -100 dB.
    if (static_cast<double>(v) < 1e-5)
        text = "-Inf dB";
    else
        QZ::DSP::formatNumber(text, "%2.1f dB", std::log(v) * 8.68589f);
}

void VodovivAU::displayOkt(float v, std::string& text, Component* component)
{
    // Full level, v = 1, therefore reads -6.0 dB, and "-Inf dB" appears below v = 2e-5.
    displayDirect(0.5f * v, text, component);
}

void VodovivAU::displayCutoff1(float v, std::string& text, Component*)
{
    // The kernel class supplies the conversion to Hz, so the curve is not repeated here.
    QZ::DSP::formatNumber(text, "%4.0f Hz", K::cutoff1Hz(v));
}

void VodovivAU::displayCutoff2(float v, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%4.0f Hz", K::cutoff2Hz(v));
}

void VodovivAU::displayRes(float v, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%1.2f", K::resonance(v));
}

} // namespace QZ::VANE::COMP
