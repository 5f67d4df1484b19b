// The audio state of the audio-signal foot controller ("Stompdesk"): the
// routing of the two host inputs and the decoder of the controller's tone
// (pilot f, pedal level at 2f, switches 4 to 1 at 4f, 8f, 16f and 32f). The
// input-channel state that Audio In writes is the ZOVuruziChannelState part:
// decoder on (m_bActive), automatic search (m_bAutoSelect), guitar on the
// right input (m_bRightChannel), both inputs (m_bBothChannels), controller
// confirmed on the left input (m_bToneFoundRight: confirmed while listening
// to the left because the guitar is on the right) or on the right input
// (m_bToneFoundLeft), and the search's input swaps (m_uToggleCount). Those
// fields cross threads as relaxed atomics; the rest belongs to the audio
// thread (other threads reach it only under a rack blocker).
#pragma once

#include "src/components/AudioIn/ZOVuruziChannelState_COMP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

struct AudioSystemData;

class ZOVuruziAudioData : public ComponentAudioDataBase<2, 2>, public ZOVuruziChannelState {
public:
    enum eControllerID { eSwitch1 = 0, eSwitch2, eSwitch3, eSwitch4, ePedal };
    static constexpr int kPedalHoldPeriods = 172;
    static constexpr int kReleasePeriods = 104;
    // It reads the host's inputs, never its own (the rack's first unit:
    // nothing feeds them).
    static constexpr bool kReadsInputs = false;

    // Reads the calibration preferences.
    ZOVuruziAudioData();
    // Writes them when they changed; never on the audio thread (the rack
    // destroys audio data only after a swap, off the audio thread).
    ~ZOVuruziAudioData() override;

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    void setSampleRate(float sampleRate, int controlPeriod);
    void onResume();
    // Audio thread.
    void process(AudioSystemData* system, int frames, int footControllerModel);
    void onControlRate();
    void sendEvent(eControllerID id, float value);
    void resetSwitchAndPedalValues();
    // The filter bank, one sample.
    void filterSample(float x);

    // The pilot and pedal levels (low states of the level smoothers).
    float getPilotLevel() const { return m_aFilterState[19]; }
    float getPedalLevel() const { return m_aFilterState[15]; }
    float getSwitchEnvelope(int band) const { return m_aFilterState[band * 3 + 2]; }

    bool m_bSwitch[4] = {false, false, false, false};
    float m_fPedal = 0.5f;
    float m_fPedalReference = 0.5f;
    bool m_bPedalOver = false;
    bool m_bPedalUnder = false;
    float m_fSampleRate = 0.0f;
    float m_fOmega;
    float m_fWarp;
    float m_aFilterState[20] = {};
    int32_t m_iZeroCrossingCounter = 0;
    int32_t m_iPilotPeriod = 0;
    float m_fPilotFrequency = 116.0f;
    float m_fPilotSmoothing = 0.0f;
    bool m_bBand6Positive = false;
    float m_fCalMin = 0.0f;
    float m_fCalMax = 0.0f;
    bool m_bCalibrate = false;
    bool m_bCalibrating = false;
    float m_fCalRange = 0.92f;
    float m_fCalOffset = 0.032f;
    bool m_bLevelCheck = false;
    int32_t m_iPeriodCounter = 0;
    int32_t m_iTwoSeconds = 0;
    float m_fHalfTimeLevel = 0.0f;
    bool m_bOverload = false;
    bool m_bSwitchActive[4] = {false, false, false, false};
    int32_t m_iMuteCounter = 0;
    int32_t m_iSampleHold = 0;
    int32_t m_iPedalHold = 0;
    bool m_bSwitchBandsActive = false;
    int32_t m_iReleaseCounter = 0;

private:
    void setConfirmed(bool left, bool right);
    void controllerRateDecode();
    void updatePedal(float g, float d);

    // The values last read from or written to the preferences.
    float m_fStoredCalRange = 0.92f;
    float m_fStoredCalOffset = 0.032f;
};

} // namespace QZ::VANE::COMP
