// Audio data that wraps one DSP kernel by value: the channel pointers and
// output buffers of ComponentAudioDataBase, then the kernel. The kernel owns
// no heap memory, so the byte copies between the live data and the audio
// unit's internal copy carry its whole state.
#pragma once

#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

template <class K, int N, int M>
class DSPWrappingAudioData : public ComponentAudioDataBase<N, M> {
public:
    using Kernel = K;

    // Registers the kernel for tempo and position; kernels that ignore them
    // keep TimeInfoListener's empty operations.
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override
    {
        manager.registerListener(&m_aKernel);
    }

    // Run by the audio unit's init and deInit on its internal copy.
    void initData() { m_aKernel.init(); }
    void deInitData() { m_aKernel.deInit(); }

    K& getKernel() { return m_aKernel; }
    const K& getKernel() const { return m_aKernel; }

    alignas(16) K m_aKernel;
};

} // namespace QZ::VANE::COMP
