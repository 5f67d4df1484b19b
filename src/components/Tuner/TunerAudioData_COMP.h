// The tuner's audio state: the pitch detector, the reference tone ("Fork")
// and the strobe phase. Inputs 0 and 1 are the signal that passes through,
// inputs 2 and 3 the Audio In outputs that are measured. The tone goes to the
// audio rack's tool bus, which Audio Out adds after the user's chain.
#pragma once

#include "dsp/src/GuitarPitchDetector_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class TunerAudioData : public ComponentAudioDataBase<4, 2> {
public:
    static constexpr float kMaxToneIncrement = 1.99f;
    static constexpr int kReferenceA4 = 440;
    // The detector measures while its readings are read: for this long after
    // the last read (and after the rate is set), then it rests, reset.
    static constexpr float kReaderWindowSeconds = 5.0f;

    TunerAudioData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    void setPitch(int note);
    // Reference A4 in Hz: shifts the tone by (hz - 440) Hz and scales "Freq"
    // by 440 / hz. A reference of 0 or below shifts nothing and scales by 1.
    void setReference(int hz);
    // The switches the audio thread reads are relaxed atomics: parameters
    // and a state restore set them while it runs.
    void setDropTune(int semitones) { m_iDrop = -semitones; }
    void setGenTone(bool on) { QZ::DSP::storeRelaxed(m_bFork, on); }
    void setSilent(bool on) { QZ::DSP::storeRelaxed(m_bSilent, on); }
    void setDisplayMode(uint8_t mode) { QZ::DSP::storeRelaxed(m_uDisplayMode, mode); }
    uint8_t getDisplayMode() const { return QZ::DSP::loadRelaxed(m_uDisplayMode); }
    int getDrop() const { return m_iDrop; }

    // The input's frequency in a tuning of A4 = 440 Hz; 0 while the gate is
    // closed. Reading the frequency, the strobe or the detector keeps the
    // detector measuring (any thread).
    float getFrequency() const;
    float getStrobePhase() const
    {
        markRead();
        return m_fStrobePhase;
    }
    float getToneIncrement() const { return QZ::DSP::loadRelaxed(m_fToneIncrement); }
    const QZ::DSP::GuitarPitchDetector& getDetector() const
    {
        markRead();
        return m_aDetector;
    }
    // Frames the detector still measures without a further read.
    int32_t getMeasuringFrames() const { return m_iMeasuringFrames; }

    // A rate that is not a positive finite number changes nothing.
    void setSampleRate(float sampleRate, int controlPeriod);
    // Asks the audio thread to start the detector afresh at its next block
    // (a resume may come from the editing thread while it measures).
    void resetDetector() { m_aRequests.post(kResetDetector); }
    void clearOutputs();
    void setToolBus(float* left, float* right)
    {
        m_pToolBus[0] = left;
        m_pToolBus[1] = right;
    }

    // Audio thread.
    void process(int frames);
    void onControlRate();

private:
    void updateToneIncrement();
    void markRead() const;
    // Audio thread: measures the block while a reader is about.
    void measure(int frames);

    float m_fToneIncrement;
    float m_fTonePhase;
    float m_fToneSign;
    bool m_bFork;
    float m_fReferenceOffset;
    float m_fFrequencyRatio;
    float m_fRateScale;
    int32_t m_iDrop;
    int32_t m_iTonePitch;
    bool m_bSilent;
    uint8_t m_uDisplayMode; // 1 strobe, 0 cents
    float m_fStrobeRate;
    float m_fStrobePhase;
    QZ::DSP::GuitarPitchDetector m_aDetector;
    mutable bool m_bRead;       // set by readers, taken by the audio thread
    int32_t m_iReaderWindow;    // kReaderWindowSeconds in frames
    int32_t m_iMeasuringFrames; // left before the detector rests
    float* m_pToolBus[2]; // the audio rack's tool bus; not owned
    static constexpr uint32_t kResetDetector = 1;
    QZ::DSP::KernelRequests m_aRequests;
};

} // namespace QZ::VANE::COMP
