// One metre of the metronome and the table of the 29 metres it offers.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::VANE::COMP {

struct Metrum {
    static constexpr uint32_t kAllBeats = 0xFFFFFFFFu;

    int32_t numerator = 0;   // metronome beats per bar
    int32_t denominator = 0; // compared and saved only
    float subdivision = 0.0f; // metronome beats per tempo beat
    uint32_t accentMask = 0; // bit n: beat n plays the click (else the clack)
    uint32_t clickMask = 0;  // bit n: beat n sounds at all
    const char* name = nullptr;

    // Equal in the five values that time and sound (the name is not compared).
    bool sameAs(const Metrum& other) const
    {
        return numerator == other.numerator && denominator == other.denominator &&
               subdivision == other.subdivision && accentMask == other.accentMask && clickMask == other.clickMask;
    }
};

// The menu's metres in menu order.
const std::vector<Metrum>& metrumTable();

} // namespace QZ::VANE::COMP
