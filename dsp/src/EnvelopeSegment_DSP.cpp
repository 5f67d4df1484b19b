/*
 * Converts slopes, lengths and end levels into the multiplier and addend of an envelope recursion.
 * The k from curveFactor() goes into both releaseTicks() and shape(), and the whole count from
 * ticksOf() is the length shape() expects. Nothing is stored here: the caller keeps the rounding
 * remainder.
 */
#include "dsp/src/EnvelopeSegment_DSP.h"

#include <cmath>

namespace QZ::DSP {

float EnvelopeSegment::curveFactor(float slope)
{
    float s = slope;
    if (s == 0.0f || std::isnan(s))
        s = 0.5f;
    else if (s < 0.001f)
        s = 0.001f;
    else if (s > 0.999f)
        s = 0.999f;
    // The halves mirror each other: slope 0.25 gives e = 0.125 and k = 49, slope 0.75 gives e =
    // 0.875 and k = 1/49.
    const float e = s <= 0.5f ? 2.0f * s * s : (4.0f - 2.0f * s) * s - 1.0f;
    const float root = 1.0f / e - 1.0f;
    return root * root;
}

uint32_t EnvelopeSegment::ticksOf(float ticks, float& remainder)
{
    float wanted = ticks - remainder;
    if (!(wanted > 0.0f)) // also NaN
        wanted = 0.0f;
    // Held below 2^31 ticks (months of envelope), so the count fits.
    if (wanted > 2147483520.0f)
        wanted = 2147483520.0f;
    // Nearest integer whatever the rounding mode.
    const float whole = std::floor(wanted + 0.5f);
    // Two lengths of 10.4 give 10 ticks with remainder -0.4, then 10.8 wanted, 11 ticks and
    // remainder 0.2.
    remainder = whole - wanted;
    const auto n = static_cast<uint32_t>(whole);
    return n > 0 ? n : 1u;
}

float EnvelopeSegment::releaseTicks(float start, float target, float k, float fullTicks)
{
    float ticks = fullTicks;
    if (start > target) {
        if (start >= kReleaseTop || target >= kReleaseTop)
            return fullTicks;
        // At k = 1 log(k) is 0, so the logarithmic form cannot be used. That form finds where
        // start lies on the full curve and keeps the rest: rising to 1 from 2/3 with k = 0.25
        // takes half of fullTicks.
        if (k >= 1.0f)
            ticks = fullTicks * (start - target) / (kReleaseTop - target);
        else
            ticks = fullTicks *
                    (1.0f - std::log((k - 1.0f) * (start - kReleaseTop) / (target - kReleaseTop) + 1.0f) / std::log(k));
    } else if (start < target) {
        if (start <= 0.0f || target <= 0.0f)
            return fullTicks;
        if (k >= 1.0f)
            ticks = fullTicks * (target - start) / target;
        else
            ticks = fullTicks * (1.0f - std::log((k - 1.0f) * start / target + 1.0f) / std::log(k));
    } else {
        return 0.0f;
    }
    // A curve factor at the edge of float range can make the logarithms fail:
    // then the release takes its full time.
    return std::isfinite(ticks) ? ticks : fullTicks;
}

void EnvelopeSegment::shape(float start, float target, float k, uint32_t ticks, float& multiplier, float& addend)
{
    const double n = ticks > 0 ? static_cast<double>(ticks) : 1.0;
    // Near 1 the division by 1 - k below would blow up.
    if (k > 0.99999f && k < 1.00001f) {
        multiplier = 1.0f;
        addend = static_cast<float>((static_cast<double>(target) - start) / n);
    } else {
        double factor = k;
        const double product = static_cast<double>(start) * factor;
        // Limits start x k to 1000 in size. The addend uses the same limited factor, so the
        // segment still ends on target.
        if (product > 1000.0)
            factor = 1000.0 / start;
        else if (product < -1000.0)
            factor = -1000.0 / start;
        // From 0 to 1 with k = 0.25 and 2 ticks: m = 0.5, a = 0.667, values 0.667 and 1.
        const double m = std::pow(factor, 1.0 / n);
        const double a = (target - start * factor) / (1.0 - factor) * (1.0 - m);
        if (std::isfinite(m) && std::isfinite(a)) {
            multiplier = static_cast<float>(m);
            addend = static_cast<float>(a);
        } else {
            multiplier = 1.0f;
            addend = static_cast<float>((static_cast<double>(target) - start) / n);
        }
    }
    if (std::fabs(addend) < 1e-30f)
        addend = 0.0f;
}

} // namespace QZ::DSP
