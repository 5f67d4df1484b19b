// The signal processor of the "Studio Reverb" rack component: the published
// Freeverb reverberator (per channel eight parallel feedback combs with a
// one-pole low-pass in their loops, then four all-pass stages; the right
// channel's delays longer by a fixed spread) with a stereo pre-delay, a fixed
// input gain, a width mix at input and output, a two-pole Butterworth
// low-pass (Treble) before the combs and a dry/wet mix with smoothed gains.
//
// Its own choices within that design: the combs take the width-mixed stereo
// input (left combs the left channel); a comb adds to the sum the value it
// writes (input plus damped feedback); the all-passes are true all-passes
// with gain 0.5, in the order 556, 341, then one sample later 441, 225; all
// lengths scale with the sample rate.
//
// Rings: the sixteen comb lanes lie in two rings of V entries (eight lanes'
// floats each: combs 0 to 3, then 4 to 7), the eight all-pass lanes in two
// of P entries (four lanes each: 556 and 441, then 341 and 225); every lane
// is written its length ahead of one common read entry, so one read position
// serves every line. The entries a ring's lanes write lie between its
// shortest and its longest lane ahead of the read entry: with the lanes of
// close lengths in a ring of their own, some 22 KB at 48 kHz in all, where
// one ring of all sixteen comb lanes alone spreads them over 36 KB (570
// cache lines), more than the first-level cache holds.
//
// Hand-over (see Handover): setters store their inputs and post a pending
// bit; the next control tick recomputes coefficients and targets. Wet, dry
// and input gains ramp over about 20 ms, the rest switches at the tick. A
// resume is staged the same way. Rings and pre-delay lie in the owner's
// storage (setStorage).
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/TickWatch_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstddef>
#include <cstdint>

namespace QZ::DSP {

class VaneFreeverb : public EffectKernel<VaneFreeverb> {
public:
    static constexpr int kCombLanes = 16;   // comb 0 left, comb 0 right, comb 1 left, ...
    static constexpr int kAllpassLanes = 8; // 556 left, 556 right, 441 ..., 341 ..., 225 ...

    // The tuning in milliseconds (the published tuning in samples at 44.1
    // kHz divided by 44.1; all-passes in lane order 556, 441, 341, 225) and
    // the right channel's spread.
    static const double kCombMs[8];
    static const double kAllpassMs[4];
    static constexpr double kStereoSpreadMs = 0.5215419501133787;

    // Gain lanes of the ramp.
    enum eGainLane { eWetGain = 0, eInputGain = 1, eDryGain = 2 };

    // Lane lengths at a rate: left trunc(ms x fs / 1000), right
    // trunc((ms + spread) x fs / 1000), in double precision.
    static int32_t combLengthFor(int lane, float sampleRate);
    static int32_t allpassLengthFor(int lane, float sampleRate);
    // Ring sizes: V (longest comb), P (longest all-pass), R (pre-delay pairs).
    static int32_t combRingFor(float sampleRate);
    static int32_t allpassRingFor(float sampleRate);
    static int32_t preDelayRingFor(float sampleRate);
    static std::size_t storageFloatsFor(float sampleRate);
    // Pre-Delay x in samples: trunc(x x fs x 0.18575963) in single precision
    // (8192 at 44.1 kHz for x = 1).
    static int32_t preDelayFor(float x, float sampleRate);

    VaneFreeverb() = default;

    // The owner's block, at least storageFloatsFor(rate) floats at the rate
    // it sets next, 32-byte aligned; it must outlive every copy of the kernel.
    void setStorage(float* storage, std::size_t floats);

    bool init() override;
    void deInit() override;
    // Staged: the next tick clears filters and rings and restarts them at
    // their tuned lengths.
    void resume() override;
    // With the kernel not running: ramp length, lane lengths, rings placed in
    // the storage and cleared, coefficients and pre-delay at the new rate.
    void updateRateDependantValues() override;

    void setRoomSize(float x);      // comb feedback 0.65 + 0.3 x
    void setDamping(float x);       // d = 0.35 (1 - x)
    void setStereoSens(float x);    // width
    void setLowPassFilter(float x); // Treble at pitch 85 x + 50
    void setPreDelay(float x);
    void setWet(float x);           // wet 8 x^2, dry 1 - x^2
    void setParamInputMute(bool on);

    // One tick; returns the ramp state (0 idle, 2 started, 3 ramping, 4 ended).
    int32_t onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);

    // Read by tests and benchmarks (audio-thread state).
    int32_t combLength(int lane) const { return m_iCombLength[lane]; }
    int32_t allpassLength(int lane) const { return m_iAllpassLength[lane]; }
    int32_t combRing() const { return m_iCombRing; }
    int32_t allpassRing() const { return m_iAllpassRing; }
    int32_t preDelayRing() const { return m_aPreDelay.frames(); }
    int32_t preDelay() const { return m_iPreDelay; }
    float roomFeedback() const { return m_vRoom.first(); }
    float dampingWeight() const { return m_vStoreWeight.first(); }
    Vec4 width() const { return m_vWidth; }
    // b0, b1, b2, -a1, -a2 of the Treble low-pass.
    void trebleCoefficients(float out[5]) const;
    float current(eGainLane lane) const { return m_aGains.currentLane(lane); }
    float target(eGainLane lane) const { return m_aGains.target(lane); }
    int32_t rampTicks() const { return m_aGains.clock().length(); }
    bool hasRings() const { return m_pCombRing != nullptr; }

private:
    struct tSettings {
        float fRoomSize = 0.5f;
        float fDamping = 0.5f;
        float fStereoSens = 1.0f;
        float fLowPass = 1.0f;
        float fPreDelay = 0.0f;
        float fWet = 0.5f;
        uint32_t uInputMute = 0;
    };

    // Lanes a ring.
    static constexpr int kCombRingLanes = 8;
    static constexpr int kAllpassRingLanes = 4;

    // The slot each lane writes for the common read entries as they stand,
    // then each ring's read entry (comb lanes, comb rings' reads; all-pass
    // lanes, all-pass rings' reads); k frames on, until a ring position
    // wraps, each k entries further.
    static constexpr int kCombRead = kCombLanes;
    static constexpr int kAllpassRead = kAllpassLanes;
    struct tWriteSlots {
        float* comb[kCombLanes + kCombLanes / kCombRingLanes];
        float* allpass[kAllpassLanes + kAllpassLanes / kAllpassRingLanes];
    };

    // Where a ring position wraps: at the comb rings' read entry `at`, slot
    // `slot` of the comb rings (allpass 0) or of the all-pass rings
    // (allpass 1) moves back by one ring. The positions all advance
    // together (the all-pass rings' P divides the comb rings' V), so the
    // wraps repeat every V frames: a table made when the rings are placed,
    // in order of `at`.
    struct tWrap {
        int32_t at;
        int16_t allpass;
        int16_t slot;
    };
    // The comb rings' reads and lanes, then the all-pass rings' reads and
    // lanes in each of the V / P <= 4 all-pass cycles of a comb cycle (see
    // placeWraps).
    static constexpr int kMaxWraps =
        kCombLanes / kCombRingLanes + kCombLanes + 4 * (kAllpassLanes / kAllpassRingLanes + kAllpassLanes);

    // The filters' states (a local of the buffer loop while it runs, so that
    // the stores into the rings cannot reach them).
    struct tFilters {
        Vec4 s1, s2;           // Treble states
        Vec4 combStore[4];     // the damping low-pass of the comb lanes
        Vec4 allpassCarry;     // the second all-pass vector's outputs on the last sample
    };

    void applySettings();
    void applyResume();
    void placeRings();
    void placeWraps();
    // The entries and slots as they stand. Needs the rings.
    void writeSlots(tWriteSlots& slots) const;
    // The slots moved on to the read entries as they stand (formed anew
    // after a resume), and the frames (at least 1) for which they hold.
    int32_t nextSlots();
    // The pre-delay over n frames of the input's (L, R) pairs (16-byte
    // aligned): the input gain's ramp as the frames will advance it, each
    // frame pushed and the delayed one read (pairs into delayed).
    void preDelayFrames(const float* pairs, int n, float* delayed);
    // Frame k of a stretch that started at the slots' read entries, with
    // its dry input (L, R, 0, 0) and pre-delayed pair; Combs runs the comb
    // lanes' filters, gains are the ramp's current values, w1 and w2 the
    // width's weights in every lane.
    template <class Combs>
    void processFrame(tFilters& filters, Combs& combs, Vec4& gains, Vec4 w1, Vec4 w2, Vec4 dry, const float* delayed,
                      float& outL, float& outR, const tWriteSlots& slots, std::ptrdiff_t k);
    // The block's frames (baseline x86-64 and AVX encodings of one loop, the
    // AVX one with the comb lanes in eight-lane vectors).
    void runBuffer(const float* const* in, float** out, int frames);
    [[gnu::target("avx")]] void runBufferAvx(const float* const* in, float** out, int frames);
    template <class Combs>
    void runFrames(const float* const* in, float** out, int frames);

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    uint32_t m_uResume = 0;

    // Derived, owned by the audio thread.
    Vec4 m_vRoom;
    Vec4 m_vReadWeight, m_vStoreWeight;
    Vec4 m_vWidth; // w1, w1, w2, w2
    Vec4 m_vB0, m_vB1, m_vB2, m_vNegA1, m_vNegA2;
    int32_t m_iPreDelay = 0; // samples, at least 1 in use
    int32_t m_iRampState = 0;

    // Running state.
    tFilters m_aFilters;
    int32_t m_iCombRead = 0; // common read entries
    int32_t m_iAllpassRead = 0;
    // The write slots moved m_iSlotsUsed frames ago, and the frames left
    // for which they hold (0: move them on at the read entries); the next
    // wrap in the table (-1: form the slots anew).
    tWriteSlots m_aSlots{};
    int32_t m_iSlotsUsed = 0;
    int32_t m_iSlotFrames = 0;
    int32_t m_iNextWrap = -1;
    tWrap m_aWraps[kMaxWraps] = {};
    int32_t m_iWraps = 0;
    int32_t m_iCombLength[kCombLanes] = {};
    int32_t m_iAllpassLength[kAllpassLanes] = {};
    int32_t m_iCombRing = 0;    // V
    int32_t m_iAllpassRing = 0; // P
    float* m_pCombRing = nullptr;
    float* m_pAllpassRing = nullptr;
    StereoDelayLine m_aPreDelay;
    ParamRamp4 m_aGains; // wet, input, dry
    float* m_pStorage = nullptr; // the owner's
    std::size_t m_uStorageFloats = 0;
    TickWatch m_aTickWatch;
};

} // namespace QZ::DSP
