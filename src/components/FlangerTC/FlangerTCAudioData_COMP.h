// The flanger's audio data: the frame's buffers and the three-mode flanger
// kernel, which is not an EffectBase (it processes one frame per call), so
// this data registers it at the time-info manager itself.
#pragma once

#include "dsp/src/FlangerTC_DSP.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class FlangerTCAudioData : public ComponentAudioDataBase<2, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override { manager.registerListener(&m_aKernel); }

    QZ::DSP::FlangerTC& getKernel() { return m_aKernel; }
    const QZ::DSP::FlangerTC& getKernel() const { return m_aKernel; }

    alignas(16) QZ::DSP::FlangerTC m_aKernel;
};

} // namespace QZ::VANE::COMP
