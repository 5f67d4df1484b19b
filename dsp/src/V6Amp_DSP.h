// Amplifier output stage: a two-sided phase splitter driving a push-pull pair
// of power tubes on the shared waveshaping curves, at four times the sample
// rate, with coupling capacitors, a sag-style feedback of the tubes' total
// current, the output transformer's band limit and a speaker-load filter from
// the cabinet's impedance model. Input is the sum of both channels; both
// outputs carry the result.
//
// Lanes of the tube model: 0 and 1 the power tubes, 2 and 3 the halves of the
// phase splitter.
//
// One knob, Drive (-30 .. +30 dB), with a compensation switch that keeps the
// output level roughly constant over the drive range. Drive and output scale
// glide over 10 ms. Setters and the speaker load are handed over to the audio
// thread and taken up at its next control tick (see Handover, StagedValue).
#pragma once

#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/TubeKernel_DSP.h"
#include "dsp/src/Upsampler_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class V6Amp : public EffectKernel<V6Amp> {
public:
    // Ramp lanes.
    enum eLane { eOutputScale = 0, eDriveGain = 1 };

    // Current-to-voltage scale of a flat load; a model multiplies it by its
    // own scale and the cabinet type's factor.
    static constexpr float c_fLoadScale = 7.5e-6f;

    bool init() override;
    // Rest state of the tubes; drive and output glide up from 0.
    void resume() override;
    void updateRateDependantValues() override;

    void setParamDrive(float x);       // 60x - 30 dB
    void setCompensation(bool on);     // output scale follows the drive
    // The cabinet's impedance model (24 floats) or, without one or for the
    // direct box (type 25), a flat load. Any thread.
    void setCabinetImpedance(int cabinetType, const float* model);

    void getDriveString(float x, std::string& text) const; // "%+5.2f dB"
    static float Hermite(int k, float x) { return CatmullRom::Hermite(k, x); }

    void onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);

    // The cabinet type's load factor.
    static float loadFactor(int cabinetType);

    // Read by tests and benchmarks.
    float loadScale() const { return m_fLoadScale; }
    const ParamRamp4& ramp() const { return m_aRamp; }
    const SpeakerLoad& speakerLoad() const { return m_aLoad; }
    Vec4 coupling() const { return m_vC; }
    Vec4 splitterSmoothing() const { return m_vF; }
    Vec4 outputSmoothing() const { return m_vG; }
    Vec4 tubeCurrents() const { return m_vT; }
    Vec4 couplingState() const { return m_vQ; }
    Vec4 splitterState() const { return m_vP; }

private:
    enum : uint32_t { eDriveChanged = 1 };

    // Written by setters (any thread), read at the control tick.
    struct tSettings {
        float fDrive = 0.0f;
        uint32_t uCompensation = 0;
    };

    void applyLoad();
    void applyDrive();
    void restState();
    float subStep(float u);

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    StagedValue<tSpeakerRow> m_aStagedRow;
    tSpeakerRow m_aRow;

    float m_fLoadScale = c_fLoadScale;
    ParamRamp4 m_aRamp;
    Upsampler<4> m_aInput;
    Decimator<4> m_aDecimator;
    SpeakerLoad m_aLoad;

    Vec4 m_vC; // coupling high-passes
    Vec4 m_vF; // splitter output smoothing
    Vec4 m_vG; // total current, output high-pass, push-pull current
    Vec4 m_vQ; // coupling states
    Vec4 m_vP; // splitter outputs
    Vec4 m_vT; // tube-current states
};

} // namespace QZ::DSP
