// The LFO's audio state: the oscillator, the waveform and the trigger state.
// Once per control period it writes one waveform value into its modulator.
#pragma once

#include "dsp/src/TimeInfoListener_DSP.h"
#include "dsp/src/Xorshift_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Modulators/LFO/SyncHelper_COMP.h"

namespace QZ::VANE::COMP {

class LFOAudioData : public ComponentAudioDataBase<2, 2>, public QZ::DSP::TimeInfoListener {
public:
    enum eWaveform : int { eSine = 0, eTriangle, eSquare, eSawtooth, eRandom };

    LFOAudioData() = default;
    ~LFOAudioData() override = default;

    // Seeds this instance's random generator (the audio unit's init).
    void initData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override;
    unsigned getTimeInfoAspects() const override { return eWholeTimeInfo; }
    void onTimeInfoChanged(const QZ::AB::TimeInfo* info) override;

    void setRate(float sampleRate, int controlPeriod);
    void setPolarity(bool inverted) { m_bPolarity = inverted; }
    // A rising edge restarts the cycle (shared with the automatic trigger).
    void setTrigger(bool on);
    void setWaveform(int waveform) { m_iWaveform = waveform; }
    void setAutoTrigger(bool on) { m_bAutoTrigger = on; }
    void setSpeed(float value) { m_aOscillator.setSpeed(value); }
    void setTempoSync(bool on) { m_aOscillator.setTempoSync(on); }
    void setPhaseOffset(float value) { m_aOscillator.setPhaseOffset(value); }

    // Audio thread: automatic restart, one step of the oscillator, the
    // waveform value into the first modulator.
    void onControlRate();

    const SyncHelper& getOscillator() const { return m_aOscillator; }
    float getValue() const { return m_fValue; }
    // The value of a waveform at cycle position b (0..1); Random is not one.
    static float waveformValue(int waveform, float position);

private:
    int m_iWaveform = eSine;
    float m_fLastPosition = 0.0f;
    bool m_bPolarity = false;
    float m_fValue = 0.0f;
    SyncHelper m_aOscillator;
    bool m_bAutoTrigger = false;
    bool m_bLastTriggerState = false;
    int m_iControlPeriod = 0;
    QZ::DSP::Xorshift m_aRandom;
};

} // namespace QZ::VANE::COMP
