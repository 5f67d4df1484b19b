// Receiver of the host's tempo, song position and time information, as the
// time-info manager fans them out. Every DSP kernel is one (through
// EffectBase); tempo-synced kernels embed a SyncHelper.
#pragma once

namespace QZ::AB {
struct TimeInfo;
}

namespace QZ::DSP {

class TimeInfoListener {
public:
    // Bits of getTimeInfoAspects.
    enum eAspect : unsigned {
        eTempo = 1,          // onBPMChanged
        ePosition = 2,       // onPositionChanged
        eWholeTimeInfo = 4,  // onTimeInfoChanged, every block
    };

    virtual unsigned getTimeInfoAspects() const { return 0; }
    virtual void onBPMChanged(double /*bpm*/) {}
    // Position in beats (quarter notes).
    virtual void onPositionChanged(double /*position*/, bool /*playing*/) {}
    // The record of the current block; null when the listener registers
    // outside the per-block update.
    virtual void onTimeInfoChanged(const QZ::AB::TimeInfo* /*info*/) {}

protected:
    // Never deleted through this interface; the classes that derive from it
    // own their destructors.
    TimeInfoListener() = default;
    TimeInfoListener(const TimeInfoListener&) = default;
    TimeInfoListener& operator=(const TimeInfoListener&) = default;
    ~TimeInfoListener() = default;
};

} // namespace QZ::DSP
