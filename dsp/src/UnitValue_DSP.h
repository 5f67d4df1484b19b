// A normalised setting as kernels take it: held to 0..1, with a value that is
// not a number read as 0, so that no setter call can poison a kernel's state.
#pragma once

namespace QZ::DSP {

inline float unitValue(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace QZ::DSP
