// One knob, switch or selector value of a rack component: what all parameter
// types share (names, flags, change masks, modulation offset, remote-control
// range, host step count, version stamp, value-to-text function).
#pragma once

#include "src/components/Framework/Conv_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace QZ::GP {
class Stream;
}
namespace QZ::VANE::AUDIO {
class RackBlocker;
}

namespace QZ::VANE::COMP {

class Component;
class ComponentAudioData;

class ParameterBase : public QZ::VANE::DB::DatabaseOwner {
public:
    // Flag bits.
    static constexpr uint32_t kSwitch = 0x001;        // on/off value; the host sees two steps
    static constexpr uint32_t kMomentary = 0x002;     // with kSwitch: on only while pressed
    static constexpr uint32_t kSaved = 0x004;         // part of the preset
    static constexpr uint32_t kSilent = 0x008;        // changes are not reported to host automation
    static constexpr uint32_t kOwnsAdaptor = 0x010;   // deletes its adaptor
    static constexpr uint32_t kOwnsConverter = 0x020; // deletes its stream converter
    static constexpr uint32_t kAutomatable = 0x040;   // offered to host automation and controllers
    static constexpr uint32_t kNoModulation = 0x080;  // never a modulation target
    static constexpr uint32_t kModulatable = 0x100;   // may be a modulation target
    static constexpr uint32_t kEngineOwned = 0x200;   // the audio side writes the value itself

    ParameterBase(const char* displayName, const char* shortID, Component* owner);
    ~ParameterBase() override;

    virtual void setValue(float value) = 0;
    virtual void setValue(bool value) = 0;
    virtual void setValue(int value) = 0;
    virtual void getValue(float& value) = 0;
    virtual void getValue(bool& value) = 0;
    virtual void getValue(int& value) = 0;
    // The unmodulated normalised value.
    virtual float getNormedValue() = 0;
    // Takes over a value the audio side changed.
    virtual void updateInternalValue() = 0;
    virtual void setNormedValue(float normed) = 0;
    // A value from the host: written as setNormedValue writes it, but never
    // reported back to host automation (the host sent it).
    virtual void setNormedValueFromHost(float normed) = 0;
    // The base block of the parameter chunk; typed parameters add the value block.
    virtual void save(QZ::GP::Stream& stream);
    virtual void load(QZ::GP::Stream& stream);
    virtual void setDefaultValue(float value) = 0;
    virtual void setDefaultValue(bool value) = 0;
    virtual void setDefaultValue(int value) = 0;
    virtual void getDefaultValue(float& value) = 0;
    virtual void getDefaultValue(bool& value) = 0;
    virtual void getDefaultValue(int& value) = 0;
    virtual void sendValueToAudioEngine() = 0;
    virtual void sendDefaultValueToAudioEngine() = 0;
    virtual bool isFloat() const = 0;
    virtual bool isInt() const = 0;
    virtual bool isBool() const = 0;

    // The lowest bit among 0..30 that is free in the subscriber mask, after
    // taking it; 0 when all 31 are taken.
    uint32_t subscribe();
    void unSubscribe(unsigned int bits);
    // Whether the subscriber's bit changed since its last look; clears the bit.
    bool testAndClearChanged(uint32_t bit);

    // Passes the parameter to host automation when the database has it.
    void sendAutomationEvent();

    // The live audio data when the owner is plugged into the compiled rack,
    // otherwise the audio unit's internal copy; null without an owner or unit
    // (writes then only reach the cached value). Takes no lock.
    ComponentAudioData* getAudioData(QZ::VANE::AUDIO::RackBlocker& blocker) const;

    const char* getDisplayName() const { return m_pDisplayName; }
    const char* getShortID() const { return m_pShortID; }
    Component* getComponent() const { return m_pComponent; }

    uint32_t getFlags() const { return m_uFlags; }
    void setFlags(uint32_t flags) { m_uFlags = flags; }
    bool hasFlag(uint32_t flag) const { return (m_uFlags & flag) != 0; }
    void setFlag(uint32_t flag, bool set) { m_uFlags = set ? (m_uFlags | flag) : (m_uFlags & ~flag); }

    float getRemoteMin() const { return m_fRemoteMin; }
    float getRemoteMax() const { return m_fRemoteMax; }
    void setRemoteMin(float value) { m_fRemoteMin = value; }
    void setRemoteMax(float value) { m_fRemoteMax = value; }

    int32_t getStepCount() const { return m_iStepCount; }
    void setStepCount(int32_t steps) { m_iStepCount = steps; }

    uint32_t getVersionStamp() const { return m_uVersionStamp; }
    void setVersionStamp(uint32_t stamp) { m_uVersionStamp = stamp; }

    ValueToTextFunction getValueToText() const { return m_pValueToText; }
    void setValueToText(ValueToTextFunction function) { m_pValueToText = function; }

    // Written by the modulation matrix; added to the normalised value on its
    // way to the audio data.
    float getModulationOffset() const { return m_fModulationOffset.load(std::memory_order_relaxed); }
    void setModulationOffset(float offset) { m_fModulationOffset.store(offset, std::memory_order_relaxed); }

    uint32_t getChangeMask() const { return m_uChangeMask.load(std::memory_order_relaxed); }
    void setChangeMask(uint32_t mask) { m_uChangeMask.store(mask, std::memory_order_relaxed); }
    uint32_t getSubscriberMask() const { return m_uSubscriberMask.load(std::memory_order_relaxed); }

    // Clamps a normalised value to 0..1; not-a-number gives 0.
    static float clampNormed(float value)
    {
        if (value > 1.0f)
            return 1.0f;
        if (value >= 0.0f)
            return value;
        return 0.0f;
    }

protected:
    // Change masks and the modulation offset are written by whichever thread
    // writes last (main thread, audio thread); relaxed atomics keep each
    // access indivisible. A lost change costs at most one redraw.
    std::atomic<uint32_t> m_uChangeMask;
    std::atomic<uint32_t> m_uSubscriberMask;
    std::atomic<float> m_fModulationOffset;
    float m_fReserved;
    uint32_t m_uFlags;
    const char* m_pDisplayName;
    const char* m_pShortID;
    Component* m_pComponent;
    float m_fRemoteMin;
    float m_fRemoteMax;
    int32_t m_iStepCount;
    uint32_t m_uVersionStamp;
    ValueToTextFunction m_pValueToText;
};

} // namespace QZ::VANE::COMP
