// The part every modifier's audio unit shares: the data's setRate receives
// each sample rate and control period, the data's onControlRate is the
// controller-rate function, and audioData finds the data to change.
// Base is ControllerRateComponentAU for the modifiers without audio and
// AudioComponentAU for the one that follows the input.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/ControllerRateComponentAU_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

template <class AU, class D, template <class, class> class Base = ControllerRateComponentAU>
class ModifierAU : public Base<AU, D> {
public:
    ControllerRateFunction getControllerRateFunction() const override { return &AU::onControlRate; }

    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* data = audioData(blocker))
            data->setRate(sampleRate, controlPeriod);
    }

    static void onControlRate(ComponentAudioData* data, AudioSystemData*) { static_cast<D*>(data)->onControlRate(); }

protected:
    // The live audio data while plugged in, else the internal copy.
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(this->getInternalAudioData(blocker)); }
};

} // namespace QZ::VANE::COMP
