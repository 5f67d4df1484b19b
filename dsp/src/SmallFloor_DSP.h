// floor(x) for -2^22 < x < 2^22, exact under every rounding mode of the
// calling thread: adding and taking away 1.5 x 2^23 rounds x to an integer
// within 1 of it (in whatever direction the processor rounds), which is then
// corrected down. Four dependent additions and a compare: shorter than the
// general floor of the baseline x86-64 instruction set (two conversions
// through an integer register), for recursions where it sits on the
// critical path.
#pragma once

namespace QZ::DSP {

inline float smallFloor(float x)
{
    constexpr float c_fRounder = 12582912.0f;
    const float r = (x + c_fRounder) - c_fRounder;
    return r > x ? r - 1.0f : r;
}

} // namespace QZ::DSP
