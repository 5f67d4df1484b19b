// The free-running clock for a host without transport: it advances the
// position from its own tempo, feeds it through the synchronisation of the
// synced clock and can send MIDI start and clock out.
#pragma once

#include "ab/src/SyncedClock_AB.h"

namespace QZ::AB {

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
    void sendTempoToNetwork();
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
