// The audio data of the Vezavadez Amp: the kernel by value, then the voicing
// mode (0 Clean, 1 Raw, 2 Vintage, 3 Modern), which the four mode switches
// read and write. It is copied with the rest of the data.
#pragma once

#include "dsp/src/VaneRectifier_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

#include <atomic>
#include <cstdint>

namespace QZ::VANE::COMP {

class RectifierAudioData : public DSPWrappingAudioData<QZ::DSP::VaneRectifier, 2, 2> {
public:
    int32_t getMode() const
    {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_iMode)).load(std::memory_order_relaxed);
    }
    void setMode(int32_t mode) { std::atomic_ref<int32_t>(m_iMode).store(mode, std::memory_order_relaxed); }

    // The mode the data holds, handed to the kernel.
    void applyMode() { getKernel().setParamMode(getMode()); }

private:
    int32_t m_iMode = QZ::DSP::VaneRectifier::eClean;
};

} // namespace QZ::VANE::COMP
