// The metronome's audio-thread state: beat counting at its own tempo or the
// host's, the click positions, and the time information it hands the rack
// while it runs free.
//
// Parameters, taps, the metre menu, a state restore and a resume on the
// editing thread change these fields while the audio thread runs (the rack
// blocker takes no lock for live data): every field that another thread
// writes or reads is one value, and every access to it on either side is a
// relaxed atomic one (loadRelaxed, storeRelaxed). A metre is five such
// values; the audio thread reads it whole (metrum()) at each use and never
// leaves a beat or a bit mask outside it.
#pragma once

#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/TimeInfoListener_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Metronom/Metrum_COMP.h"

#include <cstdint>
#include <limits>

namespace QZ::AB {
class AudioBlock;
}

namespace QZ::VANE::COMP {

class MetronomAU;

class MetronomAudioData : public ComponentAudioDataBase<2, 2>, public QZ::DSP::TimeInfoListener {
public:
    MetronomAudioData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override;
    unsigned getTimeInfoAspects() const override { return eWholeTimeInfo; }
    void onTimeInfoChanged(const QZ::AB::TimeInfo* info) override;

    void setSync(bool on);
    // Ignored while synced, and for a tempo that is not a positive number.
    void setBPM(float bpm);
    void setVolume(float normalised);
    void setMute(bool on) { QZ::DSP::storeRelaxed(m_bMute, on); }
    void update() { updateSamplesPerBeat(); }
    void resume();
    void suspend();
    // Free-running: the metronome's tempo, position and metre to the
    // database's time-info manager.
    void sendTimeInfo();
    void setSampleRate(float sampleRate);

    float getBPM() const { return QZ::DSP::loadRelaxed(m_fBPM); }
    bool getSync() const { return QZ::DSP::loadRelaxed(m_bSync); }
    // The metre as it stands, field by field (any thread).
    Metrum metrum() const;
    // Sets every field of the metre (any thread).
    void setMetrum(const Metrum& metre);
    static bool isExternalMidiClock(const QZ::AB::TimeInfo* info);

    // Audio thread: passes the input on and adds the clicks to the tool bus.
    void process(int frames) { process(frames, isAudible()); }
    // The same with the audibility read before (a silent block adds
    // nothing to the tool bus and reads no sample).
    void process(int frames, bool audible);
    // Shown (or without a unit) and not muted.
    bool isAudible() const;

    // Beat counting, also for the unit's tap and metre choice.
    void advanceBeat();
    void updateSamplesPerBeat();
    // Starts the click (accent) or the clack sample of beat b; false when b
    // does not sound. accent tells which one.
    bool startBeatSound(bool& accent);

    int32_t m_nBar = 0;
    int32_t m_nBeat = 0;
    int32_t m_nSamplesPerBeat = 0;
    int32_t m_nSamplePos = 0;
    float m_fSampleRate = 0.0f;
    float m_fBPM = 120.0f;
    float m_fGain = 1.0f;
    int32_t m_nTapWait = 0;
    bool m_bSync = false;
    bool m_bMetrumChosen = false;
    bool m_bMute = false;
    bool m_bExternalClock = false;
    bool m_bHostBeatChanged = false;
    Metrum m_aMetrum;
    const QZ::AB::AudioBlock* m_pClickBlock = nullptr;
    const QZ::AB::AudioBlock* m_pClackBlock = nullptr;
    // A silent block's click and clack lengths where their blocks are not
    // given.
    uint32_t m_aSampleFrames[2] = {0, 0};
    int32_t m_nClickPos = 0;
    int32_t m_nClackPos = 0;
    MetronomAU* m_pAudio = nullptr;
    float* m_pToolBus[2] = {nullptr, nullptr};
    // The feeding thread's: the inputs and the count of its last
    // updateSamplesPerBeat (a NaN rate: none yet).
    struct tRefreshed {
        float rate;
        float bpm;
        int32_t subdivision;
        int32_t samplesPerBeat;
    } m_aRefreshed = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 0};

private:
    // The time listener's updateSamplesPerBeat (the feeding thread's): only
    // when its inputs or the stored count moved since its last one.
    void refreshSamplesPerBeat();
    void tellAudioClassSync(bool sync);
    // The block's beats from the tap wait read (sync as read): where they
    // start, their sounds and the count, stretch by stretch.
    void countBeats(int frames, bool audible, bool sync, int32_t tapWait);
    void playFrames(int offset, int count, bool audible);
    // The input's count frames from offset on to the output.
    void passAudio(int offset, int count);
    // playFrames while nothing sounds: the audio passes and a playing click
    // moves on by count frames.
    void passSilently(int offset, int count);
};

// The volume law: 0 at 0, about -18 dB at 0.5, +6 dB at 1.
float metronomeGainOf(float normalised);

} // namespace QZ::VANE::COMP
