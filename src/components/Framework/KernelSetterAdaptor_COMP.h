// The adaptor of a parameter that drives one setter of a DSP kernel embedded
// in the audio data: it keeps the last real value it passed on and calls the
// setter with it. The converter is the identity (a float's real value is its
// normalised value 0..1, a bool is on from above 0.5).
//
//   using m_aBassAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &VaneZeruz::setParamBass>;
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

template <class D, class T, auto Setter>
class KernelSetterAdaptor : public ValueAdaptor<T> {
public:
    void onValueChanged(ComponentAudioData* data, const T& value) override
    {
        m_aValue.store(value, std::memory_order_relaxed);
        (static_cast<D*>(data)->getKernel().*Setter)(value);
    }
    T getRealValue(ComponentAudioData*) override { return m_aValue.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_aValue{T()};
};

} // namespace QZ::VANE::COMP
