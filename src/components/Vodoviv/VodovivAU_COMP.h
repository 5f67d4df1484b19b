// The octave divider's audio unit: seven parameters on the kernel (direct and
// octave levels, the two voice filters) and their texts.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Vodoviv/VodovivAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class VodovivAU : public DSPWrappingAU<VodovivAU, VodovivAudioData> {
public:
    void registerParameters() override;

    // Runs the kernel's per-sample step over the block: input channel 0 plus
    // channel 1 in, the same result to both outputs.
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);

    // "-Inf dB" below 1e-5, else "%2.1f dB" of the level.
    static void displayDirect(float v, std::string& text, Component* component);
    // The same for the octave level the kernel applies (0.5 v).
    static void displayOkt(float v, std::string& text, Component* component);
    // "%4.0f Hz" of the voice filters' cutoffs.
    static void displayCutoff1(float v, std::string& text, Component* component);
    static void displayCutoff2(float v, std::string& text, Component* component);
    // "%1.2f" of 0.56 v + 0.42.
    static void displayRes(float v, std::string& text, Component* component);

private:
    using K = QZ::DSP::VaneOctaver;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<VodovivAudioData, float, Setter>;

    FloatAdaptor<&K::setParamDirect> m_aDirectAdaptorAdaptor;
    FloatAdaptor<&K::setParamOct1Amp> m_aOct1AmpAdaptorAdaptor;
    FloatAdaptor<&K::setParamOct2Amp> m_aOct2AmpAdaptorAdaptor;
    FloatAdaptor<&K::setParamCutoff1> m_aCutoff1AdaptorAdaptor;
    FloatAdaptor<&K::setParamReso1> m_aReso1AdaptorAdaptor;
    FloatAdaptor<&K::setParamCutoff2> m_aCutoff2AdaptorAdaptor;
    FloatAdaptor<&K::setParamReso2> m_aReso2AdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
