/*
 * Lets both path parts follow the Mix's Dual Mono switch and copy their channels accordingly. The
 * link is one pointer, stored by setMixAudio and loaded by isDualMono through atomic references.
 */
#include "src/components/Split/SplitPathAudioData_COMP.h"

#include "dsp/src/Sanitize_DSP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Split/SplitMixAudioData_COMP.h"

namespace QZ::VANE::COMP {

bool SplitPathAudioData::isDualMono() const
{
    // Relaxed order keeps the pointer access itself atomic but orders no other data around it.
    ComponentAudio* mix = std::atomic_ref<ComponentAudio* const>(m_pMixAudio).load(std::memory_order_relaxed);
    if (mix == nullptr || mix->getComponent() == nullptr)
        return false;
    const Component* component = mix->getComponent();
    ComponentAudioData* live = component->getAudioDataPointer();
    ComponentAudioData* data = component->isPluggedIn() && live != nullptr ? live : mix->getInternalAudioDataCopy();
    // The cast relies on SplitMix being the one that registers its unit here.
    return static_cast<const SplitMixAudioData*>(data)->getKernel().isDualMono();
}

void SplitPathAudioData::setMixAudio(ComponentAudio* mix)
{
    std::atomic_ref<ComponentAudio*>(m_pMixAudio).store(mix, std::memory_order_relaxed);
}

int SplitPathAudioData::copyChannels(int left, int right, int frames)
{
    // left and right may name the same input: 0 and 0 puts the left channel on both outputs.
    QZ::DSP::Sanitize::block(m_pInputs[left], m_pOutputs[0], frames);
    QZ::DSP::Sanitize::block(m_pInputs[right], m_pOutputs[1], frames);
    return frames;
}

} // namespace QZ::VANE::COMP
