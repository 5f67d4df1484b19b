// The clock that follows the host's transport: it absorbs the small jitter
// hosts report from block to block, treats the return to the loop start as
// part of the loop, and writes each block's tempo, song-position and MIDI
// clock events into the event buffer.
#pragma once

#include "ab/src/TimeInfo_AB.h"
#include "ab/src/Transport_AB.h"

namespace QZ::AB {

class EventBuffer;
class InterfaceBase;

class SyncedClock : public Transport {
public:
    // Change flags, set by every change and cleared by createEvents.
    enum eChange : uint32_t {
        eTempoChanged = 0x1,
        eMeterChanged = 0x2,
        eStartStop = 0x4,
        eLoopChanged = 0x8,
        eLocated = 0x10
    };
    // Host position within this many ticks of the expected one is jitter
    // (slightly more than one MIDI clock of 10000 ticks).
    static constexpr int64_t kJitterTicks = 10099;

    SyncedClock(InterfaceBase* interface, float tempo);

    bool convertBeatTickTimeToAnyTime(const BeatTickTime&, AnyTime&) const override { return false; }
    bool convertAnyTimeToBeatTickTime(const AnyTime&, BeatTickTime&) const override { return false; }

    // A tempo that is 0, negative or not finite is ignored.
    void setTempo(float tempo);
    void setMeter(unsigned numerator, unsigned denominator);
    void setLoopActive(bool active);
    void setLoopBegin(const BeatTickTime& t) { m_loopBegin = t; }
    void setLoopEnd(const BeatTickTime& t) { m_loopEnd = t; }
    void doStart();
    void doStop(bool rewind);
    void doLocate(const BeatTickTime& position);

    // One block's host information (see the class comment).
    void syncTo(const TimeInfo& info, unsigned samples, bool samplesAtInternalRate);
    // Follows a running transport.
    void syncTo(const BeatTickTime& hostPosition, unsigned samples);
    // Writes the block's transport events; mask bit 4 tempo, bit 8 song
    // position and MIDI clock.
    void createEvents(EventBuffer& buffer, unsigned eventMask);

    uint32_t getChangeFlags() const { return m_uChanges; }
    const BeatTickTime& getBlockEnd() const { return m_blockEnd; }
    const BeatTickTime& getExpectedPosition() const { return m_expected; }
    uint32_t getBlockLength() const { return m_uBlockLength; }

protected:
    // The block length at the internal rate when the interface converts.
    unsigned toInternalSamples(unsigned samples, bool samplesAtInternalRate) const;
    double sampleRate() const;
    // Loop length in ticks when the loop end lies after its begin, else 0.
    int64_t loopLengthTicks() const;
    // The events of createEvents; the change flags it leaves are cleared by
    // the caller.
    void writeEvents(EventBuffer& buffer, unsigned eventMask);

    BeatTickTime m_blockEnd;
    uint32_t m_uBlockLength = 0;
    InterfaceBase* m_pInterface;
    BeatTickTime m_expected;
    uint32_t m_uChanges = 0;
};

} // namespace QZ::AB
