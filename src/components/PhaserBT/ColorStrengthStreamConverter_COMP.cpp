/*
 * Converts between the knob position 0..3 and the stored feedback magnitude through one four-entry
 * table. Position 2.4 rounds to 2 and is stored as 0.74.
 */
#include "src/components/PhaserBT/ColorStrengthStreamConverter_COMP.h"

#include "gp/src/Common/Rounding_GP.h"

#include <cmath>

namespace QZ::VANE::COMP {

const float ColorStrengthStreamConverter::s_conversionTable[4] = {0.15f, 0.40f, 0.74f, 0.85f};

int ColorStrengthStreamConverter::indexOf(float position)
{
    const int32_t index = QZ::GP::roundHalfEvenToInt32(position); // NaN gives 0
    return index < 0 ? 0 : (index > 3 ? 3 : index);
}

float ColorStrengthStreamConverter::real2Streamed(const float& position) const
{
    return s_conversionTable[indexOf(position)];
}

float ColorStrengthStreamConverter::streamed2Real(const float& stored) const
{
    int nearest = 0;
    for (int i = 1; i < 4; ++i) {
        // The strict comparison keeps the earlier entry on a tie. A stored 0.5 lies 0.10 from 0.40
        // and 0.24 from 0.74, so it loads as 1.
        if (std::fabs(stored - s_conversionTable[i]) < std::fabs(stored - s_conversionTable[nearest]))
            nearest = i;
    }
    return static_cast<float>(nearest);
}

} // namespace QZ::VANE::COMP
