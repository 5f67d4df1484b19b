// The step sequencer's audio state: a pattern of up to 16 on/off steps; each
// step that is on opens a gate for a part of the step, and a smoother with
// separate attack and decay follows the gate. Once per control period the
// smoothed gate plus an offset goes into the modulator.
#pragma once

#include "src/components/Modulators/SequencerAudioData_COMP.h"

namespace QZ::VANE::COMP {

class StepSequencerAudioData : public SequencerAudioData<StepSequencerAudioData> {
public:
    // The start coefficient, then the timing (the audio unit's init).
    void initData();

    // Timing from tempo, note length and rate; gate length and both
    // coefficients follow. The running countdowns are kept.
    void updateTimeOuts();
    void setAttack(float value);
    void setDecay(float value);
    // Gate part of a step: 0.96 v + 0.02.
    void setWidth(float value);
    // Offset added to the level: v - 1.
    void setBias(float value) { m_fBias = value - 1.0f; }
    void setCont(bool legato) { m_bLegato = legato; }
    void setStep(int index, bool on);

    // Audio thread: the next step when the current one ran out, the gate,
    // the smoother, the modulator.
    void onControlRate();

    int getStepMask() const { return m_iStepMask; }
    int getGateTicks() const { return m_iGateTicks; }
    double getAttackCoefficient() const { return m_dAttackCoefficient; }
    double getDecayCoefficient() const { return m_dDecayCoefficient; }
    double getLevel() const { return m_dLevel; }

private:
    bool isStepOn(uint32_t step) const { return step < 32u && ((static_cast<uint32_t>(m_iStepMask) >> step) & 1u) != 0; }

    int m_iStepMask = 0;
    int m_iGateCountdown = 0;
    int m_iGateTicks = 0;
    bool m_bLastGate = false;
    bool m_bLegato = false;
    double m_dAttackCoefficient = 0.0;
    double m_dDecayCoefficient = 0.0;
    float m_fAttack = 0.0f;
    float m_fDecay = 0.0f;
    float m_fBias = 0.5f;
    float m_fWidth = 0.5f;
    double m_dCoefficient = 0.0;
    double m_dLevel = 0.0;
};

} // namespace QZ::VANE::COMP
