// The one-pole smoothing coefficient of the modifiers (sequencer glides and
// gates, the input level follower): c = 1 - 2f / r for a corner f at the
// update rate r, squared and held below 1 so the level always moves.
#pragma once

namespace QZ::DSP {

struct ModifierSmoothing {
    static constexpr double kMaxCoefficient = 0.999999;

    // (1 - 2f / r)^2, at most kMaxCoefficient; a corner at or above r (c below
    // -1) and an unusable rate (0, NaN) give kMaxCoefficient too.
    static double coefficient(double frequency, double rate)
    {
        if (!(rate > 0.0))
            return kMaxCoefficient;
        const double c = 1.0 - 2.0 * frequency / rate;
        const double squared = c * c;
        return squared <= kMaxCoefficient ? squared : kMaxCoefficient;
    }
};

} // namespace QZ::DSP
