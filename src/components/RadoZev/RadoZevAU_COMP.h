// The Rado Zev's audio unit: eight parameters on the kernel ("Bright" drives
// the bright boost inverted) and the delay memory of the kernel's ensemble,
// which stays here, outside the byte-copied audio data.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/RadoZev/RadoZevAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class RadoZevAU : public TubeAmpAU<RadoZevAU, RadoZevAudioData> {
public:
    // The ensemble's memory serves every rate up to this one, so a rate
    // change never reallocates memory a kernel copy may still point at.
    static constexpr float c_fLargestRate = 384000.0f;

    RadoZevAU();

    void registerParameters() override;
    void initParameters() override;

    // "%1.1f Hz" of the vibrato rate, 3.2 Hz .. 11.6 Hz.
    static void rateStringizer(float x, std::string& text, Component* component);
    // "Chorus" above 0.5, "Off" at 0.5, "Vibrato" below.
    static void modeStringizer(float x, std::string& text, Component* component);

    RadoZevAudioData& internalCopy() { return m_aInternalCopy; }
    const float* delayMemory() const { return m_aDelayMemory.data(); }

private:
    using K = QZ::DSP::RadoZev;
    template <class T, auto Setter>
    using Plain = KernelSetterAdaptor<RadoZevAudioData, T, Setter>;

    static void sendBright(K& kernel, bool on) { kernel.setParamBright(!on); }

    Plain<float, &K::setParamVolume> m_aVolumeAdaptorAdaptor;
    Plain<float, &K::setParamBass> m_aBassAdaptorAdaptor;
    Plain<float, &K::setParamMid> m_aMidAdaptorAdaptor;
    Plain<float, &K::setParamTreble> m_aTrebleAdaptorAdaptor;
    KernelAdaptor<ValueAdaptor<bool>, RadoZevAudioData, &RadoZevAU::sendBright> m_aBrightAdaptorAdaptor;
    Plain<float, &K::setParamRate> m_aRateAdaptorAdaptor;
    Plain<float, &K::setParamDepth> m_aDepthAdaptorAdaptor;
    KernelAdaptor<LinearValueConverter<int>, RadoZevAudioData, &K::setParamVibChorSwitch> m_aVibChorusAdaptorAdaptor{
        0.0f, 2.0f};

    QZ::DSP::DelayMemory m_aDelayMemory;
};

} // namespace QZ::VANE::COMP
