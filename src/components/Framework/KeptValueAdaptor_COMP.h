// The adaptor of a setting that the audio data only receives: it keeps the
// last value it passed on and reads that back (the audio data stores a
// derived value, such as a gain target, that cannot be turned back).
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

template <class D, typename T, void (D::*Set)(T)>
class KeptValueAdaptor : public ValueAdaptor<T> {
public:
    void onValueChanged(ComponentAudioData* data, const T& value) override
    {
        m_aValue.store(value, std::memory_order_relaxed);
        (static_cast<D*>(data)->*Set)(value);
    }
    T getRealValue(ComponentAudioData*) override { return m_aValue.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_aValue{T()};
};

} // namespace QZ::VANE::COMP
