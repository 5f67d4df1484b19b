// Audio data that embeds one DSP kernel by value: N input and M output
// channels with their buffers, then the kernel, aligned for four-lane
// vectors. The kernel is copied with the data byte for byte, so it holds no
// pointer into itself (pointers to shared read-only tables are fine).
#pragma once

#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

template <class Kernel, int N, int M>
class DSPWrappingAudioData : public ComponentAudioDataBase<N, M> {
public:
    // The kernel receives tempo and position as its getTimeInfoAspects asks.
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override
    {
        manager.registerListener(&m_aKernel);
    }

    // The framework's init and deInit of the unit's internal copy reach the
    // kernel here.
    void initData() { m_aKernel.init(); }
    void deInitData() { m_aKernel.deInit(); }

    Kernel& kernel() { return m_aKernel; }
    const Kernel& kernel() const { return m_aKernel; }

    alignas(32) Kernel m_aKernel;
};

} // namespace QZ::VANE::COMP
