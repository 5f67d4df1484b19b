// The audio unit of every tube amplifier: its buffer and control-rate
// functions run the kernel embedded in the audio data D; sample rate,
// suspend, resume and recompile reach the kernel under a rack blocker, on the
// live data while the component is plugged into the compiled rack and on the
// internal copy otherwise. Each amplifier's unit adds its parameters.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class TubeAmpAU : public AudioComponentAU<AU, D> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        D* d = static_cast<D*>(data);
        d->getKernel().processBuffer(d->m_pInputs, d->m_pOutputs, frames);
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

    void suspend() override
    {
        ComponentAudio::suspend();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->getKernel().suspend();
    }

    void resume() override
    {
        ComponentAudio::resume();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->getKernel().resume();
    }

    // Every compilation starts from the flat speaker load; the cabinet head
    // below sets its own afterwards.
    void onRecompile() override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->getKernel().setCabinetImpedance(0, nullptr);
    }

protected:
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(this->getInternalAudioData(blocker)); }
};

} // namespace QZ::VANE::COMP
