// What the LFOs of the modulation kernels share: the phase fold, the host
// tempo as beats per second, and the brightness of the panel's rate lamp.
//
// An LFO phase runs through [-1, 1), two units per cycle.
#pragma once

#include <cmath>

namespace QZ::DSP {

class Lfo {
public:
    // Folds a phase into [-1, 1). The usual step (less than a cycle past an
    // end) costs one compare and one add; a larger step, however large, is
    // reduced in constant time, so no tempo or rate can stall the audio
    // thread. A phase that is not a number restarts at 0.
    static float wrap(float phase)
    {
        if (phase >= 1.0f) {
            phase -= 2.0f;
            if (phase >= 1.0f)
                phase = reduce(phase);
        } else if (phase < -1.0f) {
            phase += 2.0f;
            if (phase < -1.0f)
                phase = reduce(phase);
        } else if (phase != phase) {
            phase = 0.0f;
        }
        return phase;
    }

    // Beats per second of a host tempo in beats per minute, bpm x (1/60) in
    // double, stored as float. A tempo at or below 0, or not finite, is
    // ignored: returns false and leaves beatsPerSecond as it was.
    static bool beatsPerSecond(double bpm, float& beatsPerSecond)
    {
        if (!(bpm > 0.0) || !std::isfinite(bpm))
            return false;
        beatsPerSecond = static_cast<float>(bpm * (1.0 / 60.0));
        return true;
    }

    // The rate lamp: 0.35 in the lamp's bright half of the cycle, -0.65 in
    // the other, divided by the LFO rate in Hz when that exceeds 1, plus 0.65.
    // Slow LFOs blink between 1 and 0; fast ones flicker ever closer to 0.65.
    static float lamp(bool bright, float hz)
    {
        float v = bright ? 0.35f : -0.65f;
        if (hz > 1.0f)
            v /= hz;
        return v + 0.65f;
    }

private:
    static float reduce(float phase)
    {
        if (!std::isfinite(phase))
            return 0.0f;
        // Whole cycles removed at once (exact for floats this large).
        float p = phase - 2.0f * std::floor((phase + 1.0f) * 0.5f);
        if (p >= 1.0f)
            p -= 2.0f;
        if (p < -1.0f)
            p += 2.0f;
        return p;
    }
};

} // namespace QZ::DSP
