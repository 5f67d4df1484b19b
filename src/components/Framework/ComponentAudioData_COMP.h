// The audio state of one component: the plain block the audio thread works on.
//
// The audio data exists twice (the audio unit's internal copy and the live
// copy in the compiled rack's memory block) and the two are copied into each
// other byte for byte. Rule for every data type: nothing inside these bytes
// may own heap memory. Memory a kernel needs (delay lines, tables, buffers
// larger than the data itself) is owned outside the copied bytes, for example
// by the audio unit, and outlives every copy; the data only points at it.
#pragma once

#include "src/database/DatabaseOwner_DB.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace QZ::DSP {
class TimeInfoManager;
}

namespace QZ::VANE::COMP {

class ComponentAudio;
class Modulator;

class ComponentAudioData : public QZ::VANE::DB::DatabaseOwner {
public:
    ComponentAudioData() = default;
    ~ComponentAudioData() override = default;

    virtual float* virtualGetOutputPtr(int channel) = 0;
    virtual int virtualGetMaxNumOutputChannels() const = 0;
    virtual int virtualGetMaxNumInputChannels() const = 0;
    // Data types that embed a tempo-synced kernel register it as listener.
    virtual void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) = 0;
    // Any thread, after a change of this unit's own that makes the same host
    // time record act differently on it (a switch, a metre, a rate it reads
    // along with the record): the audio class tells the record again.
    void noteTimeStateChanged();

    // The on flag and the fade counter share one word: the thread that edits
    // parameters writes them, the audio thread counts the fade down, and a
    // relaxed atomic access keeps each load, store and exchange indivisible.
    // The buffer loop reads both with one load (playsAtFullGain).
    bool isOn() const { return (loadFadeState() & kOnBit) != 0; }
    void setOn(bool on)
    {
        if (on)
            fadeState().fetch_or(kOnBit, std::memory_order_relaxed);
        else
            fadeState().fetch_and(~kOnBit, std::memory_order_relaxed);
    }
    uint32_t getFadeCounter() const { return counterOf(loadFadeState()); }
    void setFadeCounter(uint32_t counter)
    {
        uint64_t state = loadFadeState();
        while (!fadeState().compare_exchange_weak(state, withCounter(state, counter), std::memory_order_relaxed)) {
        }
    }
    // Replaces the counter only when it still holds expected: a fade started
    // or reversed by another thread meanwhile is never overwritten (a change
    // of the on flag alone is kept, the counter still replaced).
    bool replaceFadeCounter(uint32_t expected, uint32_t counter)
    {
        uint64_t state = loadFadeState();
        while (counterOf(state) == expected) {
            if (fadeState().compare_exchange_weak(state, withCounter(state, counter), std::memory_order_relaxed))
                return true;
        }
        return false;
    }
    // On and not fading, in one load.
    bool isOnAndSteady() const { return loadFadeState() == kOnBit; }
    // Switches the on flag and starts a fade of fadeLength frames: a fade that
    // is reversed midway continues from the gain it had reached. Nothing
    // happens when the flag already has the value.
    void switchOnOff(bool on, uint32_t fadeLength);

    const std::vector<Modulator*>* getModulators() const { return m_pModulators; }
    void setModulators(const std::vector<Modulator*>* modulators) { m_pModulators = modulators; }

    ComponentAudio* getAudioUnit() const { return m_pAudioUnit; }
    void setAudioUnit(ComponentAudio* unit) { m_pAudioUnit = unit; }

private:
    // Bit 0: on (the target of the fade); bits 32 to 63: frames left of the
    // running fade.
    static constexpr uint64_t kOnBit = 1;
    static uint32_t counterOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }
    static uint64_t withCounter(uint64_t state, uint32_t counter)
    {
        return (state & kOnBit) | (static_cast<uint64_t>(counter) << 32);
    }
    uint64_t loadFadeState() const
    {
        return std::atomic_ref<const uint64_t>(m_uFadeState).load(std::memory_order_relaxed);
    }
    std::atomic_ref<uint64_t> fadeState() { return std::atomic_ref<uint64_t>(m_uFadeState); }

    uint64_t m_uFadeState = kOnBit;                         // on, not fading
    const std::vector<Modulator*>* m_pModulators = nullptr; // the unit's list, set at compilation
    ComponentAudio* m_pAudioUnit = nullptr;                 // null in a copy built by inPlaceNew
};

} // namespace QZ::VANE::COMP
