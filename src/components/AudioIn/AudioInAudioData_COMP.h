// Audio In's audio state: the input matrix and gate blend (five smoothed
// gains), the noise-reduction kernel, the input volume with its learning,
// the held output peaks for the meters, and the link to the audio-tone foot
// controller whose data holds the channel selection.
#pragma once

#include "dsp/src/NoiseReduction_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"
#include "src/components/Framework/HeldPeaks_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

struct AudioSystemData;
class ComponentAudio;
struct ZOVuruziChannelState;

class AudioInAudioData : public DSPWrappingAudioData<QZ::DSP::NoiseReduction, 2, 2> {
public:
    // Lanes of the smoothed gains.
    enum eGain { eIn0Out0 = 0, eIn1Out1 = 1, eIn0Out1 = 2, eIn1Out0 = 3, eGateBlend = 4 };

    AudioInAudioData();

    // The kernel needs no time information.
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // Channel selection, kept in the foot controller's data; false and no
    // effect while the controller or its data is missing.
    bool isStompdeskDetecting();
    bool getLeftChannel();
    bool getRightChannel();
    bool getBothChannels();
    bool getStompdeskOnOff();
    bool getAutoChannel();
    void setLeftChannel(bool on);
    void setRightChannel(bool on);
    void setBothChannels(bool on);
    void setStompdeskOnOff(bool on);
    void setAutoChannel(bool on);
    // New matrix targets from the selection and the volume.
    void setupSmoothingVectors();

    void setAmp(float x); // -20 dB .. +20 dB; ignored while the volume is learned
    float getAmp();
    void learnVolume(bool on);
    bool getLearnVolumeState();
    void setGate(bool on);
    void learnThreshold(bool on);
    bool getLearnButtonState();
    void setThreshold(float t);
    float getThreshold();
    float displayGateLamp() const;
    // Held peak of output 0 or 1 since the last read; reset by the read.
    void getLeftChannelLevel(float& level);
    void getRightChannelLevel(float& level);

    void setSampleRate(float sampleRate, int controlPeriod);
    void setController(ComponentAudio* controller);
    ComponentAudio* getController() const;
    // With nothing before it in the rack, Audio In reads the host's input.
    void setReadsHostInput(bool reads) { m_bReadsHostInput = reads; }

    // Audio thread.
    void process(AudioSystemData* system, int frames);
    void onControlRate();
    // The auto-select fallback: after too many channel switches without the
    // tone, both channels are used and the controller is off.
    void checkAutoSelectFallback();

    const QZ::DSP::ParamRamp8& gains() const { return m_aGains; }
    float getVolumeGain() const;

private:
    ZOVuruziChannelState* channels();
    // channels() for the audio thread's tick: the cast is made again only
    // when the controller or its data moved.
    ZOVuruziChannelState* tickChannels();
    void learnFromBlock(const float* in0, const float* in1, int frames);
    // The matrix, the noise reduction and the gate's blend over the block;
    // AtRest when no gain ramps (the same bits without the ramps' terms).
    template <bool AtRest>
    void mixAndBlend(const float* in0, const float* in1, int frames);
    // mixAndBlend<true> for a block of a multiple of eight frames (AVX).
    [[gnu::target("avx")]] void mixAndBlendRestingEights(const float* in0, const float* in1, int frames);
    // The noise reduction of the mixed block (the outputs) into reduced;
    // sanitized: every mixed sample lies within the sanitizing bounds.
    void reduce(bool sanitized, float (&reduced)[2][kMaxFrames], int frames);
    void setVolumeFromNormalised(float x);

    QZ::DSP::ParamRamp8 m_aGains;
    ComponentAudio* m_pController = nullptr; // the audio-tone controller's unit
    float m_fVolumeGain = 1.0f;
    float m_fVolume = 1.0f;
    HeldPeaks m_aPeaks;
    int32_t m_iLearnCountdown = 0;
    int32_t m_iLearnLength = 0;
    float m_fThresholdCache = 0.0f;
    bool m_bLearnVolume = false;
    bool m_bReadsHostInput = false;
    // The audio thread's: what tickChannels() cast last, and from what.
    struct tChannelsCast {
        const ComponentAudio* controller = nullptr;
        const ComponentAudioData* data = nullptr;
        ZOVuruziChannelState* channels = nullptr;
    } m_aChannelsCast;
};

} // namespace QZ::VANE::COMP
