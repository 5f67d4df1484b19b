// The adaptor of a parameter that a kernel setter takes as it is (identity
// conversion): keeps the last value it passed on, which is what reading the
// parameter returns.
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

template <class D, void (D::Kernel::*Set)(float)>
class KernelSetterAdaptor : public ValueAdaptor<float> {
public:
    void onValueChanged(ComponentAudioData* data, const float& value) override
    {
        m_fValue.store(value, std::memory_order_relaxed);
        (static_cast<D*>(data)->m_aKernel.*Set)(value);
    }
    float getRealValue(ComponentAudioData*) override { return m_fValue.load(std::memory_order_relaxed); }

private:
    // Written from the thread that sets the parameter (user interface or
    // host automation), read by the panels.
    std::atomic<float> m_fValue{0.5f};
};

} // namespace QZ::VANE::COMP
