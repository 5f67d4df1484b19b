// The Catmull-Rom cubic kernel and the oversampling tables built from it: the
// interpolation rows that raise a signal to 4 or 8 times its rate and the
// linear-phase decimation taps (16 or 32) that bring it back.
//
// K(t) = 1.5|t|^3 - 2.5t^2 + 1 for |t| <= 1, -0.5|t|^3 + 2.5t^2 - 4|t| + 2 for
// 1 < |t| < 2, 0 beyond; Hermite(tap, x) = K(tap + x) for 0 <= x <= 1.
// Every value the tables hold is a short binary fraction, so they are exact in
// float and equal the kernels' own figures bit for bit.
#pragma once

namespace QZ::DSP {

class CatmullRom {
public:
    // The kernel piece for one tap (-2, -1, 0, 1) at the fraction x.
    static constexpr float Hermite(int tap, float x)
    {
        switch (tap) {
        case -2:
            return (0.5f * x - 0.5f) * (x * x);
        case -1:
            return ((-1.5f * x + 2.0f) * x + 0.5f) * x;
        case 0:
            return (1.5f * x - 2.5f) * (x * x) + 1.0f;
        case 1:
            return ((-0.5f * x + 1.0f) * x - 0.5f) * x;
        default:
            return 0.0f;
        }
    }

    // Interpolation row `row` (0 .. factor - 1) of an oversampling by
    // `factor`: the weight of the input `back` samples back (0 = newest, 3 =
    // oldest) for the point 1 - row/factor of a sample period after the input
    // two back. Row 0 is (0, 1, 0, 0): the previous input itself; the last row
    // lies 1/factor of the way from the input two back. Each row sums to 1.
    static constexpr float upWeight(int factor, int row, int back)
    {
        return Hermite(back - 2, 1.0f - static_cast<float>(row) / static_cast<float>(factor));
    }

    // Decimation tap m (0 .. 4 x factor - 1) for the oversampled value m steps
    // back: (1/factor) x K((m - 2 factor + 1) / factor), the kernel sampled at
    // 1/factor steps. Symmetric about tap 2 factor - 1, summing to 1; the last
    // tap (K(2)) is 0.
    static constexpr float decimationTap(int factor, int m)
    {
        const int k = m + 1;
        return (1.0f / static_cast<float>(factor))
            * Hermite(k / factor - 2, static_cast<float>(k % factor) / static_cast<float>(factor));
    }
};

} // namespace QZ::DSP
