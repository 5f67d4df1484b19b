// The clipping stage of the drive pedals: each input sample is raised to four
// times the rate by the Catmull-Rom rows, every point is moved by the bias
// (the table position of a zero input) and read on one waveshaping curve
// (entry at or below the position, clamped to the table, straight-line
// continuation past the ends), and the 16-tap decimator brings the four
// shaped values back to one sample.
//
// From input to output the stage delays by one sample (the points lie between
// the inputs two back and one back) plus the decimator's centre, seven
// oversampled steps: 1 + 7/4 samples. A zero input reads the curve at the
// bias, so a curve that is 0 there keeps silence silent.
#pragma once

#include "dsp/src/CurveLookup_DSP.h"
#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/Upsampler_DSP.h"

namespace QZ::DSP {

class OversampledShaper {
public:
    // The curve (the address of its entry 0) and the table position of a
    // zero input; neither changes afterwards.
    OversampledShaper(const float* curve, float bias) : m_pCurve(curve), m_fBias(bias) {}

    // History and decimator to 0, or the decimator to the value the curve
    // gives at rest, so that a stage whose curve is not 0 there starts
    // without a step.
    void clear(float restOutput = 0.0f)
    {
        m_aInput.clear();
        m_aDecimator.fill(restOutput);
    }

    float process(float x)
    {
        m_aInput.push(x);
        Vec4 points;
        m_aInput.points(&points);
        return m_aDecimator.push(CurveLookup::read(m_pCurve, points + Vec4(m_fBias)));
    }

    // The stage input of this sample (0) and of the one before (1).
    float input(int back) const { return m_aInput.history().lane(back); }

    float bias() const { return m_fBias; }
    const float* curve() const { return m_pCurve; }

private:
    Upsampler<4> m_aInput;
    Decimator<4> m_aDecimator;
    const float* m_pCurve;
    float m_fBias;
};

} // namespace QZ::DSP
