// The musical clock the host interface keeps for the instrument: tempo,
// metre, transport state, song position and loop range. Transport is the
// abstract base of the synced clock (SyncedClock_AB.h) and the free-running
// clock (Clock_AB.h).
#pragma once

#include "ab/src/BeatTickTime_AB.h"

#include <cstdint>

namespace QZ::AB {

// A time in one of several kinds; this system uses samples and MIDI clocks.
struct AnyTime {
    enum eKind : int32_t { eSamples = 2, eMidiClocks = 4 };
    int32_t kind = eSamples;
    double value = 0.0;
};

struct SMPTETime {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
};

class Transport {
public:
    explicit Transport(float tempo) : m_fTempo(tempo) {}
    virtual ~Transport() = default;
    virtual bool convertBeatTickTimeToAnyTime(const BeatTickTime& in, AnyTime& out) const = 0;
    virtual bool convertAnyTimeToBeatTickTime(const AnyTime& in, BeatTickTime& out) const = 0;
    virtual void onSampleRateChanged() {}

    float getTempo() const { return m_fTempo; }
    uint32_t getNumerator() const { return m_uNumerator; }
    uint32_t getDenominator() const { return m_uDenominator; }
    bool isRunning() const { return m_bRunning; }
    bool isLoopActive() const { return m_bLoopActive; }
    const BeatTickTime& getPosition() const { return m_position; }
    const BeatTickTime& getLoopBegin() const { return m_loopBegin; }
    const BeatTickTime& getLoopEnd() const { return m_loopEnd; }

protected:
    float m_fTempo;
    uint32_t m_uNumerator = 4;
    uint32_t m_uDenominator = 4;
    bool m_bRunning = false;
    bool m_bLoopActive = false;
    BeatTickTime m_position;
    BeatTickTime m_loopBegin;
    BeatTickTime m_loopEnd;
};

} // namespace QZ::AB
