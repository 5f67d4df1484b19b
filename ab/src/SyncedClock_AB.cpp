#include "ab/src/EventBuffer_AB.h"
#include "ab/src/InterfaceBase_AB.h"
#include "ab/src/SyncedClock_AB.h"

#include <algorithm>
#include <cmath>

namespace QZ::AB {

namespace {

// Nearest whole number, independent of the floating-point unit's rounding
// mode (the audio thread rounds toward minus infinity).
int64_t roundNearest(double x)
{
    return int64_t(std::floor(x + 0.5));
}

// Smallest multiple of step at or after t (t may be negative).
int64_t ceilToMultiple(int64_t t, int64_t step)
{
    int64_t q = t / step;
    if (q * step < t)
        ++q;
    return q * step;
}

BeatTickTime fromTicks(int64_t t)
{
    BeatTickTime b;
    b.setTotalTicks(t);
    return b;
}

// Upper bound on loop passes handled inside one block, so that a tiny loop
// cannot make a block's event generation unbounded.
constexpr int kMaxLoopPasses = 64;

} // namespace

SyncedClock::SyncedClock(InterfaceBase* interface, float tempo) : Transport(tempo), m_pInterface(interface) {}

void SyncedClock::setTempo(float tempo)
{
    if (!(tempo > 0.0f) || !std::isfinite(tempo))
        return;
    if (tempo != m_fTempo) {
        m_fTempo = tempo;
        m_uChanges |= eTempoChanged;
    }
}

void SyncedClock::setMeter(unsigned numerator, unsigned denominator)
{
    if (numerator != m_uNumerator || denominator != m_uDenominator) {
        m_uNumerator = numerator;
        m_uDenominator = denominator;
        m_uChanges |= eMeterChanged;
    }
}

void SyncedClock::setLoopActive(bool active)
{
    if (active != m_bLoopActive) {
        m_bLoopActive = active;
        m_uChanges |= eLoopChanged;
    }
}

void SyncedClock::doStart()
{
    if (!m_bRunning) {
        m_bRunning = true;
        m_uChanges |= eStartStop;
    }
}

void SyncedClock::doStop(bool rewind)
{
    bool wasRunning = m_bRunning;
    if (m_bRunning) {
        m_bRunning = false;
        m_uChanges |= eStartStop;
    }
    if ((!wasRunning || rewind) && (m_position.beats != 0 || m_position.ticks != 0)) {
        m_position = BeatTickTime();
        m_uChanges |= eLocated;
    }
}

void SyncedClock::doLocate(const BeatTickTime& position)
{
    if (!position.samePlace(m_position)) {
        m_position = position;
        m_uChanges |= eLocated;
    }
}

double SyncedClock::sampleRate() const
{
    return m_pInterface != nullptr ? double(m_pInterface->getSampleRate()) : 44100.0;
}

unsigned SyncedClock::toInternalSamples(unsigned samples, bool samplesAtInternalRate) const
{
    if (samplesAtInternalRate || m_pInterface == nullptr || !m_pInterface->isConverting())
        return samples;
    // Exactly the frames the instrument renders for this host block (the
    // block length times the ratio, rounded up or down by the converter's
    // position), so that no event lands behind the instrument's block.
    return m_pInterface->getInputConverter().getOutputFramesFor(samples);
}

int64_t SyncedClock::loopLengthTicks() const
{
    int64_t len = m_loopEnd.totalTicks() - m_loopBegin.totalTicks();
    return len > 0 ? len : 0;
}

void SyncedClock::syncTo(const TimeInfo& info, unsigned samples, bool samplesAtInternalRate)
{
    setTempo(info.tempo);
    if ((info.flags & TimeInfo::eTimeSigValid) != 0 && info.numerator > 0 && info.denominator > 0)
        setMeter(unsigned(info.numerator), unsigned(info.denominator));
    if ((info.flags & TimeInfo::eCycleValid) != 0) {
        setLoopBegin(info.cycleStart);
        setLoopEnd(info.cycleEnd);
        setLoopActive((info.flags & TimeInfo::eCycleActive) != 0);
    }
    if ((info.flags & TimeInfo::ePlaying) != 0) {
        // A standing transport has no block length to convert.
        syncTo(info.position, toInternalSamples(samples, samplesAtInternalRate));
        return;
    }
    if (m_bRunning) {
        m_bRunning = false;
        m_uChanges |= eStartStop;
    }
    doLocate(info.position);
}

void SyncedClock::syncTo(const BeatTickTime& hostPosition, unsigned samples)
{
    m_uBlockLength = samples;
    if (m_bRunning) {
        int64_t diff = hostPosition.totalTicks() - m_expected.totalTicks();
        if (diff >= -kJitterTicks && diff <= kJitterTicks)
            m_position = m_expected; // host jitter: no locate
        else
            doLocate(hostPosition);
    } else {
        doLocate(hostPosition);
        doStart();
    }

    // Block end from the host's position, in quarter notes.
    double rate = sampleRate();
    double end = hostPosition.position;
    if (rate > 0.0)
        end += double(m_fTempo) * double(samples) / (60.0 * rate);
    m_blockEnd = BeatTickTime::fromQuarterNotes(end);

    // Expected position: the block end, wrapped into an active loop.
    m_expected = m_blockEnd;
    const int64_t len = loopLengthTicks();
    const int64_t le = m_loopEnd.totalTicks();
    if (m_bLoopActive && len > 0 && m_loopBegin <= m_position && m_position < m_loopEnd &&
        m_blockEnd.totalTicks() > le) {
        // As many whole loop lengths back as bring it to the loop end or before.
        const int64_t beyond = m_blockEnd.totalTicks() - le;
        m_expected = fromTicks(m_blockEnd.totalTicks() - (beyond + len - 1) / len * len);
    }
}

void SyncedClock::createEvents(EventBuffer& buffer, unsigned eventMask)
{
    if (!m_bRunning)
        return;
    // Events the buffer's pool has no room for are dropped and counted there.
    writeEvents(buffer, eventMask);
    m_uChanges = 0;
}

void SyncedClock::writeEvents(EventBuffer& buffer, unsigned eventMask)
{
    const int64_t P = m_position.totalTicks();
    const int64_t E = m_blockEnd.totalTicks();
    const int64_t N = m_uBlockLength;
    // Samples per tick over the block.
    const double S = (N > 0 && E > P) ? double(N) / double(E - P) : 0.0;
    auto clampSample = [&](int64_t s, int64_t lo) -> uint32_t {
        int64_t hi = N > 0 ? N - 1 : 0;
        return uint32_t(std::clamp(s, lo, std::max(lo, hi)));
    };
    auto sampleAt = [&](int64_t X) { return clampSample(roundNearest(double(X - P) * S), 0); };

    if ((eventMask & InterfaceBase::eFilterTempo) != 0 && (m_uChanges & (eTempoChanged | eMeterChanged)) != 0) {
        buffer.insertTempoEvent(0, double(m_fTempo), m_uNumerator, m_uDenominator);
        m_uChanges &= ~uint32_t(eTempoChanged);
    }
    if ((eventMask & InterfaceBase::eFilterClock) != 0) {
        if ((m_uChanges & (eStartStop | eLocated)) != 0) {
            m_uChanges &= ~uint32_t(eStartStop | eLocated);
            int64_t sp = ceilToMultiple(P, BeatTickTime::kTicksPerSixteenth);
            BeatTickTime t = fromTicks(sp);
            if (t.beats >= 0 && sp < E)
                buffer.insertSongPosEvent(sampleAt(sp), t);
        }
        const int64_t len = loopLengthTicks();
        const int64_t lb = m_loopBegin.totalTicks();
        const int64_t le = m_loopEnd.totalTicks();
        const bool wrap = len > 0 && lb <= P && P < le && le < E;
        const int64_t clockStep = BeatTickTime::kTicksPerMidiClock;
        // At most one clock per sample: a tempo far beyond any music (bad
        // host data) cannot flood the block with events.
        int64_t budget = std::max<int64_t>(N, 1);
        auto insertClock = [&](uint32_t sample, int64_t x) {
            if (x >= 0 && budget > 0) {
                --budget;
                buffer.insertClockEvent(sample, fromTicks(x));
            }
        };
        if (!wrap) {
            for (int64_t x = ceilToMultiple(P, clockStep); x < E && budget > 0; x += clockStep)
                insertClock(sampleAt(x), x);
        } else {
            m_uChanges &= ~uint32_t(eLoopChanged);
            for (int64_t x = ceilToMultiple(P, clockStep); x < le && budget > 0; x += clockStep)
                insertClock(sampleAt(x), x);
            // Further passes from the loop begin, each over the samples left.
            int64_t B = sampleAt(le);
            int64_t endAbs = E;
            for (int pass = 0; pass < kMaxLoopPasses && endAbs > le; ++pass) {
                const double spt = double(N - B) / double(endAbs - le);
                endAbs -= len;
                const int64_t limit = std::min(endAbs, le);
                for (int64_t x = ceilToMultiple(lb, clockStep); x < limit && budget > 0; x += clockStep)
                    insertClock(clampSample(B + roundNearest(double(x - lb) * spt), B), x);
                if (endAbs > le)
                    B = clampSample(B + roundNearest(double(le - lb) * spt), B);
            }
        }
    }
}

} // namespace QZ::AB
