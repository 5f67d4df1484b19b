// "Color Strength" is stored as the phaser's feedback magnitude (0.15, 0.40,
// 0.74 or 0.85), not as its knob position 0..3: any stored number loads as
// the nearest of the four.
#pragma once

#include "src/components/Framework/StreamValueConverter_COMP.h"

namespace QZ::VANE::COMP {

class ColorStrengthStreamConverter : public StreamValueConverter<float> {
public:
    // Feedback magnitudes of "Low", "Medium", "Normal", "High".
    static const float s_conversionTable[4];

    // The position rounded to the nearest integer, held to 0..3.
    static int indexOf(float position);

    // The table value of the position.
    float real2Streamed(const float& position) const override;
    // The position of the table entry nearest to the stored value (the
    // earlier one on a tie).
    float streamed2Real(const float& stored) const override;
};

} // namespace QZ::VANE::COMP
