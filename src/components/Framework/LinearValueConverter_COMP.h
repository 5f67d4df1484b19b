// Linear mapping of a real range [minimum, maximum] onto 0..1.
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

namespace QZ::VANE::COMP {

// Stays abstract: the component's own class derived from it says where the
// value goes (onValueChanged, getRealValue). The owner passes distinct ends;
// equal ends would divide by zero in real2Normed.
template <typename T>
class LinearValueConverter : public ValueAdaptor<T> {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int>,
                  "LinearValueConverter serves float and int parameters");

public:
    LinearValueConverter(float minimum, float maximum) : m_fMinimum(minimum), m_fMaximum(maximum) {}

    // (v - minimum) / (maximum - minimum) in single precision, not clamped.
    float real2Normed(const T& real) const override
    {
        return (static_cast<float>(real) - m_fMinimum) / (m_fMaximum - m_fMinimum);
    }

    // minimum + n * (maximum - minimum); int results are rounded half to even
    // (explicitly, so the audio thread's rounding mode does not matter).
    T normed2Real(const float& normed) const override
    {
        const float real = m_fMinimum + normed * (m_fMaximum - m_fMinimum);
        if constexpr (std::is_same_v<T, int>)
            return QZ::GP::roundHalfEvenToInt32(real);
        else
            return real;
    }

    float getMinimum() const { return m_fMinimum; }
    float getMaximum() const { return m_fMaximum; }
    void setRange(float minimum, float maximum)
    {
        m_fMinimum = minimum;
        m_fMaximum = maximum;
    }

protected:
    float m_fMinimum;
    float m_fMaximum;
};

} // namespace QZ::VANE::COMP
