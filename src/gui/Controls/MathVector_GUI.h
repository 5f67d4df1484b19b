// A point or direction of two floats in picture pixel coordinates, where
// pixel (i, j) covers the square i..i+1, j..j+1.
#pragma once

namespace QZ::VANE::TOOLS {

struct MathVector {
    float x = 0.0f;
    float y = 0.0f;
};

} // namespace QZ::VANE::TOOLS
