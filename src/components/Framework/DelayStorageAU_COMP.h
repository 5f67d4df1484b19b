// Base of the audio units whose kernel keeps delay lines or rings in memory
// outside the byte-copied audio data (the delays and reverbs).
//
// The unit owns the memory (a DelayMemory, allocated off the audio thread and
// freed once, when the unit goes); the kernels of the internal copy and of
// the live copy only point at it. Before a new sample rate reaches the
// kernel (the component is suspended then, so the kernel cannot run) the
// memory is sized for the kernel at that rate, reallocated only when the size
// changes, and both copies are aimed at it, so that every later byte copy
// reaches a valid block. The kernel clears what it uses in its rate update.
//
// The kernel type provides storageFloatsFor(sampleRate) and
// setStorage(float*, size).
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class DelayStorageAU : public DSPWrappingAU<AU, D> {
public:
    void prepareStorage(D& data, float sampleRate)
    {
        const std::size_t floats = D::Kernel::storageFloatsFor(sampleRate);
        if (m_aMemory.size() != floats)
            m_aMemory.reserve(floats);
        data.m_aKernel.setStorage(m_aMemory.data(), m_aMemory.size());
        this->m_aInternalCopy.m_aKernel.setStorage(m_aMemory.data(), m_aMemory.size());
    }

    const QZ::DSP::DelayMemory& getDelayMemory() const { return m_aMemory; }

private:
    QZ::DSP::DelayMemory m_aMemory;
};

} // namespace QZ::VANE::COMP
