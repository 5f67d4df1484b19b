// Steady-state gain of a filter for a sine, measured by correlation over
// whole periods once the start-up has died away. Shared by the filter tests.
#pragma once

#include <cmath>

namespace korvane_test {

// process(x) runs one sample through the filter under test and returns its
// output. The frequency w (radians per sample) is moved to the nearest one
// that fits `periods` whole periods.
template <class Process>
double toneGain(Process process, double w, int settle = 4000, int periods = 40)
{
    const int n = static_cast<int>(std::round(periods * 2.0 * M_PI / w));
    const double wExact = periods * 2.0 * M_PI / n;
    double sinPart = 0.0, cosPart = 0.0;
    for (int i = 0; i < settle + n; ++i) {
        const double y = process(static_cast<float>(std::sin(wExact * i)));
        if (i >= settle) {
            sinPart += y * std::sin(wExact * i);
            cosPart += y * std::cos(wExact * i);
        }
    }
    return 2.0 * std::hypot(sinPart, cosPart) / n;
}

} // namespace korvane_test
