// The multi-step envelope's audio state: the running segment (value x
// multiplier + addend once per control tick), the trigger state and the two
// breakpoint tables of the audio unit.
//
// Table hand-over: the user-interface thread writes only the table the audio
// thread does not read, and the two exchange roles in one atomic step. The
// state word holds the index of the active table (bit 0), "a new table is
// ready" (bit 1) and "the writer is filling the spare" (bit 2). The writer
// sets bit 2 first (after which the audio thread never swaps), fills the
// spare, then publishes the active index with bit 1. At the start of a tick
// the audio thread swaps by one compare-and-exchange that succeeds only while
// bit 1 is set and bit 2 clear. Nobody waits and no table that the audio
// thread may read is ever changed or freed.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/EnvelopeTable_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class MultiStepEnvelopeData;

class MultiStepEnvelopeAudioData : public ComponentAudioDataBase<2, 2> {
public:
    static constexpr uint32_t kIdle = 0xFFFFFFFFu;

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // The unit's two tables (set on the internal copy; copies share them).
    void setTables(EnvelopeTable* first, EnvelopeTable* second);
    void setRate(float sampleRate, int controlPeriod);

    // User-interface thread: fills the spare table from the data and hands it
    // over; nothing for fewer than two breakpoints.
    void mirror(const MultiStepEnvelopeData& data);

    void setLoopOnOff(bool on) { m_bLoopOn = on; }
    // Switching it on inside the loop goes to the release at once.
    void setRespectRelease(bool on);
    void setAutoTrigger(bool on) { m_bAutoTrigger = on; }
    // A rising gate restarts from segment 0, a falling one releases (with
    // "Respect Release").
    void doTrigger(bool on);

    // Audio thread: automatic trigger, table swap, segment start when due, one
    // step, the modulator.
    void onControlRate();
    // Starts segment next (or holds past the last breakpoint).
    void doEnvelopeStep();
    // The play position in ms for the editor's cursor.
    float getCurrentPosition() const;

    float getValue() const { return m_fValue; }
    uint32_t getTicksLeft() const { return m_uTicksLeft; }
    int32_t getCurrentSegment() const { return m_iCurrent; }
    int32_t getNextSegment() const { return m_iNext; }
    const EnvelopeTable* getActiveTable() const;

private:
    static constexpr uint32_t kActiveBit = 1u;
    static constexpr uint32_t kReadyBit = 2u;
    static constexpr uint32_t kBusyBit = 4u;

    void takeNewTable();
    void restart();
    void release();
    int32_t activeCount() const;

    EnvelopeTable* m_pTables[2] = {nullptr, nullptr};
    uint32_t m_uTableState = 0;
    float m_fValue = 0.0f;
    float m_fMultiplier = 0.0f;
    float m_fAddend = 0.0f;
    uint32_t m_uTicksLeft = kIdle;
    int32_t m_iNext = 0;
    int32_t m_iCurrent = 0;
    float m_fRemainder = 0.0f;
    int32_t m_iLoopStart = 0;
    int32_t m_iLoopEnd = 0;
    int32_t m_iTicksInSegment = 0;
    bool m_bLoopOn = true;
    bool m_bRespectRelease = true;
    bool m_bGate = false;
    bool m_bAutoTrigger = false;
    int32_t m_iSamplesSinceTrigger = 0;
    bool m_bLastAutoGate = false;
    float m_fSampleRate = 0.0f;
    int32_t m_iControlPeriod = 0;
};

} // namespace QZ::VANE::COMP
