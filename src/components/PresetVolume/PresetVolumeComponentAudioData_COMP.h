// The preset volume's audio state: one smoothed gain, its learning, and the
// normalised preset volume that Audio Out's "Preset Volume" shows.
#pragma once

#include "dsp/src/ParamRamp_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class PresetVolumeComponentAudioData : public ComponentAudioDataBase<2, 2> {
public:
    // Silent (gain 0) until the first preset volume arrives.
    PresetVolumeComponentAudioData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // -20 dB .. +20 dB nominal, rescaled so that 0.5 is exactly unity.
    static float gainOf(float v);

    void setPresetVolume(float v); // ignored while learning
    float getPresetVolume();
    // False until a preset volume or a learning has reached the data.
    bool hasPresetVolume() const;
    void learnVolume(bool on);
    bool getLearnVolumeButtonState();
    void setSampleRate(float sampleRate, int controlPeriod);

    // Audio thread.
    void process(int frames);
    void onControlRate();

    float getCurrentGain() const { return m_aGain.currentLane(0); }
    float getTargetGain() const { return m_aGain.target(0); }

private:
    void learnFromBlock(int frames);

    // The gain of the period's frame n.
    float gainAt(int32_t n) const { return m_fPeriodStart + static_cast<float>(n) * m_aGain.step(0).lane(0); }
    // From the gain reached: a new period, or a jump within one.
    void restartPeriod();

    QZ::DSP::ParamRamp4 m_aGain;
    // The gain at the start of the control period and the frames of the
    // period played: a frame's gain follows from its place in the period,
    // so a period played in pieces of any lengths (the host's blocks cut
    // it) gives the same gains as one piece.
    float m_fPeriodStart = 0.0f;
    int32_t m_iPeriodFrames = 0;
    bool m_bLearning = false;
    int32_t m_iLearnLength = 0;
    int32_t m_iLearnCountdown = 0;
    float m_fPresetVolume = 0.0f;
    bool m_bHasVolume = false;
};

} // namespace QZ::VANE::COMP
