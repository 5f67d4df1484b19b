// Conversion between a parameter's real value (what the audio code uses) and
// its normalised value in 0..1 (what panels, hosts and modulation speak).
#pragma once

#include "gp/src/Common/Rounding_GP.h"

#include <type_traits>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::COMP {

// Base conversions: float maps to itself, bool to 0/1, int to itself (so the
// normalised range of the plain int converter holds only 0 and 1; int
// parameters with more values use LinearValueConverter<int>). Rounding is
// "half to even" written out, independent of the audio thread's rounding mode:
// for bool 0.5 is false and anything above true.
//
// The destructor is virtual so that a parameter owning its converter may free
// it through the base pointer.
template <typename T>
class ValueConverter {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, int>,
                  "ValueConverter serves float, bool and int parameters");

public:
    virtual ~ValueConverter() = default;

    virtual float real2Normed(const T& real) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return real ? 1.0f : 0.0f;
        else
            return static_cast<float>(real);
    }

    virtual T normed2Real(const float& normed) const
    {
        if constexpr (std::is_same_v<T, float>)
            return normed;
        else if constexpr (std::is_same_v<T, bool>)
            return QZ::GP::roundHalfEvenToInt32(normed) != 0; // NaN gives false
        else
            return QZ::GP::roundHalfEvenToInt32(normed);
    }

    // The converter's own stored state; none here.
    virtual void load(QZ::GP::Stream&) {}
    virtual void save(QZ::GP::Stream&) {}
};

} // namespace QZ::VANE::COMP
