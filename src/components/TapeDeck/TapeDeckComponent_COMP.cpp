/*
 * Reaches the deck engine by casting the component's audio data to TapeDeckBase, so a component
 * without such data reports no pending work and runs none. setPluggedIn publishes the media
 * pointer that isReadAheadPending later reads without a blocker.
 */
#include "src/components/TapeDeck/TapeDeckComponent_COMP.h"

#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/TapeDeck/TapeDeckBase_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

bool TapeDeckComponent::isBackgroundWorkPending(const ComponentAudioData* data) const
{
    const auto* deck = dynamic_cast<const TapeDeckBase*>(data);
    return deck != nullptr && deck->hasBackgroundWork();
}

void TapeDeckComponent::doBackgroundWork()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (TapeDeckBase* deck = getDeck(blocker))
        deck->doBackgroundWork();
}

TapeDeckBase* TapeDeckComponent::getDeck(QZ::VANE::AUDIO::RackBlocker& blocker) const
{
    return dynamic_cast<TapeDeckBase*>(getAudioData(blocker));
}

void TapeDeckComponent::setPluggedIn()
{
    Component::setPluggedIn();
    ComponentAudio* audio = getAudio();
    const auto* deck = audio != nullptr ? dynamic_cast<const TapeDeckBase*>(audio->getInternalAudioDataCopy()) : nullptr;
    // Without a deck or media the earlier pointer stays. The release store pairs with the acquire
    // load in isReadAheadPending, so a thread that sees the pointer also sees what was written to
    // the media before it.
    if (deck != nullptr && deck->getMedia() != nullptr)
        m_pMedia.store(deck->getMedia(), std::memory_order_release);
}

bool TapeDeckComponent::isReadAheadPending() const
{
    const TapeDeckMedia* media = m_pMedia.load(std::memory_order_acquire);
    return media != nullptr && media->isReadAheadPending();
}

} // namespace QZ::VANE::COMP
