#include "src/components/Framework/FadeGains_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "gp/src/Common/Rounding_GP.h"

namespace QZ::VANE::COMP {

uint32_t FadeGains::getFadeLength(float sampleRate)
{
    const float frames = sampleRate * 0.1f;
    if (!(frames > 0.0f))
        return 0;
    return static_cast<uint32_t>(QZ::GP::roundHalfEvenToInt32(frames));
}

void FadeGains::compute(Component* component, ComponentAudioData* data, float sampleRate,
                        int frames, float& gainStart, float& gainEnd)
{
    if (frames < 0)
        frames = 0;
    const bool suspended = component->isSuspended();
    const bool on = data->isOn();
    const uint32_t counterRead = data->getFadeCounter();
    uint32_t counter = counterRead;

    if (on == !suspended && counter == 0) {
        gainStart = gainEnd = 1.0f;
    } else if (counter == 0 && !on) {
        // The fade-out has ended: bypass from now on.
        component->suspend();
        gainStart = gainEnd = 1.0f;
    } else {
        const uint32_t length = getFadeLength(sampleRate);
        if (length == 0) {
            // No usable rate: switch at once.
            data->setFadeCounter(0);
            if (on)
                component->resume();
            else
                component->suspend();
            gainStart = gainEnd = 1.0f;
        } else {
            if (counter > length)
                counter = length;
            // The first slice of a fade-in from silence (counter at the full
            // length) resumes the component. So does a component that is on
            // but still suspended with a shorter counter: it was suspended
            // directly while its fade-out ran and then switched on again
            // through "On/Off"; without the resume it would stay bypassed
            // while its switch shows on.
            if (on && (counter == length || suspended))
                component->resume();
            const float step = 1.0f / static_cast<float>(length);
            if (on) {
                gainStart = 1.0f - static_cast<float>(counter) * step;
                gainEnd = gainStart + static_cast<float>(frames) * step;
                if (gainEnd >= 1.0f)
                    gainEnd = 1.0f;
            } else {
                gainStart = static_cast<float>(counter) * step;
                gainEnd = gainStart - static_cast<float>(frames) * step;
                if (gainEnd <= 0.0f)
                    gainEnd = 0.0f;
            }
            // A fade that another thread started or reversed since the read
            // keeps its new counter; this slice used the state it read.
            const uint32_t advance = static_cast<uint32_t>(frames);
            data->replaceFadeCounter(counterRead, counter - (advance < counter ? advance : counter));
        }
    }
    if (component->isSuspended())
        gainStart = gainEnd = 0.0f;
}

} // namespace QZ::VANE::COMP
