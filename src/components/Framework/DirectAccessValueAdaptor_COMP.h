// An adaptor that keeps its value in a field of the component's audio data,
// named by the field's byte position.
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <cstdint>
#include <cstring>

namespace QZ::VANE::COMP {

// For units with many plain switches and values: one adaptor per parameter,
// constructed with offsetof(TheAudioData, field). The value is copied byte for
// byte, so the field needs no particular alignment.
template <typename T>
class DirectAccessValueAdaptor : public ValueAdaptor<T> {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, bool>,
                  "DirectAccessValueAdaptor serves float and bool parameters");

public:
    explicit DirectAccessValueAdaptor(uint32_t position) : m_uPosition(position) {}

    void onValueChanged(ComponentAudioData* data, const T& real) override
    {
        std::memcpy(reinterpret_cast<unsigned char*>(data) + m_uPosition, &real, sizeof(T));
    }

    T getRealValue(ComponentAudioData* data) override
    {
        T real;
        std::memcpy(&real, reinterpret_cast<const unsigned char*>(data) + m_uPosition, sizeof(T));
        return real;
    }

    uint32_t getPosition() const { return m_uPosition; }

private:
    uint32_t m_uPosition;
};

} // namespace QZ::VANE::COMP
