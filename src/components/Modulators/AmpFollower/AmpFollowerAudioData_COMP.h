// The input level follower's audio state. Inputs 0 and 1 carry the audio
// path and pass through unchanged; inputs 2 and 3 carry the amp analyser's
// signal, whose larger signed sample, rectified after the gain plus an
// offset, a smoother with separate attack and decay follows per sample.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class AmpFollowerAudioData : public ComponentAudioDataBase<4, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // The start values (the audio unit's init).
    void initData();
    // Stores a usable rate (0 or not finite keep the last) and recomputes
    // both direction coefficients from it, and the start coefficient while
    // the level has not yet taken a direction.
    void setRate(float sampleRate, int controlPeriod);

    // Gain 100^v (1 .. 100).
    void setVolume(float value);
    // Offset v - 1.
    void setBias(float value) { m_fOffset = value - 1.0f; }
    // Coefficients at the corners of notes 119 (1 - v) - 36 and - 76.
    void setAttack(float value);
    void setDecay(float value);

    // Audio thread: the audio through, the level of the analyser's signal.
    void doBuffer(int frames);
    // Audio thread: the last level into the modulator.
    void onControlRate();

    float getOutput() const { return m_fOutput; }
    double getCoefficient() const { return m_dCoefficient; }
    float getAttackCoefficient() const { return m_fAttackCoefficient; }
    float getDecayCoefficient() const { return m_fDecayCoefficient; }

private:
    float directionCoefficient(float note) const;
    // Corner 20 Hz: the coefficient until the first change of direction.
    double startCoefficient() const;

    float m_fGain = 0.5f;
    float m_fOffset = 0.5f;
    double m_dCoefficient = 0.0;
    double m_dState = 0.0;
    float m_fOutput = 0.0f;
    float m_fLevel = 0.0f;
    float m_fAttackCoefficient = 0.0f;
    float m_fDecayCoefficient = 0.0f;
    bool m_bRising = false;
    float m_fSampleRate = 0.0f;
    float m_fAttack = 0.5f;
    float m_fDecay = 0.5f;
    bool m_bDirectionTaken = false;
};

} // namespace QZ::VANE::COMP
