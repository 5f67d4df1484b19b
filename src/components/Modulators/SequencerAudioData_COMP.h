// The part of the two step sequencers' audio data that runs their clock:
// rate, note length, pattern length and the host's tempo and position.
// Derived is the sequencer's data class; its updateTimeOuts recomputes what
// depends on the timing (gate length, coefficients).
#pragma once

#include "dsp/src/StepClock_DSP.h"
#include "dsp/src/TimeInfoListener_DSP.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"

#include <vector>

namespace QZ::VANE::COMP {

template <class Derived>
class SequencerAudioData : public ComponentAudioDataBase<2, 2>, public QZ::DSP::TimeInfoListener {
public:
    static constexpr int kMaxSteps = QZ::DSP::StepClock::kMaxSteps;

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override { manager.registerListener(this); }
    unsigned getTimeInfoAspects() const override { return eWholeTimeInfo; }
    void onTimeInfoChanged(const QZ::AB::TimeInfo* info) override
    {
        if (m_aClock.onTimeInfo(info))
            self().updateTimeOuts();
    }

    // A new rate or period retimes the steps at once. A host tempo the clock
    // could not take without a rate is taken with the next record.
    void setRate(float sampleRate, int controlPeriod)
    {
        m_aClock.setRate(sampleRate, controlPeriod);
        self().updateTimeOuts();
        this->noteTimeStateChanged();
    }
    void setNoteLength(int stepsPerBeat)
    {
        m_aClock.setStepsPerBeat(stepsPerBeat);
        self().updateTimeOuts();
    }
    int getNoteLength() const { return m_aClock.getStepsPerBeat(); }
    void setNumSteps(int steps) { m_aClock.setNumSteps(steps); }
    int getNumSteps() const { return m_aClock.getNumSteps(); }
    void incrementSteps() { m_aClock.incrementSteps(); }
    void decrementSteps() { m_aClock.decrementSteps(); }

    const QZ::DSP::StepClock& getClock() const { return m_aClock; }
    int getStep() const { return m_aClock.getStep(); }

protected:
    void writeModulator(float value)
    {
        const std::vector<Modulator*>* modulators = getModulators();
        if (modulators != nullptr && !modulators->empty())
            modulators->front()->setValue(value);
    }

    QZ::DSP::StepClock m_aClock;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace QZ::VANE::COMP
