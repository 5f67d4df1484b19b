// The frame every drive pedal kernel shares: the 20 ms control-rate smoother,
// the hand-over of knob values, rates and resume from other threads, the
// input guard and the drive lamp. Notes and levels are read through the
// shared exponential table (ExpTable), corners through OnePole.
//
// Hand-over. Setters run on other threads while the audio thread processes
// (the rack blocker takes no lock for live audio data). A setter stores only
// its knob value (one relaxed 32-bit store) and marks it changed; the sample
// rate with its control period and a resume are staged whole. At its next
// control tick the audio thread takes all of it up in a fixed order (rates,
// knobs in registration order, resume, then the smoother's tick), so the end
// state never depends on the order in which settings arrive, every value a
// kernel derives from two knobs (a corner from Drive and Bright, a band from
// Tone and Distortion) follows both, and nothing changes inside a buffer.
//
// A kernel derives from DriveKernel<Itself, RampVectors, SubSteps> and
// provides
//   void initModel();                  constants and knob presets after init
//   void applyRates();                 W (m_fCornerFactor) and what follows
//                                      the rates alone
//   void applyKnobs(uint32_t changed); the setters' formulas, from knob values
//   void applyResume();                clears the signal state, sets the
//                                      smoother's start values
//   void processFrame(float l, float r, float& outL, float& outR);
// and, when it has a drive lamp, float lampLevel() const (the lamp scale
// times the envelope). SubSteps is the number of smoother steps per frame.
// A processFrame defined inline in the kernel's header is compiled into the
// flattened buffer loop; one defined in the kernel's own file stays a call per
// frame (code built position-independent does not inline it across files).
#pragma once

#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/KnobHandOver_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/SanitizedStereo_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"

#include <atomic>
#include <cstdint>

#include <emmintrin.h>

namespace QZ::DSP {

// Entry 0 of curve c of the expanded waveshaping tables.
inline const float* driveCurve(int c)
{
    return &WaveshapingTables::s_WaveshapingTables[c * WaveshapingTables::c_curveLength].value;
}

// The corner coefficient of a first-order shelf of gain g (x + (g - 1) x its
// high-pass or low-pass) at the frequency f: a high shelf's corner rises with
// its gain, f (0.5 g + 0.5) W, held at min(2 g, 1.5); a low shelf's falls,
// f / (0.5 g + 0.5) W, held at 1.5 for a boost and 1 for a cut.
inline float highShelfCoeff(float frequency, float gain, float cornerFactor)
{
    const float limit = 2.0f * gain < 1.5f ? 2.0f * gain : 1.5f;
    return OnePole::coeff((0.5f * gain + 0.5f) * frequency, cornerFactor, limit);
}
inline float lowShelfCoeff(float frequency, float gain, float cornerFactor)
{
    return OnePole::coeff(frequency / (0.5f * gain + 0.5f), cornerFactor, gain >= 1.0f ? 1.5f : 1.0f);
}

// A knob value that must lie in 0 .. 1 before a square root or a clamp law:
// below 0, and not a number, read as 0.
inline float clampUnit(float x)
{
    if (!(x >= 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

// Four lanes set one at a time (setters and rate hooks, not per sample).
struct tLanes {
    alignas(16) float f[4] = {};

    Vec4 get() const { return Vec4::load(f); }
    float& operator[](int lane) { return f[lane]; }
    float operator[](int lane) const { return f[lane]; }
    void fill(float value)
    {
        for (float& lane : f)
            lane = value;
    }
};

// v with one lane replaced (setters and resets, not per sample).
inline Vec4 withLane(Vec4 v, int lane, float value)
{
    alignas(16) float f[4];
    v.store(f);
    f[lane] = value;
    return Vec4::load(f);
}

// A lane mask (all bits set where true) for Vec4::select.
inline Vec4 laneMask(bool a, bool b, bool c, bool d)
{
    return _mm_castsi128_ps(_mm_setr_epi32(a ? -1 : 0, b ? -1 : 0, c ? -1 : 0, d ? -1 : 0));
}

template <class Kernel, int RampVectors = 1, int SubSteps = 1>
class DriveKernel : public EffectKernel<Kernel> {
public:
    static float Hermite(int tap, float x) { return CatmullRom::Hermite(tap, x); }

    bool init() override
    {
        m_aRamp.clear();
        m_aHandOver.clear();
        m_aRates = tRateSetting();
        m_fCornerFactor = 0.0f;
        std::atomic_ref<float>(m_fLampLevel).store(0.0f, std::memory_order_relaxed);
        kernel().initModel();
        return EffectBase::init();
    }

    // Staged: the next control tick takes the rates stored in the base.
    void updateRateDependantValues() override { m_aHandOver.stageRates(this->m_fSampleRate, this->m_iControlPeriod); }

    // Staged: the next control tick clears the signal state and fades in.
    void resume() override
    {
        m_aHandOver.stageResume();
        EffectBase::resume();
    }

    void onControlRate()
    {
        tRateSetting rates;
        const bool newRates = m_aHandOver.takeRates(rates) && takeRates(rates);
        const uint32_t changed = m_aHandOver.takeChanged();
        if (changed != 0 || newRates)
            kernel().applyKnobs(newRates ? KnobHandOver::c_uAllKnobs : changed);
        if (m_aHandOver.takeResume()) {
            kernel().applyResume();
            m_aRamp.requestStart();
        }
        m_aRamp.tick();
    }

    // Reads both input channels (a missing one, NaN and infinity as 0).
    // flatten: a kernel whose processFrame is defined inline in its header
    // gets the frame compiled into the loop instead of a call per frame.
    [[gnu::flatten]] void processBuffer(const float* const* in, float** out, int frames);

    void processSample(float inL, float inR, float& outL, float& outR)
    {
        kernel().processFrame(Sanitize::sample(inL), Sanitize::sample(inR), outL, outR);
        publishLamp();
    }

    // The drive lamp, 0 to 1: dark while the kernel is suspended, else the
    // lamp level less 0.25, limited to 0 .. 1 (any thread; the level is the
    // one the audio thread published after its last buffer).
    float displayDriveLamp() const
    {
        if (this->isSuspended())
            return 0.0f;
        const float level = std::atomic_ref<float>(const_cast<float&>(m_fLampLevel)).load(std::memory_order_relaxed) - 0.25f;
        if (!(level > 0.0f))
            return 0.0f;
        return level < 1.0f ? level : 1.0f;
    }

    // For inspection: the smoother, the rates in use and whether new ones
    // wait for the next tick.
    const ParamRamp<RampVectors>& ramp() const { return m_aRamp; }
    float rateInUse() const { return m_aRates.fSampleRate; }
    bool ratesPending() const { return m_aHandOver.ratesPending(); }

protected:
    // Setter side: the knob's value (normalised 0..1, a bool as 0 or 1).
    void setKnob(int knob, float value) { m_aHandOver.set(knob, value); }
    // The value a knob has after init (no change is marked).
    void presetKnob(int knob, float value) { m_aHandOver.preset(knob, value); }
    float knob(int knob) const { return m_aHandOver.value(knob); }
    static bool isChanged(uint32_t mask, int knob) { return KnobHandOver::isChanged(mask, knob); }

    const tRateSetting& rates() const { return m_aRates; }

    // The one-pole coefficient of a note's frequency, min(f x W, limit).
    float coeff(float note, float limit = 1.0f) const { return OnePole::coeffFromNote(note, m_fCornerFactor, limit); }

    ParamRamp<RampVectors> m_aRamp;
    // W: the coefficient per hertz, 6.283 / rate (set by applyRates, 0 before).
    float m_fCornerFactor = 0.0f;

private:
    Kernel& kernel() { return static_cast<Kernel&>(*this); }

    // False (nothing changes) for a rate or period that cannot be run.
    bool takeRates(const tRateSetting& rates)
    {
        if (!(rates.fSampleRate > 0.0f) || rates.iControlPeriod < 1)
            return false;
        m_aRates = rates;
        // 20 ms in whole control periods, at least one.
        m_aRamp.setDuration(0.02, rates.fSampleRate, rates.iControlPeriod, SubSteps);
        kernel().applyRates();
        return true;
    }

    void publishLamp()
    {
        if constexpr (requires(const Kernel& k) { k.lampLevel(); })
            std::atomic_ref<float>(m_fLampLevel).store(kernel().lampLevel(), std::memory_order_relaxed);
    }

    KnobHandOver m_aHandOver;
    tRateSetting m_aRates;
    float m_fLampLevel = 0.0f;
};

template <class Kernel, int RampVectors, int SubSteps>
void DriveKernel<Kernel, RampVectors, SubSteps>::processBuffer(const float* const* in, float** out, int frames)
{
    SanitizedStereo input;
    input.forStretches(in, 0, frames, [&](int start, int n) {
        for (int i = 0; i < n; ++i)
            kernel().processFrame(input.left()[i], input.right()[i], out[0][start + i], out[1][start + i]);
    });
    publishLamp();
}

} // namespace QZ::DSP
