// The rules by which the audio rack derives the wet gains of one buffer call
// from a component's fade state (on flag, fade counter, suspended flag), and
// the fade length.
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class FadeGains {
public:
    // Frames of the 100 ms on/off fade: sampleRate x 0.1 in single precision,
    // rounded to the nearest integer (4410 at 44100 Hz). 0 for a rate that is
    // not positive or not a number.
    static uint32_t getFadeLength(float sampleRate);

    // Computes gainStart and gainEnd for a call of frames frames, advances the
    // fade counter and calls the component's suspend() at the end of a
    // fade-out and resume() at the start of a fade-in. Runs on the audio
    // thread. A counter above the current fade length (the sample rate dropped
    // during a fade) is taken as the length, so the gains stay in 0..1.
    static void compute(Component* component, ComponentAudioData* data, float sampleRate,
                        int frames, float& gainStart, float& gainEnd);

    // A component on, not fading and running plays at full gain, and
    // compute() would change nothing: true of nearly every component nearly
    // always, so the audio rack asks this first.
    static bool playsAtFullGain(const Component* component, const ComponentAudioData* data)
    {
        return data->isOnAndSteady() && !component->isSuspended();
    }
};

} // namespace QZ::VANE::COMP
