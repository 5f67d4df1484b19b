// A component (the tape decks) with file work that the audio rack's
// background worker runs away from the audio thread.
#pragma once

namespace QZ::VANE::COMP {

class ComponentAudioData;

class BackgroundWorkComponent {
public:
    virtual ~BackgroundWorkComponent() = default;
    // Read from the component's audio data (live or internal copy): whether
    // work waits (a recording stopped and its file is to be opened).
    virtual bool isBackgroundWorkPending(const ComponentAudioData* data) const = 0;
    // The work itself, on the worker thread.
    virtual void doBackgroundWork() = 0;
};

} // namespace QZ::VANE::COMP
