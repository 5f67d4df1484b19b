// What the Database and the audio rack need of the audio class that owns the
// Database (the plug-in's instrument): its engine state, its host interface's
// state and sample rates, its CPU load, its queue of controller events, the
// host interface itself and the preset manager's bank manager.
// The audio class implements it; a Database without one (null) behaves as if
// the engine were not initialised.
#pragma once

#include <cstdint>

namespace QZ::AB {
class InterfaceBase;
}
namespace QZ::GP {
class Stream;
}
namespace QZ::PM::MGR {
class BankManager;
}

namespace QZ::VANE::AUDIO {

class Event;

class AudioClassLink {
public:
    virtual ~AudioClassLink() = default;

    // The result of the audio class's init.
    virtual bool isAudioEngineInitialized() const = 0;
    // The host interface exists, its processing is enabled and its mute
    // count is 0.
    virtual bool isHostInterfaceActive() const = 0;
    // Mutes (true) or unmutes the host interface; nothing without one.
    virtual void muteHostInterface(bool mute) = 0;
    // The host interface's current (internal) sample rate and the host's own
    // rate, in Hz; 0 without a host interface.
    virtual uint32_t getHostInterfaceSampleRate() const = 0;
    virtual uint32_t getHostSampleRate() const = 0;
    // Sets the Database's rate from the host rate (doubled in hi-res mode).
    virtual void onSampleRateChanged(uint32_t rate) = 0;
    // The host interface's CPU load estimate in percent.
    virtual float getCPUUsage() const = 0;
    // The queue of controller events that other threads post: whether one
    // waits, and processing every waiting one (audio thread).
    virtual bool hasQueuedEvents() const = 0;
    virtual void dequeueEvents() = 0;
    // Hands one controller event to the audio class's event handling (host
    // automation values the host sets outside the render call come this way).
    virtual void processEvent(const Event&) {}
    // The host interface the audio class runs in; null without one.
    virtual QZ::AB::InterfaceBase* getHostInterface() const = 0;
    // The preset manager's bank manager; null while there is none.
    virtual QZ::PM::MGR::BankManager* getBankManager() const = 0;
    // The whole plug-in state as one chunk; false when reading failed.
    virtual bool getChunk(QZ::GP::Stream& stream) = 0;
    virtual bool setChunk(QZ::GP::Stream& stream) = 0;
};

} // namespace QZ::VANE::AUDIO
