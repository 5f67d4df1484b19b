// The audio unit of a component whose audio data D embeds one DSP kernel with
// processBuffer and onControlRate: its buffer and control-rate functions run
// the kernel; sample rate, suspend and resume reach the kernel under a rack
// blocker, on the live data while the component is plugged into the compiled
// rack and on the internal copy otherwise. Each component's unit adds its
// parameters.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class KernelAU : public AudioComponentAU<AU, D> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        D* d = static_cast<D*>(data);
        float* outputs[2] = {d->m_pOutputs[0], d->m_pOutputs[1]};
        d->getKernel().processBuffer(d->m_pInputs, outputs, frames);
        return frames;
    }

    static void onControlRate(ComponentAudioData* data, AudioSystemData*) { static_cast<D*>(data)->getKernel().onControlRate(); }

    ControllerRateFunction getControllerRateFunction() const override { return &onControlRate; }

    // Acts only when the rate or the period really changes.
    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->setKernelSampleRate(sampleRate, controlPeriod);
    }

    // The framework switches the component off first, then the kernel's
    // suspended flag is set (its signal state stays).
    void suspend() override
    {
        ComponentAudio::suspend();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->getKernel().suspend();
    }

    // The framework switches the component on and sends every value again,
    // then the kernel clears its state and fades in.
    void resume() override
    {
        ComponentAudio::resume();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->getKernel().resume();
    }

    D& internalCopy() { return this->m_aInternalCopy; }

protected:
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(this->getInternalAudioData(blocker)); }
};

} // namespace QZ::VANE::COMP
