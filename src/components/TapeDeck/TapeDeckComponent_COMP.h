// The rack component of either tape deck: a fixed component whose file work
// (opening a finished recording) runs on the audio rack's background worker.
#pragma once

#include "src/components/Framework/BackgroundWorkComponent_COMP.h"
#include "src/components/Framework/Component_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class TapeDeckBase;
class TapeDeckMedia;

class TapeDeckComponent : public Component, public BackgroundWorkComponent {
public:
    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return false; }

    bool isBackgroundWorkPending(const ComponentAudioData* data) const override;
    void doBackgroundWork() override;

    // The engine of the deck's audio data (live or internal copy); null
    // without audio.
    TapeDeckBase* getDeck(QZ::VANE::AUDIO::RackBlocker& blocker) const;

    // Learns the deck's media as the rack plugs the deck in (the compiling
    // thread, which alone copies the unit's audio data then).
    void setPluggedIn() override;
    // Whether the deck's playback waits for its read-ahead after a seek
    // (TapeDeckMedia::isReadAheadPending); false before the rack first
    // plugged the deck in. Any thread; no lock.
    bool isReadAheadPending() const;

private:
    // The unit's media, which lives as long as the unit, and so as long as
    // this component.
    std::atomic<const TapeDeckMedia*> m_pMedia{nullptr};
};

} // namespace QZ::VANE::COMP
