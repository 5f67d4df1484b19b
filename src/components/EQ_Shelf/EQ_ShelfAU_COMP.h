// The "Shelf EQ"'s audio unit: five parameters, each handing its normalised
// value to one setter of the shelving kernel, which maps it; "Lo Freq" starts
// at 0.4 (191 Hz) and "Hi Freq" at 0.6 (2091 Hz).
#pragma once

#include "src/components/EQ_Shelf/EQ_ShelfAudioData_COMP.h"
#include "src/components/Framework/EQCurveAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// "%4.0f Hz" of the low corner (40 x 50^x) and of the high corner (200 x 50^x);
// without a component the text is left as it was.
void getFrequency1String(float x, std::string& text, Component* component);
void getFrequency2String(float x, std::string& text, Component* component);

class EQ_ShelfAU : public EQCurveAU<EQ_ShelfAU, EQ_ShelfAudioData> {
    using Kernel = QZ::DSP::EQ_Shelf;

public:
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<EQ_ShelfAudioData, float, &Kernel::setVolume>;
    using m_aFreq_1AdaptorAdaptor = KernelSetterAdaptor<EQ_ShelfAudioData, float, &Kernel::setFreq_1>;
    using m_aGain_1AdaptorAdaptor = KernelSetterAdaptor<EQ_ShelfAudioData, float, &Kernel::setGain_1>;
    using m_aFreq_2AdaptorAdaptor = KernelSetterAdaptor<EQ_ShelfAudioData, float, &Kernel::setFreq_2>;
    using m_aGain_2AdaptorAdaptor = KernelSetterAdaptor<EQ_ShelfAudioData, float, &Kernel::setGain_2>;

    void registerParameters() override;
    void initParameters() override;

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aFreq_1AdaptorAdaptor m_aFreq_1Adaptor;
    m_aGain_1AdaptorAdaptor m_aGain_1Adaptor;
    m_aFreq_2AdaptorAdaptor m_aFreq_2Adaptor;
    m_aGain_2AdaptorAdaptor m_aGain_2Adaptor;
};

} // namespace QZ::VANE::COMP
