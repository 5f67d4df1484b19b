// The segments of a breakpoint envelope, run once per control tick as
// value = value x multiplier + addend.
//
// A segment's curve comes from its slope s in 0..1 (0.5 a straight line):
// e = 2s^2 for s <= 0.5, (4 - 2s)s - 1 above, and the curve factor
// k = (1/e - 1)^2, so that a segment from 0 to 1 passes e at its middle. A
// segment of N ticks from value a to target g runs the recursion with
// m = k^(1/N) and addend (g - a k) / (1 - k) x (1 - m), which lands on g after
// N ticks; k near 1 is a straight line.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class EnvelopeSegment {
public:
    // The level from which a release takes its full time when falling.
    static constexpr float kReleaseTop = 1.05f;

    // k of a slope; a slope of 0 or NaN counts as 0.5 (straight), the rest is
    // held to 0.001..0.999.
    static float curveFactor(float slope);

    // Whole ticks of a segment of exact length ticks: the remainder carries
    // the rounding from one segment to the next, so that a chain of segments
    // does not drift. At least one tick; a length that is not finite counts
    // as 0.
    static uint32_t ticksOf(float ticks, float& remainder);

    // The length in ticks of a release segment from start to target whose
    // full length is fullTicks: full from the reference levels (kReleaseTop
    // falling, 0 rising), proportionally shorter from a nearer level. Equal
    // start and target give 0.
    static float releaseTicks(float start, float target, float k, float fullTicks);

    // The recursion of a segment from start to target over ticks (>= 1).
    static void shape(float start, float target, float k, uint32_t ticks, float& multiplier, float& addend);
};

} // namespace QZ::DSP
