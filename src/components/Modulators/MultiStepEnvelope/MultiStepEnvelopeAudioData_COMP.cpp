/*
 * Plays the envelope one control tick at a time. onControlRate() follows the input gate if asked
 * to, takes a newly published table, starts the next segment when the tick counter is zero, then
 * advances the value and gives it to the first modulator. Triggers and releases steer it by
 * setting m_iNext and clearing the counter; the value itself carries on from where it was.
 */
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAudioData_COMP.h"

#include "dsp/src/EnvelopeSegment_DSP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/InputTrigger_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeData_COMP.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace QZ::VANE::COMP {

using QZ::DSP::EnvelopeSegment;

namespace {

// Adds without passing the largest int32 (counters that may run for days).
int32_t saturatingAdd(int32_t a, int32_t b)
{
    // Comparing with max - b avoids the overflow that a + b could cause; this needs b >= 0, which
    // both callers keep.
    return a > std::numeric_limits<int32_t>::max() - b ? std::numeric_limits<int32_t>::max() : a + b;
}

} // namespace

void MultiStepEnvelopeAudioData::setTables(EnvelopeTable* first, EnvelopeTable* second)
{
    m_pTables[0] = first;
    m_pTables[1] = second;
}

void MultiStepEnvelopeAudioData::setRate(float sampleRate, int controlPeriod)
{
    // An unusable rate or period leaves the last good pair in force, since both serve as divisors
    // later.
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f || controlPeriod <= 0)
        return;
    m_fSampleRate = sampleRate;
    m_iControlPeriod = controlPeriod;
}

void MultiStepEnvelopeAudioData::mirror(const MultiStepEnvelopeData& data)
{
    if (data.breakPoints.size() < 2 || m_pTables[0] == nullptr || m_pTables[1] == nullptr)
        return;
    std::atomic_ref<uint32_t> state(m_uTableState);
    // Once the busy bit is set the audio thread cannot swap, so the active index read here stays
    // valid during the fill. A second call before a swap refills the same spare: state 2 again
    // gives active 0 and table 1.
    const uint32_t before = state.fetch_or(kBusyBit, std::memory_order_acq_rel);
    const uint32_t active = before & kActiveBit;
    m_pTables[active ^ kActiveBit]->fill(data);
    // One store clears busy and sets ready; its release order makes the filled table visible to
    // the thread that acquires the state.
    state.store(active | kReadyBit, std::memory_order_release);
}

const EnvelopeTable* MultiStepEnvelopeAudioData::getActiveTable() const
{
    const uint32_t state = std::atomic_ref<const uint32_t>(m_uTableState).load(std::memory_order_acquire);
    return m_pTables[state & kActiveBit];
}

int32_t MultiStepEnvelopeAudioData::activeCount() const
{
    const EnvelopeTable* table = getActiveTable();
    return table != nullptr ? table->count() : 0;
}

void MultiStepEnvelopeAudioData::takeNewTable()
{
    std::atomic_ref<uint32_t> state(m_uTableState);
    uint32_t seen = state.load(std::memory_order_acquire);
    if ((seen & (kReadyBit | kBusyBit)) != kReadyBit)
        return;
    // State 2 (table 0 active, new one ready) becomes 1: table 1 active, nothing ready.
    const uint32_t swapped = (seen ^ kActiveBit) & kActiveBit;
    // Fails if the writer has set busy since the load; the old table stays in use and a later call
    // tries again.
    if (!state.compare_exchange_strong(seen, swapped, std::memory_order_acq_rel))
        return;
    // The loop changes together with its table. The running segment keeps its shape and remaining
    // ticks; the new breakpoints count from the next segment start.
    if (const EnvelopeTable* table = m_pTables[swapped]) {
        m_iLoopStart = table->loopStart;
        m_iLoopEnd = table->loopEnd;
    }
}

void MultiStepEnvelopeAudioData::setRespectRelease(bool on)
{
    m_bRespectRelease = on;
    // With loop 0..1 only m_iNext == 1 lies inside the loop.
    if (m_bLoopOn && on && m_iLoopStart + 1 <= m_iNext && m_iNext <= m_iLoopEnd)
        release();
}

void MultiStepEnvelopeAudioData::restart()
{
    m_iSamplesSinceTrigger = 0;
    // The value is not reset, so a retrigger rises from the current level without a jump.
    m_iNext = 0;
    m_uTicksLeft = 0;
    doEnvelopeStep();
}

void MultiStepEnvelopeAudioData::release()
{
    // The segment after the loop is the release, and the zero counter starts it on the next tick.
    // If the loop ends at the last breakpoint, this index is past the table and the last level is
    // held.
    m_iNext = m_iLoopEnd + 1;
    m_uTicksLeft = 0;
}

void MultiStepEnvelopeAudioData::doTrigger(bool on)
{
    // Only a change of gate acts, so repeating "on" does not restart the envelope.
    if (on == m_bGate)
        return;
    m_bGate = on;
    if (on)
        restart();
    else if (m_bRespectRelease)
        release();
}

void MultiStepEnvelopeAudioData::doEnvelopeStep()
{
    // A trigger may start a segment before the next tick: it takes a new
    // table too (the exchange lets only one taker have it).
    takeNewTable();
    const EnvelopeTable* table = getActiveTable();
    const int32_t n = table != nullptr ? table->count() : 0;
    // At 48000 Hz and a period of 32 this is 1500, so a 200 ms segment lasts 300 ticks.
    const float ticksPerSecond = m_iControlPeriod > 0 ? m_fSampleRate / static_cast<float>(m_iControlPeriod) : 0.0f;
    const int32_t i = m_iNext;
    m_iTicksInSegment = 0;
    m_iCurrent = i;
    // m_iNext stays unchanged here, so a later look can find a segment at this index once a longer
    // table has arrived.
    if (i < 0 || i >= n) {
        // Past the last breakpoint: hold its level, looking again once a second.
        if (n > 0)
            m_fValue = table->entries[static_cast<size_t>(n - 1)].target;
        m_fMultiplier = 1.0f;
        m_fAddend = 0.0f;
        m_uTicksLeft = ticksPerSecond >= 1.0f ? static_cast<uint32_t>(ticksPerSecond) : 1u;
        return;
    }
    const EnvelopeTable::tEntry& entry = table->entries[static_cast<size_t>(i)];
    const float start = m_fValue;
    float target = entry.target;
    const float fullTicks = ticksPerSecond * entry.duration;
    float ticks = fullTicks;
    // The release can begin at whatever level the gate left, so its length also depends on start,
    // target and curve.
    if (i == m_iLoopEnd + 1) {
        ticks = EnvelopeSegment::releaseTicks(start, target, entry.curve, fullTicks);
        if (start == target)
            target = start;
    }
    m_uTicksLeft = EnvelopeSegment::ticksOf(ticks, m_fRemainder);
    EnvelopeSegment::shape(start, target, entry.curve, m_uTicksLeft, m_fMultiplier, m_fAddend);
    // The segment leading to the loop's start is not repeated: loop 0..1 plays 0, 1, 1, 1 and so
    // on, and without looping 0, 1, 2.
    m_iNext = i == m_iLoopEnd && m_bLoopOn ? m_iLoopStart + 1 : i + 1;
}

void MultiStepEnvelopeAudioData::onControlRate()
{
    if (m_bAutoTrigger && getDatabasePtr() != nullptr) {
        const bool input = InputTrigger::isOpen(*this);
        // Only edges of the input are passed on, so a steady input does not override a manual
        // trigger.
        if (input != m_bLastAutoGate) {
            m_bLastAutoGate = input;
            doTrigger(input);
        }
    }
    takeNewTable();
    if (m_uTicksLeft == 0)
        doEnvelopeStep();
    // The counter begins as kIdle: until a trigger the value rests, but it is still sent to the
    // modulator below.
    if (m_uTicksLeft != kIdle) {
        --m_uTicksLeft;
        m_iTicksInSegment = saturatingAdd(m_iTicksInSegment, 1);
        m_fValue = m_fValue * m_fMultiplier + m_fAddend;
        m_iSamplesSinceTrigger = saturatingAdd(m_iSamplesSinceTrigger, m_iControlPeriod);
    }
    const std::vector<Modulator*>* modulators = getModulators();
    if (modulators != nullptr && !modulators->empty())
        modulators->front()->setValue(m_fValue);
}

float MultiStepEnvelopeAudioData::getCurrentPosition() const
{
    const EnvelopeTable* table = getActiveTable();
    const int32_t n = table != nullptr ? table->count() : 0;
    // As a signed number kIdle is negative, so an envelope that has not been triggered reads 0.
    if (m_iCurrent < 0 || m_iCurrent >= n || static_cast<int32_t>(m_uTicksLeft) < 0 || !(m_fSampleRate > 0.0f))
        return 0.0f;
    const int32_t release = m_iLoopEnd + 1;
    // Here one segment repeats itself. With loop 0..1 and times 200, 500 and 300 ms, the cursor
    // moves up to 700 ms once and then stays there instead of sweeping from 200 again.
    if (m_bLoopOn && m_iLoopEnd - m_iLoopStart < 2 && m_iCurrent == m_iNext && release < n) {
        const float releaseStart = table->entries[static_cast<size_t>(release)].start;
        if (m_fSampleRate * releaseStart <= static_cast<float>(m_iSamplesSinceTrigger))
            return releaseStart * 1000.0f;
    }
    return (table->entries[static_cast<size_t>(m_iCurrent)].start +
            static_cast<float>(m_iTicksInSegment) * static_cast<float>(m_iControlPeriod) / m_fSampleRate) *
           1000.0f;
}

} // namespace QZ::VANE::COMP
