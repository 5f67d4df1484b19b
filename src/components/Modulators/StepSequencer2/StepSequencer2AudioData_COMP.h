// The analog sequencer's audio state: up to 16 step levels in -1..1 played at
// a note value of the host tempo, with one smoothing coefficient ("Slide")
// gliding from level to level. Once per control period the smoothed level
// goes into the modulator.
#pragma once

#include "src/components/Modulators/SequencerAudioData_COMP.h"

namespace QZ::VANE::COMP {

class StepSequencer2AudioData : public SequencerAudioData<StepSequencer2AudioData> {
public:
    // The start coefficient, then the timing (the audio unit's init).
    void initData();

    // Timing from tempo, note length and rate, then the slide coefficient.
    void updateTimeOuts();
    // The "Slide" value: 0 glides fastest, 1 slowest.
    void setAttack(float value);
    // Level of a step: 2v - 1.
    void setStepValue(int index, float value);

    // Audio thread: the next step when the current one ran out, the glide,
    // the modulator.
    void onControlRate();

    float getStepValue(int index) const { return m_aStepValues[index]; }
    double getCoefficient() const { return m_dCoefficient; }
    double getLevel() const { return m_dLevel; }

private:
    float m_aStepValues[kMaxSteps] = {};
    float m_fSlide = 0.5f;
    double m_dCoefficient = 0.0;
    double m_dLevel = 0.0;
};

} // namespace QZ::VANE::COMP
