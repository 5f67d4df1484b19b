// The musical clock the host interface keeps for the instrument: tempo,
// metre, transport state, song position and loop range.
//
// Transport is the abstract base; SyncedClock follows the host's position,
// absorbing block-to-block jitter and treating the return to the loop start
// as part of the loop, and writes each block's tempo, song-position and MIDI
// clock events; Clock runs free from its own tempo.
#pragma once

#include "ab/src/BeatTickTime_AB.h"
#include "ab/src/TimeInfo_AB.h"

#include <cstdint>

namespace QZ::AB {

class EventBuffer;
class InterfaceBase;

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

    BeatTickTime m_blockEnd;
    uint32_t m_uBlockLength = 0;
    InterfaceBase* m_pInterface;
    BeatTickTime m_expected;
    uint32_t m_uChanges = 0;
};

class Clock : public SyncedClock {
public:
    enum eMidiOutput : uint32_t { eSendMidiClock = 1 };

    Clock(InterfaceBase* interface, float tempo);

    bool convertBeatTickTimeToAnyTime(const BeatTickTime&, AnyTime&) const override { return false; }
    bool convertAnyTimeToBeatTickTime(const AnyTime&, BeatTickTime&) const override { return false; }
    void onSampleRateChanged() override;

    // Starts with a MIDI start pending.
    void start()
    {
        doStart();
        m_bStartPending = true;
    }
    void tick(unsigned samples, bool samplesAtInternalRate);
    void midiClockOut(unsigned sampleOffset, unsigned char status);
    bool AnyToSmpteTime(const AnyTime& time, SMPTETime& smpte) const;

    void setMidiOutput(uint32_t flags, int32_t port)
    {
        m_uMidiOutFlags = flags;
        m_iMidiPort = port;
    }
    void setSpeed(float speed) { m_fSpeed = speed; }
    void setSmpteFrameRate(float rate) { m_fSmpteRate = rate; }
    double getSongPositionClocks() const { return m_dSongPosClocks; }
    double getSamplesPerMidiClock() const { return m_dSamplesPerClock; }
    uint32_t getClocksSent() const { return m_uClocksSent; }
    uint64_t getSamplesProcessed() const { return m_uSamples; }

private:
    void updateClockRate();

    bool m_bStartPending = false;
    double m_dClockPhase = 0.0;
    uint32_t m_uClocksSent = 0;
    double m_dSongPosClocks = 0.0;
    uint64_t m_uSamples = 0;
    double m_dSamplesPerClock = 0.0;
    double m_dClocksPerSample = 0.0;
    double m_dLastAdvance = 0.0;
    uint64_t m_uAdvanceAccum = 0;
    float m_fSmpteRate = 24.0f;
    int32_t m_iReserved = 1;
    uint32_t m_uMidiOutFlags = 0;
    int32_t m_iMidiPort = -1;
    float m_fSpeed = 1.0f;
};

} // namespace QZ::AB
