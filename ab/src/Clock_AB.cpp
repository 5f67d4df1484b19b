#include "ab/src/Event_AB.h"
#include "ab/src/InterfaceBase_AB.h"
#include "ab/src/Clock_AB.h"
#include "osc/TOSCPortManager_OSC.h"

#include <cmath>

namespace QZ::AB {

namespace {

constexpr double kClocksPerQuarter = 24.0;

} // namespace

Clock::Clock(InterfaceBase* interface, float tempo) : SyncedClock(interface, tempo)
{
    updateClockRate();
}

// Samples per MIDI clock = rate / (0.4 x tempo), that is 60 x rate / (24 x tempo).
void Clock::updateClockRate()
{
    double rate = sampleRate();
    if (m_fTempo > 0.0f && rate > 0.0) {
        m_dSamplesPerClock = rate / (0.4 * double(m_fTempo));
        m_dClocksPerSample = 1.0 / m_dSamplesPerClock;
    } else {
        m_dSamplesPerClock = 0.0;
        m_dClocksPerSample = 0.0;
    }
}

// The only call the system makes into a tempo-sync service: a new tempo,
// when the service's role sends the host's tempo (net-sync states 1 and 3).
void Clock::sendTempoToNetwork()
{
    TOSCPortManager* service = m_pInterface != nullptr ? m_pInterface->getTempoSyncService() : nullptr;
    if (service == nullptr)
        return;
    const int32_t state = service->getNetSyncState();
    if (state == 1 || state == 3)
        service->sendTempo(double(m_fTempo));
}

void Clock::onSampleRateChanged()
{
    updateClockRate();
}

void Clock::tick(unsigned samples, bool samplesAtInternalRate)
{
    if (!m_bRunning)
        return;
    samples = toInternalSamples(samples, samplesAtInternalRate);
    if ((m_uChanges & eTempoChanged) != 0) {
        updateClockRate();
        sendTempoToNetwork();
    }
    if ((m_uChanges & eLocated) != 0)
        m_dSongPosClocks = kClocksPerQuarter * m_position.position;
    if (m_bStartPending) {
        m_bStartPending = false;
        midiClockOut(0, 0xFA);
    }

    const double before = m_dSongPosClocks;
    const double advance = double(samples) * m_dClocksPerSample * double(m_fSpeed);
    m_dSongPosClocks += advance;
    // Every whole MIDI clock crossed in this block, at the sample where it
    // falls; at most one per sample, so that an absurd tempo or speed cannot
    // hold the audio thread here.
    uint32_t budget = samples;
    for (double k = std::floor(before) + 1.0; k <= m_dSongPosClocks && budget > 0; k += 1.0, --budget) {
        ++m_uClocksSent;
        if (advance > 0.0) {
            double at = (k - before) / advance * double(samples);
            unsigned offset = at < double(samples) ? unsigned(at) : (samples > 0 ? samples - 1 : 0);
            midiClockOut(offset, 0xF8);
        }
    }

    const double q = m_dSongPosClocks / kClocksPerQuarter;
    BeatTickTime t = BeatTickTime::fromQuarterNotes(q);
    t.position = q;
    syncTo(t, samples);
    m_uSamples += samples;
    m_dLastAdvance = advance;

    const int64_t len = loopLengthTicks();
    if (m_bLoopActive && len > 0) {
        // Back by whole loop lengths until it no longer lies beyond the end.
        const double lenClocks = kClocksPerQuarter * double(len) / BeatTickTime::kTicksPerBeat;
        const double beyond = m_dSongPosClocks - kClocksPerQuarter * m_loopEnd.position;
        if (beyond > 0.0 && m_loopBegin <= m_position && m_position < m_loopEnd)
            m_dSongPosClocks -= std::ceil(beyond / lenClocks) * lenClocks;
    }
}

void Clock::midiClockOut(unsigned sampleOffset, unsigned char status)
{
    if ((m_uMidiOutFlags & eSendMidiClock) == 0 || m_pInterface == nullptr)
        return;
    MidiEvent e(eEventMidi);
    e.position = sampleOffset;
    e.index = uint32_t(m_iMidiPort);
    e.data[0] = status;
    m_pInterface->sendMidiEvent(&e);
}

bool Clock::AnyToSmpteTime(const AnyTime& time, SMPTETime& smpte) const
{
    double samples;
    if (time.kind == AnyTime::eSamples)
        samples = time.value;
    else if (time.kind == AnyTime::eMidiClocks)
        samples = time.value * m_dSamplesPerClock;
    else
        return false;
    const uint64_t R = uint64_t(sampleRate());
    // Negative, not a number, or beyond a 64-bit sample count: no time.
    if (R == 0 || !(samples >= 0.0) || !(samples < 1.8e19))
        return false;
    uint64_t s = uint64_t(samples);
    smpte.hours = int32_t(s / (3600 * R));
    s %= 3600 * R;
    smpte.minutes = int32_t(s / (60 * R));
    s %= 60 * R;
    smpte.seconds = int32_t(s / R);
    const uint64_t r = s % R;
    const double F = m_fSmpteRate;
    if (F == std::floor(F)) {
        smpte.frames = int32_t(uint64_t(F) * r / R);
    } else {
        // Fractional rates of the NTSC family (29.97, 23.976, 59.94) are
        // n x 1000 / 1001 exactly; compute them in integers so that whole
        // frames land exactly (8008 samples at 48 kHz are 5 frames of 29.97).
        double n = std::floor(F * 1.001 + 0.5);
        if (std::fabs(F * 1.001 - n) < 1e-3)
            smpte.frames = int32_t(uint64_t(n) * 1000 * r / (1001 * R));
        else
            smpte.frames = int32_t(std::floor(F * double(r) / double(R)));
    }
    return true;
}

} // namespace QZ::AB
