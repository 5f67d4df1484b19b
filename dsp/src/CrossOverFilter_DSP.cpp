/*
 * Splits a stereo signal into a low band on outputs 0 and 1 and the remainder on outputs 2 and 3,
 * so the two bands add back to the input within rounding. The sample rate must be set before
 * coefficientFor is used, and its result takes effect only once passed to setCoefficient.
 */
#include "dsp/src/CrossOverFilter_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"

#include <atomic>

namespace QZ::DSP {

void CrossOverFilter::init()
{
    m_fFrequencyFactor = 0.0f;
    m_fCoeff = 0.0f;
    resume();
}

void CrossOverFilter::setSampleRate(float sampleRate)
{
    m_fFrequencyFactor = sampleRate > 0.0f ? OnePole::cornerFactor(1.0f / sampleRate) : 0.0f;
}

void CrossOverFilter::resume()
{
    m_fDamping = 1.0f;
    for (int ch = 0; ch < 2; ++ch)
        m_fBand[ch] = m_fLow[ch] = 0.0f;
}

float CrossOverFilter::frequencyFor(float v)
{
    return ExpTable::getFreqFromPitch(kPitchRange * v + kLowestPitch);
}

float CrossOverFilter::coefficientFor(float v) const
{
    return StateVariable::coeff(frequencyFor(v), m_fFrequencyFactor);
}

void CrossOverFilter::setCoefficient(float c)
{
    std::atomic_ref<float>(m_fCoeff).store(c, std::memory_order_relaxed);
}

float CrossOverFilter::getCoefficient() const
{
    // atomic_ref needs a non-const object, hence the cast; the value is only read.
    return std::atomic_ref<float>(const_cast<float&>(m_fCoeff)).load(std::memory_order_relaxed);
}

void CrossOverFilter::processBuffer(float* const* inputs, float* const* outputs, int frames)
{
    const float c = getCoefficient();
    const float k = m_fDamping;
    for (int ch = 0; ch < 2; ++ch) {
        const float* in = inputs[ch];
        float* low = outputs[ch];
        float* high = outputs[ch + 2];
        float band = m_fBand[ch];
        float lowState = m_fLow[ch];
        for (int i = 0; i < frames; ++i) {
            // Read before either output is written, so a channel may be filtered in place; input 1
            // must not share a buffer with output 0 or 2, which are filled first.
            const float x = Sanitize::sample(in[i]);
            StateVariable::step(x, band, lowState, c, k);
            low[i] = lowState;
            high[i] = x - lowState;
        }
        m_fBand[ch] = band;
        m_fLow[ch] = lowState;
    }
}

} // namespace QZ::DSP
