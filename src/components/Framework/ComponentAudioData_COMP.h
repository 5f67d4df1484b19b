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

    // The on flag and the fade counter are written by the thread that edits
    // parameters and counted down by the audio thread; a relaxed atomic access
    // keeps each load and store indivisible without changing the layout.
    bool isOn() const { return std::atomic_ref<const bool>(m_bOn).load(std::memory_order_relaxed); }
    void setOn(bool on) { std::atomic_ref<bool>(m_bOn).store(on, std::memory_order_relaxed); }
    uint32_t getFadeCounter() const
    {
        return std::atomic_ref<const uint32_t>(m_uFadeCounter).load(std::memory_order_relaxed);
    }
    void setFadeCounter(uint32_t counter)
    {
        std::atomic_ref<uint32_t>(m_uFadeCounter).store(counter, std::memory_order_relaxed);
    }
    // Replaces the counter only when it still holds expected: a fade started
    // or reversed by another thread meanwhile is never overwritten.
    bool replaceFadeCounter(uint32_t expected, uint32_t counter)
    {
        return std::atomic_ref<uint32_t>(m_uFadeCounter).compare_exchange_strong(expected, counter,
                                                                                  std::memory_order_relaxed);
    }
    // Switches the on flag and starts a fade of fadeLength frames: a fade that
    // is reversed midway continues from the gain it had reached. Nothing
    // happens when the flag already has the value.
    void switchOnOff(bool on, uint32_t fadeLength);

    const std::vector<Modulator*>* getModulators() const { return m_pModulators; }
    void setModulators(const std::vector<Modulator*>* modulators) { m_pModulators = modulators; }

    ComponentAudio* getAudioUnit() const { return m_pAudioUnit; }
    void setAudioUnit(ComponentAudio* unit) { m_pAudioUnit = unit; }

private:
    bool m_bOn = true;                                     // the target of the fade
    const std::vector<Modulator*>* m_pModulators = nullptr; // the unit's list, set at compilation
    uint32_t m_uFadeCounter = 0;                           // frames left of the running fade
    ComponentAudio* m_pAudioUnit = nullptr;                // null in a copy built by inPlaceNew
};

} // namespace QZ::VANE::COMP
