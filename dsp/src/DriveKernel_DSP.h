// The frame every drive pedal kernel shares: the 20 ms control-rate smoother,
// the hand-over of knob values, rates and resume from other threads, the
// input guard, the drive lamp and the note and level look-ups.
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
//   void initModel();                  constants, curve pointers, knob presets
//   void applyRates();                 what follows the rates alone
//   void applyKnobs(uint32_t changed); the setters' formulas, from knob values
//   void applyResume();                clears the signal state, sets the
//                                      smoother's start values
//   void processFrame(float l, float r, float& outL, float& outR);
// and, when it has a drive lamp, float lampLevel() const (the lamp scale
// times the envelope). SubSteps is the number of smoother steps per frame.
#pragma once

#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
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

// Note numbers to hertz (69 = 440 Hz) and decibels to gain, through the
// shared exponential table; ExpTable::getValue reads a raw table position.
inline float noteHz(float note)
{
    return ExpTable::getFreqFromPitch(note);
}
inline float dBGain(float dB)
{
    return ExpTable::getGainFromDB(dB);
}

// min(frequency x W, limit): a one-pole (or state-variable) coefficient.
inline float limitedCoeff(float frequency, float cornerFactor, float limit = 1.0f)
{
    const float c = frequency * cornerFactor;
    return c < limit ? c : limit;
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

struct tDriveRates {
    float fSampleRate = 0.0f;
    int32_t iControlPeriod = 0;
};

template <class Kernel, int RampVectors = 1, int SubSteps = 1>
class DriveKernel : public EffectKernel<Kernel> {
public:
    static float Hermite(int tap, float x) { return CatmullRom::Hermite(tap, x); }

    bool init() override
    {
        m_aRamp.clear();
        m_aStagedRates.clear();
        m_aRates = tDriveRates();
        for (float& k : m_fKnob)
            k = 0.0f;
        std::atomic_ref<uint32_t>(m_uChangedKnobs).store(0, std::memory_order_relaxed);
        std::atomic_ref<bool>(m_bResumeStaged).store(false, std::memory_order_relaxed);
        std::atomic_ref<float>(m_fLampLevel).store(0.0f, std::memory_order_relaxed);
        kernel().initModel();
        return EffectBase::init();
    }

    // Staged: the next control tick takes the rates stored in the base.
    void updateRateDependantValues() override
    {
        m_aStagedRates.post({this->m_fSampleRate, this->m_iControlPeriod});
    }

    // Staged: the next control tick clears the signal state and fades in.
    void resume() override
    {
        std::atomic_ref<bool>(m_bResumeStaged).store(true, std::memory_order_release);
        EffectBase::resume();
    }

    void onControlRate()
    {
        tDriveRates rates;
        const bool newRates = m_aStagedRates.take(rates) && takeRates(rates);
        const uint32_t changed = std::atomic_ref<uint32_t>(m_uChangedKnobs).exchange(0, std::memory_order_acquire);
        if (changed != 0 || newRates)
            kernel().applyKnobs(newRates ? c_uAllKnobs : changed);
        if (std::atomic_ref<bool>(m_bResumeStaged).exchange(false, std::memory_order_acquire)) {
            kernel().applyResume();
            m_aRamp.requestStart();
        }
        m_aRamp.tick();
    }

    // Reads both input channels (a missing one, NaN and infinity as 0).
    void processBuffer(const float* const* in, float** out, int frames)
    {
        const float* left = in[0];
        const float* right = in[1];
        for (int i = 0; i < frames; ++i) {
            const float l = left != nullptr ? Sanitize::sample(left[i]) : 0.0f;
            const float r = right != nullptr ? Sanitize::sample(right[i]) : 0.0f;
            kernel().processFrame(l, r, out[0][i], out[1][i]);
        }
        publishLamp();
    }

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
    bool ratesPending() const { return m_aStagedRates.isPosted(); }

protected:
    static constexpr uint32_t c_uAllKnobs = 0xFFFFFFFFu;

    // Setter side: the knob's value (normalised 0..1, a bool as 0 or 1).
    void setKnob(int knob, float value)
    {
        std::atomic_ref<float>(m_fKnob[knob]).store(value, std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(m_uChangedKnobs).fetch_or(1u << knob, std::memory_order_release);
    }
    // The value a knob has after init (no change is marked).
    void presetKnob(int knob, float value) { m_fKnob[knob] = value; }
    float knob(int knob) const
    {
        return std::atomic_ref<float>(const_cast<float&>(m_fKnob[knob])).load(std::memory_order_relaxed);
    }
    static bool isChanged(uint32_t mask, int knob) { return (mask & (1u << knob)) != 0; }

    const tDriveRates& rates() const { return m_aRates; }

    ParamRamp<RampVectors> m_aRamp;

private:
    Kernel& kernel() { return static_cast<Kernel&>(*this); }

    // False (nothing changes) for a rate or period that cannot be run.
    bool takeRates(const tDriveRates& rates)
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

    float m_fKnob[16] = {};
    uint32_t m_uChangedKnobs = 0;
    bool m_bResumeStaged = false;
    float m_fLampLevel = 0.0f;
    tDriveRates m_aRates;
    StagedValue<tDriveRates> m_aStagedRates;
};

} // namespace QZ::DSP
