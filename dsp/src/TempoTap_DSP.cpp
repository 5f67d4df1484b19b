#include "dsp/src/TempoTap_DSP.h"

#include "gp/src/Common/Timer_GP.h"

#include <limits>

namespace QZ::DSP {

namespace {

// (end - start) in whole milliseconds, truncated; 0 when end lies before start.
uint64_t durationAsMS(uint64_t start, uint64_t end)
{
    return end > start ? QZ::GP::Timer::getShortDurationAsMS(start, end) : 0u;
}

} // namespace

TempoTap::TempoTap(int minimumTempo) : m_iMinimumTempo(minimumTempo) {}

TempoTap::~TempoTap() = default;

uint64_t TempoTap::now()
{
    return QZ::GP::Timer::getCurrentTicks();
}

void TempoTap::onTap()
{
    onTapAt(now());
}

void TempoTap::onTapAt(uint64_t ticks)
{
    if (!isInTapProcessAt(ticks))
        m_uTaps = 0;
    if (m_uTaps == 0)
        m_uFirstTap = ticks;
    m_uLastTap = ticks;
    if (m_uTaps < UINT32_MAX)
        ++m_uTaps;
}

unsigned TempoTap::getNumValidTaps() const
{
    return m_uTaps;
}

unsigned TempoTap::getTappedTimeInMS() const
{
    if (m_uTaps < 2)
        return 0;
    const uint64_t total = durationAsMS(m_uFirstTap, m_uLastTap);
    return static_cast<unsigned>(total / (m_uTaps - 1));
}

bool TempoTap::hasReliableTempo() const
{
    return m_uTaps >= 2 && getTappedTimeInMS() > 0;
}

double TempoTap::calcBPM(unsigned ms) const
{
    return ms == 0 ? 0.0 : 60000.0 / ms;
}

double TempoTap::getTappedTempo() const
{
    return calcBPM(getTappedTimeInMS());
}

bool TempoTap::isInTapProcess() const
{
    return isInTapProcessAt(now());
}

bool TempoTap::isInTapProcessAt(uint64_t nowTicks) const
{
    if (m_uTaps == 0)
        return false;
    const uint64_t e = durationAsMS(m_uLastTap, nowTicks);
    // Tempo of a tap right now: 60000 / e, infinite at e = 0.
    const double pending = e == 0 ? std::numeric_limits<double>::infinity() : 60000.0 / static_cast<double>(e);
    if (m_uTaps == 1)
        return pending >= static_cast<double>(m_iMinimumTempo);
    // Open while the tapped tempo is below twice the pending one, that is
    // while e is less than twice the average interval. Without a reliable
    // tempo (average 0 ms) the sequence is closed.
    if (!hasReliableTempo())
        return false;
    return getTappedTempo() < 2.0 * pending;
}

double TempoTap::getMSTillTapExpires() const
{
    if (!hasReliableTempo())
        return 0.0;
    return 60000.0 / getTappedTempo() * getTapExpiresFactor();
}

} // namespace QZ::DSP
