/*
 * Registers the mix's parameters and keeps its link to A's audio data. A frequency change goes
 * through the adaptor to setFrequency; onRecompile links A and storeAudioDataState drops the link.
 */
#include "src/components/CrossOver/CrossOverMixAudio_COMP.h"

#include "src/components/CrossOver/CrossOverA_COMP.h"

namespace QZ::VANE::COMP {

void CrossOverMixAudio::m_aFrequencyAdaptorAdaptor::onValueChanged(ComponentAudioData* data, const float& value)
{
    // Kept in the adaptor so that getRealValue can answer without touching the audio data.
    m_fValue.store(value, std::memory_order_relaxed);
    static_cast<CrossOverMixAudioData*>(data)->setFrequency(value);
}

void CrossOverMixAudio::registerParameters()
{
    SplitMixAUBase::registerParameters();
    registerBalanceParameters();
    registerParameter<float>(&m_aFrequencyAdaptor, "Frequency", "f", xfade_freq, true, false)->setDefaultValue(0.5f);
    registerInvertParameter("Invert High Phase");
    setTimeParametersWereAdded(5, 3, 16, 9, 24);
}

void CrossOverMixAudio::onRecompile()
{
    const auto* mix = static_cast<const SplitBaseMix*>(getComponent());
    QZ::VANE::AUDIO::RackBlocker blocker;
    CrossOverMixAudioData* d = audioData(blocker);
    const auto* master = mix != nullptr ? dynamic_cast<const CrossOverA*>(mix->getMaster()) : nullptr;
    if (d == nullptr || master == nullptr)
        return;
    // Lives until the return, so setAAudioData writes A's coefficient while this blocker is held.
    QZ::VANE::AUDIO::RackBlocker masterBlocker;
    d->setAAudioData(static_cast<CrossOverAAudioData*>(master->getAudioData(masterBlocker)));
}

void CrossOverMixAudio::storeAudioDataState(ComponentAudioData* data)
{
    SplitMixAUBase::storeAudioDataState(data);
    // Cleared after the base call, so the copy ends without a link whatever the base stored.
    m_aInternalCopy.m_pAData = nullptr;
}

} // namespace QZ::VANE::COMP
