// The frame of the three equaliser kernels (shelving, parametric, graphic):
// the setters' hand-over, the 20 ms coefficient ramp, the staged resume and
// the curve-changed flag that the curve controls poll.
//
// Hand-over. Setters run on any thread while the audio thread processes (the
// rack blocker takes no lock for live audio data). A setter stores its real
// value (Hz, linear gain, note number ...) as one 32-bit word, marks what it
// changed and, when the response curve changes with it, raises the curve
// flag. At its next control tick the audio thread designs the filter from
// the values it reads (double precision where the design asks for it), writes
// the ramp's targets and starts the ramp; so the end state follows the last
// values whatever the order of the setters. The response curve is computed
// from the same values on the reading thread, so it is right for the internal
// copy of a component that is not in the rack (where no tick runs) as well.
//
// A kernel derives from EQKernel<Itself, RampVectors, Values> and provides
//   void design(uint32_t changed);       targets from the values; requestStart
//   void restart();                      what resume does to the audio state
//   void afterTick(RampClock::eEvent);   optional: reacts to the ramp's tick
// and its setters, processBuffer and getFilterCurve.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/KnobValues_DSP.h"
#include "dsp/src/EQTexts_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace QZ::DSP {

// A flag that setters raise and a reading thread clears (the curve and band
// edge flags). Starts raised, so a new kernel's curve is fetched once.
class EQChangeFlag {
public:
    void raise() { std::atomic_ref<bool>(m_bRaised).store(true, std::memory_order_relaxed); }
    void clear() { std::atomic_ref<bool>(m_bRaised).store(false, std::memory_order_relaxed); }
    bool isRaised() const { return std::atomic_ref<bool>(const_cast<bool&>(m_bRaised)).load(std::memory_order_relaxed); }

private:
    bool m_bRaised = true;
};

template <class Kernel, int RampVectors, int Values>
class EQKernel : public EffectKernel<Kernel> {
public:
    // Every change glides over about 20 ms.
    static constexpr double kRampSeconds = 0.02;

    // Ramp length in control ticks, at least one; every value is designed
    // again for the new rate at the next tick.
    void updateRateDependantValues() override
    {
        m_aRamp.setDuration(kRampSeconds, this->m_fSampleRate, this->m_iControlPeriod);
        m_aValues.markChanged(~0u);
    }

    // Staged: the next control tick clears the filter memory and fades in
    // from silence over one ramp.
    void resume() override
    {
        std::atomic_ref<bool>(m_bResumeStaged).store(true, std::memory_order_release);
        EffectBase::resume();
    }

    // Once per control period, before the period's samples: new values, then
    // a staged resume, then the ramp.
    void onControlRate()
    {
        if (const uint32_t changed = m_aValues.takeChanges())
            kernel().design(changed);
        if (std::atomic_ref<bool>(m_bResumeStaged).exchange(false, std::memory_order_acquire))
            kernel().restart();
        kernel().afterTick(m_aRamp.tick());
    }

    // Raised whenever the response curve changes; the curve read clears it
    // when asked to.
    bool getFilterCurveDirty() const { return m_aCurveDirty.isRaised(); }

    // "%+5.1fdB" of 40x - 20: the volume (and the gains) of every equaliser.
    static void getVolumeString(float x, std::string& text) { EQTexts::level(x, text); }

    // The ramp, for inspection.
    const ParamRamp<RampVectors>& ramp() const { return m_aRamp; }

protected:
    // Ramp and values cleared (the ramp's length kept for the known rate),
    // no resume staged. Kernels call it from init, then store their values.
    void resetFrame()
    {
        m_aRamp.clear();
        m_aRamp.setDuration(kRampSeconds, this->m_fSampleRate, this->m_iControlPeriod);
        m_aValues.clear();
        m_bResumeStaged = false;
    }

    void afterTick(RampClock::eEvent) {}

    // A setter's value: stored, marked, and the curve flag raised when the
    // curve shows it.
    void setValue(int index, float value, uint32_t changeBits, bool showsInCurve)
    {
        m_aValues.set(index, value, changeBits);
        if (showsInCurve)
            m_aCurveDirty.raise();
    }

    // Normalised setter input: NaN reads as 0, anything outside 0..1 as the
    // nearer end.
    static float normalised(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

    // 40x - 20 dB as a linear gain (0.1 .. 10).
    static float levelGain(float x) { return ExpTable::getGainFromDB(40.0f * x - 20.0f); }

    // The curve read's flag handling.
    void takeCurveFlag(bool clear)
    {
        if (clear)
            m_aCurveDirty.clear();
    }

    ParamRamp<RampVectors> m_aRamp;
    KnobValues<Values> m_aValues;
    EQChangeFlag m_aCurveDirty;

private:
    Kernel& kernel() { return static_cast<Kernel&>(*this); }

    bool m_bResumeStaged = false;
};

} // namespace QZ::DSP
