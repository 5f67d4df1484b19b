// The band split of the crossover: one state-variable section per channel
// (damping 1) whose low-pass output is the low band and whose input minus
// that low-pass is the high band, so that low + high is the input sample
// for sample.
//
// The coefficient comes from outside (the mix component owns the frequency
// parameter): coefficientFor turns the normalised frequency 0..1 into it,
// 80 Hz x 100^v (80 Hz, 800 Hz, 8 kHz), held below 0.99999875. Until a
// coefficient is set it is 0: the low band stays silent and the high band
// carries the input, which is stable at any rate.
// Plain data: embedded by value in the byte-copied audio data.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class CrossOverFilter {
public:
    // Note number of the lowest crossover frequency and the note range up
    // to the highest: 80 Hz and 8 kHz (two decades, 79.73 semitones).
    static constexpr float kLowestPitch = 39.4868011f;
    static constexpr float kPitchRange = 79.7262955f;

    // Frequency factor 0, coefficient 0, damping 1, states 0.
    void init();

    // Frequency factor (1 / sampleRate) x 6.283; the coefficient is left
    // for the owner of the frequency to write again.
    void setSampleRate(float sampleRate);
    float getFrequencyFactor() const { return m_fFrequencyFactor; }

    // Damping 1 and the four states 0.
    void resume();

    // The frequency of the normalised value v in hertz (0 below the
    // exponential table, its last value above).
    static float frequencyFor(float v);
    // The coefficient for v at the stored frequency factor.
    float coefficientFor(float v) const;

    // Any thread: one float store, taken up at the next buffer.
    void setCoefficient(float c);
    float getCoefficient() const;

    // Audio side: inputs 0/1 (left, right), outputs 0/1 the low band and
    // 2/3 the high band.
    void processBuffer(float* const* inputs, float* const* outputs, int frames);

private:
    float m_fFrequencyFactor = 0.0f;
    float m_fCoeff = 0.0f;
    float m_fDamping = 1.0f;
    float m_fBand[2] = {0.0f, 0.0f};
    float m_fLow[2] = {0.0f, 0.0f};
};

} // namespace QZ::DSP
