/*
 * Renders the host's audio block by block and turns the host's transport into a time record. In
 * renderAudio a block first passes the guards, then ends as silence, as copied input or in the
 * synth's renderHostBlock. The record is cached in m_aTimeInfoMade and rebuilt when the transport
 * differs from the one it was made of, so getTimeInfo goes through refreshTimeInfo before it
 * reads. The load watch keeps its counters in the synth, not here.
 */
#include "rtas/NativeRtasProcess_RTAS.h"

#include <cmath>

#include "ab/src/Instrument_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "rtas/Synth_RTAS.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace QZ::RTAS {

HOSTLIB::Process* NewQZASPProcess()
{
    return new NativeRtasProcess();
}

void NativeRtasProcess::SetSampleRate(double rate)
{
    m_dSampleRate = rate;
    NativeProcess::SetSampleRate(rate);
}

// Dividing by 2^31 gives -1..1, which scales half the range around its midpoint: 1073741824 with
// 0..10 gives 0.5, then 2.5 + 5 = 7.5. As a float 2147483647 rounds to 2^31, so it lands on max.
float NativeRtasProcess::LongControlToFloat(int32_t value, float min, float max)
{
    const float scaled = float(value) * (1.0f / 2147483648.0f);
    const float half = scaled * (max - min) * 0.5f;
    return float(double(half) + (double(max) + double(min)) * 0.5);
}

void NativeRtasProcess::silence(float** outputs, int32_t channels, int32_t frames)
{
    for (int32_t c = 0; c < channels; ++c)
        if (outputs[c] != nullptr)
            std::fill_n(outputs[c], frames, 0.0f);
}

bool NativeRtasProcess::watchOverload(int32_t frames)
{
    // Offline the host calls as fast as it can: a full load is no overload.
    return !m_bOffline && m_pSynth->isOverloadDetection() && watchLoad(frames);
}

// From the second overloaded block in a row on, each block's frames come off the hold-off; once
// that is used up the instrument is asked. True means it reacted and this block must be silent. A
// refusal, or no instrument, sets a hold-off of one second: at 44100 Hz with 512 frames the next
// question comes on the 87th counted block.
bool NativeRtasProcess::watchLoad(int32_t frames)
{
    Synth& s = *m_pSynth;
    // One block below the threshold breaks the run, but the hold-off keeps what is left of it.
    if (s.getCPULoad() < s.getOverloadThreshold()) {
        s.overloadCount() = 0;
        return false;
    }
    if (++s.overloadCount() >= 2)
        s.overloadHoldOff() -= frames;
    if (s.overloadHoldOff() > 0)
        return false;
    s.overloadHoldOff() = int32_t(s.getHostSampleRate());
    QZ::AB::IInstrument* instrument = s.getInstrument();
    if (instrument != nullptr && instrument->onCPUOverload()) {
        s.setCPULoad(0.0f);
        s.muteFromRender();
        // Zero lets the next overloaded block ask at once, without waiting for a second one.
        s.overloadHoldOff() = 0;
        return true;
    }
    s.setCPULoad(s.getOverloadThreshold());
    return false;
}

void NativeRtasProcess::renderAudio(float** inputs, float** outputs, int32_t frames)
{
    if (frames <= 0)
        return;
    // The null test must precede the calls through m_pSynth, watchOverload's included. The load
    // watch runs before the busy test, so busy blocks count towards an overload while muted or
    // unready ones do not.
    if (m_bMute || m_pSynth == nullptr || !m_pSynth->isReadyToRender() || watchOverload(frames) ||
        m_pSynth->getBusyCount() != 0) {
        silence(outputs, std::max(0, getNumAudioOutputs()), frames);
        return;
    }
    if (m_bBypass) {
        // Output j carries input j mod I; without inputs there is nothing to
        // carry and the outputs are silent.
        const int32_t numInputs = std::max(0, getNumAudioInputs());
        const int32_t numOutputs = std::max(0, getNumAudioOutputs());
        for (int32_t j = 0; j < numOutputs; ++j) {
            const float* in = numInputs > 0 ? inputs[j % numInputs] : nullptr;
            if (outputs[j] == nullptr)
                continue;
            // memmove, because input and output may overlap when a host renders in place.
            if (in != nullptr)
                std::memmove(outputs[j], in, size_t(frames) * sizeof(float));
            else
                std::fill_n(outputs[j], frames, 0.0f);
        }
        return;
    }
    m_pSynth->renderHostBlock(inputs, outputs, uint32_t(frames));
}

// The shift rounds down and bit 1 adds the half: 5 gives 1, 6 gives 1 + 1 = 2, and -2 gives -1 + 1
// = 0.
void NativeRtasProcess::positionOfHostTicks(int64_t hostTicks, QZ::AB::BeatTickTime& out)
{
    out.setTotalTicks((hostTicks >> 2) + ((hostTicks & 2) != 0 ? 1 : 0));
}

QZ::AB::TimeInfo NativeRtasProcess::timeInfoOf(const HOSTLIB::HostTransport& t)
{
    QZ::AB::TimeInfo info;
    info.tempo = float(t.tempo);
    info.numerator = t.numerator;
    info.denominator = t.denominator;
    info.flags = QZ::AB::TimeInfo::eTimeSigValid;
    positionOfHostTicks(t.songTicks, info.position);
    // The host counts bars of the current meter from the song's start.
    const double barTicks = double(t.numerator) * 4.0 / double(t.denominator) * double(t.kTicksPerQuarter);
    // In 6/8 a bar is 6 * 4 / 8 = 3 quarters, so a song position 7 quarters in has its bar start
    // at 6. A bar shorter than one tick gets neither a start nor the flag.
    if (barTicks >= 1.0) {
        const double bars = std::floor(double(t.songTicks) / barTicks);
        positionOfHostTicks(std::llround(bars * barTicks), info.barStart);
        info.flags |= QZ::AB::TimeInfo::eBarStartValid;
    }
    if (t.playing)
        info.flags |= QZ::AB::TimeInfo::ePlaying;
    if (t.cycleActive)
        info.flags |= QZ::AB::TimeInfo::eCycleActive;
    info.flags |= QZ::AB::TimeInfo::eCycleValid;
    // Cycle bounds are host ticks like the song position.
    positionOfHostTicks(t.cycleStartTicks, info.cycleStart);
    positionOfHostTicks(t.cycleEndTicks, info.cycleEnd);
    // LV2 hosts run no look-ahead: the position is the host's own.
    return info;
}

// Each field timeInfoOf reads must be compared here, or a change in it would leave the old record
// standing.
bool NativeRtasProcess::sameTransport(const HOSTLIB::HostTransport& a, const HOSTLIB::HostTransport& b)
{
    // The tempo's bits: a NaN is the same as itself, and the comparisons
    // stay integer ones.
    return std::bit_cast<uint64_t>(a.tempo) == std::bit_cast<uint64_t>(b.tempo) && a.numerator == b.numerator &&
           a.denominator == b.denominator && a.songTicks == b.songTicks && a.playing == b.playing &&
           a.cycleActive == b.cycleActive && a.cycleStartTicks == b.cycleStartTicks &&
           a.cycleEndTicks == b.cycleEndTicks;
}

// Returns 0 without a transport. The first record has serial 1, and the number stays put while the
// transport does, so a caller can tell a new record by it.
uint64_t NativeRtasProcess::refreshTimeInfo()
{
    const HOSTLIB::HostTransport* t = m_pTransport;
    if (t == nullptr)
        return 0;
    // The made flag is needed because the first transport could equal the default one.
    if (!m_aTimeInfoMade.made || !sameTransport(*t, m_aTimeInfoMade.transport))
        remakeTimeInfo(*t);
    return m_aTimeInfoMade.serial;
}

void NativeRtasProcess::remakeTimeInfo(const HOSTLIB::HostTransport& t)
{
    m_aTimeInfoMade = {true, t, timeInfoOf(t), m_aTimeInfoMade.serial + 1};
}

// Without a transport the caller's record is left untouched.
void NativeRtasProcess::getTimeInfo(QZ::AB::TimeInfo& info)
{
    if (refreshTimeInfo() == 0)
        return;
    // The fields the record has of the transport; the caller's others stay.
    const QZ::AB::TimeInfo& r = m_aTimeInfoMade.info;
    info.tempo = r.tempo;
    info.numerator = r.numerator;
    info.denominator = r.denominator;
    info.flags = r.flags;
    info.position = r.position;
    // Without a valid bar start the caller's own barStart stays, and the flags copied above say
    // so.
    if ((r.flags & QZ::AB::TimeInfo::eBarStartValid) != 0)
        info.barStart = r.barStart;
    info.cycleStart = r.cycleStart;
    info.cycleEnd = r.cycleEnd;
}

} // namespace QZ::RTAS
