// The Pitch Pedal's audio unit: eight parameters on the pitch shifter kernel
// and the kernel's delay memory (up to 262144 stereo frames), which stays
// here, outside the byte-copied audio data.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/Dizuva/DizuvaAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// "+12", "-24", " 0": the whole semitones of a shift.
void ConvPitchString(float x, std::string& text, Component* component);
// "+50 ct", "  0 ct": the detune in cents.
void ConvDetuneString(float x, std::string& text, Component* component);
// "31.6 ms": the sweep centre that plays.
void ConvTimeString(float x, std::string& text, Component* component);

class DizuvaAU : public DSPWrappingAU<DizuvaAU, DizuvaAudioData> {
public:
    void registerParameters() override;
    // Fully wet, both pitch ends at 0 semitones, no feedback.
    void initParameters() override;

    // Sizes the delay memory for the rate and aims both copies' kernels at it.
    void prepareStorage(DizuvaAudioData& data, float sampleRate);

private:
    using K = QZ::DSP::Dizuva2;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<DizuvaAudioData, float, Setter>;

    FloatAdaptor<&K::setParamWet> m_aDryAdaptorAdaptor;
    FloatAdaptor<&K::setParamPedal> m_aPedalAdaptorAdaptor;
    FloatAdaptor<&K::setParamDizuvaDelay> m_aDelayAdaptorAdaptor;
    FloatAdaptor<&K::setParamMinPitchShift> m_aMinShiftAdaptorAdaptor;
    FloatAdaptor<&K::setParamMaxPitchShift> m_aMaxShiftAdaptorAdaptor;
    FloatAdaptor<&K::setParamMinDetune> m_aMinDetuneAdaptorAdaptor;
    FloatAdaptor<&K::setParamMaxDetune> m_aMaxDetuneAdaptorAdaptor;
    FloatAdaptor<&K::setParamFeedback> m_aFeedbackAdaptorAdaptor;

    QZ::DSP::DelayMemory m_aDelayMemory;
};

} // namespace QZ::VANE::COMP
