// The TransAmp's kernel: an amplifier and cabinet in a pedal. The mono sum
// gets a pre-emphasis whose voicing blends Tweed, British and California
// ("Amp"), runs through the 8x clipping preamp (SansAmpPreamp), a treble and
// a bass shelf and the volume with the Clean make-up gain, and, with
// "Cab&Mic", a cabinet resonance and a microphone voicing of two bands that
// follow the microphone position and "Hot".
//
// The base-rate filters are packed four to a vector, one vector operation per
// bank. Lanes of the three banks (states):
//   first:  A1 pre-emphasis high-pass, P1 post-preamp high-pass, A3 tweed
//           low path (277.18 Hz), the cabinet's state-variable band (4698.64 Hz)
//   second: A2 second pre-emphasis high-pass, TR treble shelf, R1 cabinet
//           low-pass (2959.96 Hz), MH microphone high band
//   third:  LD lamp detector (8.1758 Hz), BS bass shelf, R2 (92.50 Hz),
//           ML microphone low band
// Smoother lanes (targets T1, T2; the current values C1, C2):
//   0: direct pre-emphasis gain          | high-passed pre-emphasis gain
//   1: post-preamp gain V x G            | treble shelf gain V x G x (gT - 1)
//   2: bass shelf gain gB - 1            | tweed low-path gain 0.3162 a c
//   3: microphone low band 0.955 g(P4)   | microphone high band 0.955 g(P2)
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/SansAmpPreamp_DSP.h"

namespace QZ::DSP {

class SansAmp : public DriveKernel<SansAmp, 2> {
public:
    enum eKnob { eVolume, eTreble, eBass, eDrive, eAmp, eClean, eCabMic, eMicPos, eHot };

    SansAmp();

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamDrive(float x) { setKnob(eDrive, x); }
    void setParamAmp(float x) { setKnob(eAmp, x); }
    void setParamMicPos(float x) { setKnob(eMicPos, x); }
    void setParamHot(float x) { setKnob(eHot, x); }
    void setParamCleanOn(bool on) { setKnob(eClean, on ? 1.0f : 0.0f); }
    void setParamCabOn(bool on) { setKnob(eCabMic, on ? 1.0f : 0.0f); }

    // The Amp knob's blend weights: (a, b) = (1, 0) Tweed, (0, 0) British,
    // (0, 1) California.
    static void ampWeights(float x, float& tweed, float& california);

    // For inspection.
    const tLanes& firstBank() const { return m_aFirstCoeff; }
    const tLanes& secondBank() const { return m_aSecondCoeff; }
    const tLanes& thirdBank() const { return m_aThirdCoeff; }
    const SansAmpPreamp& preamp() const { return m_aPreamp; }
    float lampScale() const { return m_fLampScale; }
    bool isCabOn() const { return m_bCabOn; }
    // The cabinet's states (input, band, low, R1, R2, MH, ML), all 0 when cleared.
    float cabinetEnergy() const;

private:
    friend DriveKernel;

    // The cabinet's resonance: the amp output plus its 2959.96 Hz low-pass and
    // that low-pass's 92.50 Hz low-pass, fed back through the 4698.64 Hz
    // state-variable filter.
    static constexpr float c_fCabinetFeedR1 = 6.38219881f;
    static constexpr float c_fCabinetFeedR2 = 1.77801037f;
    static constexpr float c_fCabinetDamping = 0.61f;

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);
    float lampLevel() const { return m_fLampScale * m_vThird.first(); }

    // Coefficients at the base rate (coeff) and at the preamp's eight-times rate.
    float over(float note) const { return OnePole::coeffFromNote(note, m_fW8); }
    void applyAmp();
    void applyAmpGains();
    void applyTreble();
    void applyBass();
    void applyMicAmp();
    void applyClean();
    void applyCab();
    float volume() const;
    bool cleanOn() const { return knob(eClean) >= 0.5f; }
    // The Clean make-up gain G.
    float makeUp() const { return cleanOn() ? 53.0733f : 167.88f; }
    float trebleGain() const { return ExpTable::getGainFromDB(38.0f * knob(eTreble) - 16.0f); }

    float m_fW8 = 0.0f;  // 6.283 / (8 fs)
    float m_fLampScale = 0.0f;
    bool m_bCabOn = true;
    tLanes m_aFirstCoeff;  // cA1, cP, c277, cS
    tLanes m_aDamping;     // 1, 1, 1, 0.61
    tLanes m_aSecondCoeff; // cA2, cT, c2960, cMH
    tLanes m_aThirdCoeff;  // c8, cB, c92, cML
    SansAmpPreamp m_aPreamp;
    float m_fPreampOut = 0.0f; // y of the previous sample
    float m_fCabinetIn = 0.0f;
    float m_fAmpPrevious = 0.0f;
    Vec4 m_vFirst;
    Vec4 m_vIntegrator; // lane 3: the state-variable low state
    Vec4 m_vSecond;
    Vec4 m_vThird;
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void SansAmp::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    alignas(16) float c1[4];
    alignas(16) float c2[4];
    m_aRamp.current(0).store(c1);
    m_aRamp.current(1).store(c2);
    const float x = l + r;
    const Vec4 onlyCabinet = laneMask(false, false, false, true);
    // First bank: three one-poles and the cabinet's state-variable filter,
    // whose low state only lane 3 integrates.
    const Vec4 in(x, m_fPreampOut, x, m_fCabinetIn);
    const Vec4 firstCoeff = m_aFirstCoeff.get();
    alignas(16) float h[4];
    (in - m_aDamping.get() * m_vFirst - Vec4::select(onlyCabinet, m_vIntegrator, Vec4::zero())).store(h);
    m_vFirst += firstCoeff * Vec4::load(h);
    m_vIntegrator += Vec4::select(onlyCabinet, firstCoeff * m_vFirst, Vec4::zero());
    const float tweed = m_vFirst.lane(2);
    const float low = m_vIntegrator.lane(3);
    // Second bank: the second pre-emphasis high-pass, the treble shelf's
    // high-pass, R1 and the microphone's high band.
    alignas(16) float h2[4];
    OnePole::highPass(m_vSecond, Vec4(h[0], h[1], m_fAmpPrevious, low), m_aSecondCoeff.get()).store(h2);
    const float r1 = m_vSecond.lane(2);
    const float drive = c1[0] * h[0] + c2[0] * h2[0] + c2[2] * tweed;
    const float treble = c1[1] * h[1] + c2[1] * h2[1];
    // Third bank: the lamp detector, the bass shelf, R2 and the microphone's
    // low band.
    const float q = m_aPreamp.interStage();
    OnePole::lowPass(m_vThird, Vec4(q * q, treble, r1, low), m_aThirdCoeff.get());
    alignas(16) float third[4];
    m_vThird.store(third);
    const float amp = treble + c1[2] * third[1];
    m_fAmpPrevious = amp;
    float out = amp;
    if (m_bCabOn) {
        m_fCabinetIn = amp + c_fCabinetFeedR1 * r1 + c_fCabinetFeedR2 * third[2];
        out = c2[3] * h2[3] + c1[3] * third[3];
    }
    m_fPreampOut = m_aPreamp.process(drive);
    outL = outR = out;
}

} // namespace QZ::DSP
