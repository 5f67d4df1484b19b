// Audio data that embeds one DSP kernel K by value behind its N input and M
// output channels: the common audio data of the effect components.
//
// The kernel lives inside the byte-copied data (see ComponentAudioData), so
// it must stay valid when copied byte for byte: it keeps its state in fixed
// arrays and reaches larger memory (delay lines) only through pointers into
// storage its audio unit owns.
#pragma once

#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

template <class K, int N, int M>
class DSPWrappingAudioData : public ComponentAudioDataBase<N, M> {
public:
    using Kernel = K;

    // The kernel sits at a 16-byte boundary (or its own, stricter one) inside
    // the 32-byte aligned data, so its vectors load aligned.
    static constexpr std::size_t c_uKernelAlignment = alignof(K) > 16 ? alignof(K) : 16;

    DSPWrappingAudioData() = default;
    ~DSPWrappingAudioData() override = default;

    // The kernel receives the time information it asks for through its
    // getTimeInfoAspects (tempo, song position, the whole record).
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override
    {
        manager.registerListener(&m_aKernel);
    }

    // Run by the audio unit's init and deInit on its internal copy.
    void initData() { m_aKernel.init(); }
    void deInitData() { m_aKernel.deInit(); }

    // Stores a new sample rate or control period in the kernel and lets it
    // recompute what depends on them; nothing when both are unchanged.
    // Returns whether the kernel was updated.
    bool setKernelSampleRate(float sampleRate, int controlPeriod)
    {
        if (hasKernelSampleRate(sampleRate, controlPeriod))
            return false;
        m_aKernel.m_fSampleRate = sampleRate;
        m_aKernel.m_iControlPeriod = controlPeriod;
        m_aKernel.updateRateDependantValues();
        return true;
    }

    bool hasKernelSampleRate(float sampleRate, int controlPeriod) const
    {
        return m_aKernel.m_fSampleRate == sampleRate && m_aKernel.m_iControlPeriod == controlPeriod;
    }

    K& getKernel() { return m_aKernel; }
    const K& getKernel() const { return m_aKernel; }

    alignas(c_uKernelAlignment) K m_aKernel;
};

} // namespace QZ::VANE::COMP
