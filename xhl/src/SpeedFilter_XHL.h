// The speed-adaptive one-pole smoothing that pedals and encoders share: the
// speed grows with the square of the distance to the last reported value and
// decays per reading; the filter opens as the speed rises.
#pragma once

#include <algorithm>

namespace QZ::XHL::DETAIL {

struct SpeedFilter {
    // Updates speed from the distance and answers whether smoothing runs
    // (sample rate at least 1); then coefficient and smoothed are updated.
    static bool step(double gain, double speedLimit, double distance, double decay, double sampleRate,
                     double& speed, double& coefficient, double& smoothed, double input)
    {
        const double a = gain * speedLimit * distance * distance;
        const double b = speed * decay;
        speed = a > b ? a : b;
        const double floor = 0.0001 * sampleRate;
        speed = speed >= floor ? std::min(speedLimit, speed) : floor;
        if (sampleRate < 1.0)
            return false;
        const double c = 1.0 - speed / sampleRate;
        coefficient = std::min(c * c, 0.999999);
        smoothed = (1.0 - coefficient) * input + coefficient * smoothed;
        return true;
    }
};

} // namespace QZ::XHL::DETAIL
