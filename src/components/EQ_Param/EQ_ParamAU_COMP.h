// The "Param EQ"'s audio unit: seven parameters, each handing its normalised
// value to one setter of the parametric kernel, which maps it; "Freq 1"
// starts at 0.4 (317 Hz) and "Freq 2" at 0.6 (1262 Hz).
#pragma once

#include "src/components/EQ_Param/EQ_ParamAudioData_COMP.h"
#include "src/components/Framework/EQCurveAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// "%4.0f Hz" of a band frequency (20 x 1000^x); without a component the text
// is left as it was.
void getFrequencyString(float x, std::string& text, Component* component);

class EQ_ParamAU : public EQCurveAU<EQ_ParamAU, EQ_ParamAudioData> {
    using Kernel = QZ::DSP::EQ_Param;

public:
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setVolume>;
    using m_aFreq_1AdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setFreq_1>;
    using m_aGain_1AdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setGain_1>;
    using m_aBandWidth_1AdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setBandwidth_1>;
    using m_aFreq_2AdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setFreq_2>;
    using m_aGain_2AdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setGain_2>;
    using m_aBandWidth_2AdaptorAdaptor = KernelSetterAdaptor<EQ_ParamAudioData, float, &Kernel::setBandwidth_2>;

    void registerParameters() override;
    void initParameters() override;

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aFreq_1AdaptorAdaptor m_aFreq_1Adaptor;
    m_aGain_1AdaptorAdaptor m_aGain_1Adaptor;
    m_aBandWidth_1AdaptorAdaptor m_aBandWidth_1Adaptor;
    m_aFreq_2AdaptorAdaptor m_aFreq_2Adaptor;
    m_aGain_2AdaptorAdaptor m_aGain_2Adaptor;
    m_aBandWidth_2AdaptorAdaptor m_aBandWidth_2Adaptor;
};

} // namespace QZ::VANE::COMP
