// Audio data that embeds the VevozIdu kernel: the data of an amplifier built
// on it, through which the cabinet head hands over its speaker load (table id
// 79000). No registered component uses it yet.
#pragma once

#include "dsp/src/VaneVevozIdu_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class VevozIduAudioData : public DSPWrappingAudioData<QZ::DSP::VaneVevozIdu, 2, 2> {
public:
    // The cabinet head's sender for table id 79000. No registered type has
    // that id, so the data is checked: audio data of another kind that
    // carries the id receives nothing.
    static void receiveSpeakerLoad(ComponentAudioData* data, int cabinetType, const float* row)
    {
        if (auto* amp = dynamic_cast<VevozIduAudioData*>(data))
            amp->m_aKernel.setCabinetImpedance(cabinetType, row);
    }
};

} // namespace QZ::VANE::COMP
