// Two-integrator (Chamberlin) state-variable section, float or four-lane
// vector: band and low states, frequency coefficient f, damping q.
//
//   hp = x - (q band + low);  band += f hp;  low += f band (the new band)
//
// giving the high-pass hp, the band-pass band and the low-pass low. The
// crossover, the wah, the auto filter and the octave divider run this step;
// kernels whose sections take a differently formed high-pass term (the pro
// filter's coupled sections, a feedback added to the input) form hp
// themselves and call integrate.
#pragma once

namespace QZ::DSP {

class StateVariable {
public:
    // The highest frequency coefficient of the crossover: the float below 1
    // at 0x3F7FFFEB keeps the section stable at any cutoff and rate.
    static constexpr float c_fMaxCoeff = 0.99999875f;

    template <class T>
    static void integrate(T hp, T& band, T& low, T f)
    {
        band += f * hp;
        low += f * band;
    }

    // One step; returns hp.
    template <class T>
    static T step(T x, T& band, T& low, T f, T q)
    {
        const T hp = x - (q * band + low);
        integrate(hp, band, low, f);
        return hp;
    }

    // min(frequency x W, limit); a NaN product gives the limit.
    static float coeff(float frequency, float cornerFactor, float limit = c_fMaxCoeff)
    {
        const float c = frequency * cornerFactor;
        return c < limit ? c : limit;
    }

    // The exact tuning of a section to omega radians per sample:
    // sqrt(2 (1 - cos omega)) = 2 sin(omega / 2), in double precision.
    static float tunedCoeff(float omega);
};

} // namespace QZ::DSP
