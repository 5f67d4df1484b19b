// Base of the audio units whose audio data wraps one DSP kernel
// (DSPWrappingAudioData): the buffer function runs the kernel's
// processBuffer on the data's inputs and outputs, the controller-rate
// function its onControlRate; rate changes, suspend and resume reach the
// kernel of the live data (or of the internal copy while the component is
// not plugged in).
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class DSPWrappingAU : public AudioComponentAU<AU, D> {
public:
    using Kernel = typename D::Kernel;

    ControllerRateFunction getControllerRateFunction() const override { return &DSPWrappingAU::onControlRate; }

    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        D* d = static_cast<D*>(data);
        d->getKernel().processBuffer(d->m_pInputs, d->m_pOutputs, frames);
        return frames;
    }

    static void onControlRate(ComponentAudioData* data, AudioSystemData*)
    {
        static_cast<D*>(data)->getKernel().onControlRate();
    }

    // Stores a changed rate or period in the kernel and lets it rebuild
    // what depends on them.
    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (ComponentAudioData* data = this->getInternalAudioData(blocker))
            static_cast<D*>(data)->setKernelSampleRate(sampleRate, controlPeriod);
    }

    // The framework's switch (and, on resume, every value sent again), then
    // the kernel's.
    void suspend() override
    {
        ComponentAudio::suspend();
        withKernel([](Kernel& kernel) { kernel.suspend(); });
    }
    void resume() override
    {
        ComponentAudio::resume();
        withKernel([](Kernel& kernel) { kernel.resume(); });
    }

protected:
    // Runs f on the kernel of the live data, or of the internal copy.
    template <class F>
    void withKernel(F f)
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (ComponentAudioData* data = this->getInternalAudioData(blocker))
            f(static_cast<D*>(data)->getKernel());
    }
};

} // namespace QZ::VANE::COMP
