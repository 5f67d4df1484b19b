// The rack component of either tape deck: a fixed component whose file work
// (opening a finished recording) runs on the audio rack's background worker.
#pragma once

#include "src/components/Framework/BackgroundWorkComponent_COMP.h"
#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeckBase;

class TapeDeckComponent : public Component, public BackgroundWorkComponent {
public:
    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return false; }

    bool isBackgroundWorkPending(const ComponentAudioData* data) const override;
    void doBackgroundWork() override;

    // The engine of the deck's audio data (live or internal copy); null
    // without audio.
    TapeDeckBase* getDeck(QZ::VANE::AUDIO::RackBlocker& blocker) const;
};

} // namespace QZ::VANE::COMP
