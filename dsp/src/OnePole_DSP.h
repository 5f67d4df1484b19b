// One-pole corner: state y, input u, coefficient c; y += (u - y) x c.
// The low-pass output is the new y; the high-pass (coupling capacitor) output
// is u - y with y as it was before the update. Works on floats and on
// four-lane vectors alike.
//
// Coefficients: c = min(f x W, 1) with W = 6.283 x T, T the period of the
// rate the filter runs at. 6.283 stands for 2 pi in every kernel and is kept
// as it is; frequencies at and above rate / 6.283 leave the filter open.
#pragma once

#include "dsp/src/ExpTable_DSP.h"

namespace QZ::DSP {

class OnePole {
public:
    static constexpr float c_fTwoPi = 6.283f;

    // W for a filter running with sample period T (seconds).
    static float cornerFactor(float period) { return c_fTwoPi * period; }

    // min(f x W, limit), the limit 1 (an open filter) unless a kernel states
    // another. A NaN product gives the limit rather than a coefficient that
    // would poison the state.
    static float coeff(float frequency, float cornerFactor, float limit = 1.0f)
    {
        const float c = frequency * cornerFactor;
        return c < limit ? c : limit;
    }

    // Corner given as a note number (69 = 440 Hz) through the exponential table.
    static float coeffFromNote(float note, float cornerFactor, float limit = 1.0f)
    {
        return coeff(ExpTable::getFreqFromPitch(note), cornerFactor, limit);
    }

    // Updates y and returns it (the low-pass output).
    template <class T>
    static T lowPass(T& y, T u, T c)
    {
        y += (u - y) * c;
        return y;
    }

    // Updates y and returns u - y as it was (the high-pass output).
    template <class T>
    static T highPass(T& y, T u, T c)
    {
        const T difference = u - y;
        y += difference * c;
        return difference;
    }
};

} // namespace QZ::DSP
