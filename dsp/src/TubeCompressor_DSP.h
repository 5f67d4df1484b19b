// Stereo compressor with a saturating front end: a soft clip driven by the
// saturation gain, an input gain, a peak detector on L + R, a gain computer in
// dB with a quadratic knee, a one-pole smoother of the overshoot, a second
// soft clip at a level that follows the threshold and the overshoot (lowered
// by the dynamic setting), and an output gain. Drive, input gain, output gain
// and threshold move in 20 ms ramps; the other settings act at once.
//
// The soft clip: clip(x) = x (1 - |x| / 8) for |x| < 4, +-2 beyond (slope 1 at
// 0, clip(1) = 0.875, slope 0 at +-4).
//
// Threads: every setting is one relaxed value (a ramp target or a
// coefficient); resume and a new rate are posted and taken up whole by the
// audio thread at its next control tick or block.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"

#include <cmath>

namespace QZ::DSP {

class TubeCompressor : public EffectKernel<TubeCompressor> {
public:
    // Ramp lanes.
    enum eLane { eInputGain = 0, eOutputGainDB = 1, eDrive = 2, eThresholdDB = 3 };

    TubeCompressor() = default;
    ~TubeCompressor() override = default;

    bool init() override;
    // Clears the detector, the smoother and the meter.
    void resume() override;
    // Clears the meter.
    void suspend() override;
    void updateRateDependantValues() override;

    void setDrive(float x);      // 120x - 60 dB, linear
    void setInputGain(float x);  // 96x - 48 dB, linear
    void setOutputGain(float x); // 96x - 48 dB, kept in dB
    void setThreshold(float x);  // 60x - 60 dB
    void setRatio(float x);      // slope x of the gain reduction
    void setKnee(float x);       // half width 59x + 1 dB
    void setDynamic(float x);    // second clip level lowered by 6x dB
    void setAttack(float x);     // smoother at the note 60 - 120x, at most 0.99
    void setRelease(float x);    // peak decay 10^(3 - 6x) per second

    static float clip(float x) { return x >= 4.0f ? 2.0f : (x <= -4.0f ? -2.0f : x * (1.0f - std::fabs(x) * 0.125f)); }

    // The last sample's gain change in dB (0 or negative), for the meter.
    float getGainReduction() const { return loadRelaxed(m_fGainReduction); }
    float getKnee() const { return loadRelaxed(m_fKnee); }
    float getAttackCoefficient() const { return loadRelaxed(m_fAttack); }
    float getReleaseCoefficient() const { return loadRelaxed(m_fRelease); }
    float getDynamicFactor() const { return loadRelaxed(m_fDynamic); }
    float getNegativeRatio() const { return loadRelaxed(m_fNegativeRatio); }
    const ParamRamp4& getRamp() const { return m_aRamp; }

    void processBuffer(const float* const* in, float** out, int frames);
    void onControlRate();

private:
    enum : uint32_t { kResume = 1 };

    void takeRequests();

    KernelRequests m_aRequests;
    StagedValue<KernelRate> m_aRate;
    float m_fInverseRate = 1.0f / 44100.0f;
    float m_fAngularFactor = 6.283f / 44100.0f;
    float m_fRelease = 0.0f;        // per-sample decay of the peak envelope
    float m_fKnee = 1.0f;           // dB, 1..60
    float m_fAttack = 0.0f;         // smoother coefficient, at most 0.99
    float m_fDynamic = 1.0f;        // 1..0.501
    float m_fNegativeRatio = 0.0f;  // 0..-1
    float m_fGainReduction = 0.0f;  // dB
    float m_fEnvelope = 0.0f;       // linear peak level
    float m_fOvershoot = 0.0f;      // smoothed overshoot, dB
    ParamRamp4 m_aRamp;
};

} // namespace QZ::DSP
