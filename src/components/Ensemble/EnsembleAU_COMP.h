// The ensemble's audio unit: thirteen parameters on the chorus / vibrato
// kernel ("Lamp" only shows the LFO) and the kernel's delay memory, which
// stays here, outside the byte-copied audio data.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/Ensemble/EnsembleAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class EnsembleAU : public DSPWrappingAU<EnsembleAU, EnsembleAudioData> {
public:
    void registerParameters() override;

    // Sizes the delay memory for the rate and aims both copies' kernels at it.
    void prepareStorage(EnsembleAudioData& data, float sampleRate);

    // "Vibrato" from 0.5, else "Chorus".
    static void ensemble_mode(float x, std::string& text, Component* component);
    // The vibrato rate in Hz, or as a note value while "Tempo Sync" is on.
    static void ensemble_vibrato_rate(float x, std::string& text, Component* component);

private:
    using K = QZ::DSP::VaneEnsemble;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<EnsembleAudioData, float, Setter>;
    template <auto Setter>
    using BoolAdaptor = KernelSetterAdaptor<EnsembleAudioData, bool, Setter>;

    FloatAdaptor<&K::setParamVolume> m_aVolumeAdapterAdaptor;
    BoolAdaptor<&K::setParamMode> m_aModeAdapterAdaptor;
    FloatAdaptor<&K::setParamChorusIntens> m_aChorusIntensityAdapterAdaptor;
    FloatAdaptor<&K::setParamVibratoDepth> m_aVibratoDepthAdapterAdaptor;
    FloatAdaptor<&K::setParamVibratoRate> m_aVibratoRateAdapterAdaptor;
    FloatAdaptor<&K::setParamBass> m_aBassAdapterAdaptor;
    FloatAdaptor<&K::setParamMid> m_aMidAdapterAdaptor;
    FloatAdaptor<&K::setParamTreble> m_aTrebleAdapterAdaptor;
    FloatAdaptor<&K::setParamMix> m_aMixAdapterAdaptor;
    FloatAdaptor<&K::setParamDelay> m_aDelayAdapterAdaptor;
    BoolAdaptor<&K::setParamTempoSync> m_aSyncAdapterAdaptor;
    KernelLampAdaptor<EnsembleAudioData, &K::displayLfoLamp> m_aLFOLampAdapterAdaptor;
    FloatAdaptor<&K::setParamStereo> m_aStereoAdapterAdaptor;

    QZ::DSP::DelayMemory m_aDelayMemory;
};

} // namespace QZ::VANE::COMP
