// Base of the audio units whose audio data embeds one DSP kernel
// (DSPWrappingAudioData): the buffer routine runs the kernel's
// processBuffer, the controller-rate function its onControlRate (when the
// kernel has one), and the sample rate, suspend and resume reach the kernel
// of the live audio data (or the internal copy while the component is not in
// a compiled rack).
//
// A unit whose kernel needs memory outside the audio data (delay lines)
// defines prepareStorage(D&, float sampleRate): it runs before a new sample
// rate reaches the kernel, while the kernel cannot run.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class DSPWrappingAU : public AudioComponentAU<AU, D> {
public:
    using Kernel = typename D::Kernel;

    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        D* d = static_cast<D*>(data);
        float* outputs[2] = {d->m_pOutputs[0], d->m_pOutputs[1]};
        d->m_aKernel.processBuffer(d->m_pInputs, outputs, frames);
        return frames;
    }

    static void onControlRate(ComponentAudioData* data, AudioSystemData*)
    {
        static_cast<D*>(data)->m_aKernel.onControlRate();
    }

    ControllerRateFunction getControllerRateFunction() const override
    {
        if constexpr (requires(Kernel& k) { k.onControlRate(); })
            return &AU::onControlRate;
        else
            return nullptr;
    }

    // Nothing when rate and control period are what the kernel has.
    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        D* d = audioData(blocker);
        if (d == nullptr || d->hasKernelSampleRate(sampleRate, controlPeriod))
            return;
        static_cast<AU*>(this)->prepareStorage(*d, sampleRate);
        d->setKernelSampleRate(sampleRate, controlPeriod);
    }

    void suspend() override
    {
        ComponentAudio::suspend();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->m_aKernel.suspend();
    }

    void resume() override
    {
        ComponentAudio::resume();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->m_aKernel.resume();
    }

    // The live audio data while plugged in, else the internal copy.
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker)
    {
        return static_cast<D*>(this->getInternalAudioData(blocker));
    }

    // No memory outside the audio data by default.
    void prepareStorage(D&, float) {}
};

} // namespace QZ::VANE::COMP
