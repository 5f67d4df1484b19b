// Audio Out's audio state: the smoothed master gain, the limiter kernel,
// the held host-output peaks for the meters, the limiter switch and the
// click bus it adds.
#pragma once

#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/VaneLimiter_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"
#include "src/components/Framework/HeldPeaks_COMP.h"

namespace QZ::VANE::COMP {

struct AudioSystemData;
class ComponentAudio;
class PresetVolumeComponentAudioData;

class AudioOutAudioData : public DSPWrappingAudioData<QZ::DSP::VaneLimiter, 2, 2> {
public:
    AudioOutAudioData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // -38.17 dB .. +6 dB, rescaled so that 0 is silence.
    static float masterGainOf(float x);

    void setMasterAmp(float x);
    void setLimiterOnOff(bool on);
    float getLimiterLamp() const;
    void getMaxLeftLevel(float& level);
    void getMaxRightLevel(float& level);
    void setSampleRate(float sampleRate, int controlPeriod);
    // The rack's two-channel click bus, zeroed before every pass; null: none.
    void setClickBus(const float* left, const float* right);
    // The master gain on its target at once (resume).
    void landMasterGain() { m_aMaster.land(); }

    // The preset-volume component's audio data (under the caller's blocker).
    void setAmp(float v);
    // The preset volume in force; false while the component has none.
    bool readPresetVolume(float& v);
    void learnVolume(bool on);
    bool getLearnVolumeButtonState();

    // Audio thread.
    void process(AudioSystemData* system, int frames);
    void onControlRate();

    float getMasterGain() const { return m_aMaster.currentLane(0); }

private:
    ComponentAudio* presetVolumeUnit() const;
    PresetVolumeComponentAudioData* presetVolume();
    PresetVolumeComponentAudioData* presetVolumeCopy();
    // The rack's pair at the master gain, sanitized, into the meters' peaks
    // and through the limiter (or clipped) into the host's pair.
    void writeHost(float* const (&host)[2], bool toHost, int frames);
    // writeHost and the pass-through copy for a block of a multiple of
    // eight frames with the master gain at rest, in one pass (AVX).
    void passRestingBlock(float* const (&host)[2], int frames);

    QZ::DSP::ParamRamp4 m_aMaster;
    const float* m_pClick[2] = {nullptr, nullptr};
    HeldPeaks m_aPeaks;
    bool m_bLimiterOn = true;
};

} // namespace QZ::VANE::COMP
