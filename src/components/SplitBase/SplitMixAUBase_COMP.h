// The audio unit shared by both families' Mix parts: the mix engine as
// buffer and control-rate function, the 20 ms gain ramp, the balance,
// crossfade and phase parameters, and the Mix's connections (inputs 0/1 the
// end of path B, 2/3 the end of path A). D embeds a SplitMixer reached
// through getKernel().
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/SplitBase/SplitBaseA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitBaseMix_COMP.h"
#include "src/components/SplitBase/SplitConnections_COMP.h"
#include "src/components/SplitBase/SplitConv_COMP.h"

namespace QZ::VANE::COMP {

template <class AU, class D>
class SplitMixAUBase : public AudioComponentAU<AU, D> {
public:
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

    ControllerRateFunction getControllerRateFunction() const override { return &AU::onControlRate; }

    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->getKernel().setSampleRate(sampleRate, controlPeriod);
    }

    // Inputs 0/1: the nearest audio component before the Mix (the end of
    // path B). Inputs 2/3: the nearest audio component before the master's
    // B (the end of path A); silence without master.
    void setupConnections() override
    {
        const auto* mix = static_cast<const SplitBaseMix*>(this->getComponent());
        QZ::VANE::AUDIO::RackBlocker blocker;
        D* d = audioData(blocker);
        if (mix == nullptr || d == nullptr)
            return;
        SplitConnections::connectPair(*d, 0, mix->getPrevComponent(true), 0);
        const SplitBaseA* master = mix->getMaster();
        const SplitBaseB* b = master != nullptr ? master->getSplitBaseB() : nullptr;
        if (b != nullptr)
            SplitConnections::connectPair(*d, 2, b->getPrevComponent(true), 0);
        else
            SplitConnections::clearPair(*d, 2);
    }

    // The live audio data while plugged in, else the internal copy.
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker)
    {
        return static_cast<D*>(this->getInternalAudioData(blocker));
    }

protected:
    using Mixer = QZ::DSP::SplitMixer;

    // "Pan A", "Pan B" and "Crossfade", in this order, at 0.5.
    void registerBalanceParameters()
    {
        for (Parameter<float>* p :
             {this->template registerParameter<float>(&m_aPanAAdaptor, "Pan A", "PanA", CONV::left_to_right, true, false),
              this->template registerParameter<float>(&m_aPanBAdaptor, "Pan B", "PanB", CONV::left_to_right, true, false),
              this->template registerParameter<float>(&m_aCrossfadeAdaptor, "Crossfade", "XFade", xfade, true, false)})
            p->setDefaultValue(0.5f);
    }
    // The phase switch of path B under the family's name.
    Parameter<bool>* registerInvertParameter(const char* name)
    {
        return this->template registerParameter<bool>(&m_aInvertAdaptor, name, "iP", CONV::on_off, true, false);
    }

private:
    using m_aPanAAdaptorAdaptor = KernelSetterAdaptor<D, float, &Mixer::setPanA>;
    using m_aPanBAdaptorAdaptor = KernelSetterAdaptor<D, float, &Mixer::setPanB>;
    using m_aCrossfadeAdaptorAdaptor = KernelSetterAdaptor<D, float, &Mixer::setMix>;
    using m_aInvertAdaptorAdaptor = KernelSetterAdaptor<D, bool, &Mixer::invertPhase>;

    m_aPanAAdaptorAdaptor m_aPanAAdaptor;
    m_aPanBAdaptorAdaptor m_aPanBAdaptor;
    m_aCrossfadeAdaptorAdaptor m_aCrossfadeAdaptor;
    m_aInvertAdaptorAdaptor m_aInvertAdaptor;
};

} // namespace QZ::VANE::COMP
