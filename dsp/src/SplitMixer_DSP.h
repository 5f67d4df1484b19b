// The mix engine of the parallel paths: sums the ends of two stereo paths
// with four ramped gains from a crossfade, a balance per path and a phase
// factor for the second path.
//
//   g0 = s (1 - x)(1 - pA)   path A left  -> left
//   g1 = s (1 - x) pA        path A right -> right
//   g2 = s p x (1 - pB)      path B left  -> left
//   g3 = s p x pB            path B right -> right
//
// with the gain scale s (2 for two copies of one signal, 4 for two bands of
// it), so that the defaults (x = pA = pB = 0.5, p = +1) rebuild the input.
// Setters run on any thread and only move the ramp's targets; the audio
// thread takes them up at its next control tick and glides over about 20 ms.
// Plain data: embedded by value in the byte-copied audio data.
#pragma once

#include "dsp/src/ParamRamp_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class SplitMixer {
public:
    // Gain scales of the two families.
    static constexpr float kCopiesScale = 2.0f;
    static constexpr float kBandsScale = 4.0f;
    // The length of a gain glide.
    static constexpr double kRampSeconds = 0.02;

    // Phase +1, dual mono off, balances and crossfade in the middle, and the
    // gains already on the levels of those settings (no glide at insertion).
    void init(float gainScale);

    // Ramp length in control periods (at least one, at any rate) and step
    // factor 1 / (control period x length).
    void setSampleRate(float sampleRate, int32_t controlPeriod);

    // Setter side: store the value, then recompute the targets.
    void setPanA(float panA);
    void setPanB(float panB);
    void setMix(float crossfade);
    void invertPhase(bool inverted);
    // Stored only: what feeds the paths reads it (isDualMono).
    void setDualMono(bool dualMono);
    bool isDualMono() const;

    float getPanA() const { return m_fPanA; }
    float getPanB() const { return m_fPanB; }
    float getMix() const { return m_fCrossfade; }
    float getPhase() const { return m_fPhase; }
    // The gains the ramp is heading for (lanes g0..g3) and where it is.
    float targetGain(int lane) const { return m_aGains.target(lane); }
    float currentGain(int lane) const { return m_aGains.currentLane(lane); }
    int32_t rampLength() const { return m_aGains.clock().length(); }

    // Audio side, once per control period before the buffers of the period.
    void onControlRate() { m_aGains.tick(); }

    // Audio side: inputs 0/1 are the end of path B, 2/3 the end of path A;
    // writes the two outputs.
    void processBuffer(float* const* inputs, float* const* outputs, int frames);

private:
    // The four targets from the stored settings.
    void setLevels();

    ParamRamp4 m_aGains;
    float m_fPanA = 0.5f;
    float m_fPanB = 0.5f;
    float m_fCrossfade = 0.5f;
    float m_fPhase = 1.0f;
    float m_fGainScale = kCopiesScale;
    bool m_bDualMono = false;
};

} // namespace QZ::DSP
