// The Big Fuzz Psi's audio unit: its parameters, each driving one setter of the
// kernel, and the read-only drive lamp.
#pragma once

#include "src/components/BigFuzzPsi/BigFuzzPsiAudioData_COMP.h"
#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

namespace QZ::VANE::COMP {

// Connects five controls to kernel setters, while the lamp goes the other way: its adaptor is
// built on the getter getLamp, and registerParameters marks the parameter read-only.
class BigFuzzPsiAU : public KernelAU<BigFuzzPsiAU, BigFuzzPsiAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<BigFuzzPsiAudioData, float, &QZ::DSP::BigFuzzPsi::setParamVolume>;
    using m_aSustainAdaptorAdaptor = KernelSetterAdaptor<BigFuzzPsiAudioData, float, &QZ::DSP::BigFuzzPsi::setParamSustain>;
    using m_aToneAdaptorAdaptor = KernelSetterAdaptor<BigFuzzPsiAudioData, float, &QZ::DSP::BigFuzzPsi::setParamTone>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<BigFuzzPsiAudioData, float, &QZ::DSP::BigFuzzPsi::setParamBass>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<BigFuzzPsiAudioData, float, &QZ::DSP::BigFuzzPsi::setParamTreble>;
    using m_aLampAdaptorAdaptor = KernelLampAdaptor<BigFuzzPsiAudioData, &QZ::DSP::BigFuzzPsi::getLamp>;

    // Registers Lamp between Tone and Bass, although its adaptor is declared last below; the calls
    // set the parameter order, not the members.
    void registerParameters() override;

private:
    // Held by value and registered by address, so these adaptors have to live as long as the
    // parameters that use them.
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aSustainAdaptorAdaptor m_aSustainAdaptor;
    m_aToneAdaptorAdaptor m_aToneAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
