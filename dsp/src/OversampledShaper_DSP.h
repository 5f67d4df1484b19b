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
//
// run() is process() over a stretch of samples for a loop that keeps the
// stage in registers: the last four inputs each held in all four lanes (the
// points are then the products with the rows' columns, with no shuffle of
// the history) and the decimator's blocks as a ring, four samples at a time,
// so that a sample moves no state from one register to another. The same
// operations in the same order: the bits of process().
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

    // process() of x[0 .. n - 1], each output handed to each(i, y) in order,
    // y holding it in all four lanes.
    template <class Each>
    void run(const float* x, int n, Each&& each)
    {
        int i = 0;
        if (n >= 4) {
            Spread spread(*this);
            for (; i + 4 <= n; i += 4) {
                each(i, spread.template step<0>(x[i]));
                each(i + 1, spread.template step<1>(x[i + 1]));
                each(i + 2, spread.template step<2>(x[i + 2]));
                each(i + 3, spread.template step<3>(x[i + 3]));
            }
            spread.save(*this);
        }
        for (; i < n; ++i)
            each(i, Vec4(process(x[i])));
    }

    // The stage input of this sample (0) and of the one before (1).
    float input(int back) const { return m_aInput.history().lane(back); }

    float bias() const { return m_fBias; }
    const float* curve() const { return m_pCurve; }

private:
    // The stage over a run of whole groups of four samples. At the group's
    // sample P (0 .. 3), after its push, inputs[(P - j) & 3] holds the input j
    // back in every lane and blocks[(P - b) & 3] the decimator's block b back.
    class Spread {
    public:
        explicit Spread(const OversampledShaper& stage) : m_pCurve(stage.m_pCurve), m_vBias(stage.m_fBias)
        {
            const Vec4 history = stage.m_aInput.history();
            m_vInputs[3] = Vec4::splat<0>(history);
            m_vInputs[2] = Vec4::splat<1>(history);
            m_vInputs[1] = Vec4::splat<2>(history);
            for (int b = 0; b < 3; ++b)
                m_vBlocks[3 - b] = stage.m_aDecimator.values(b);
        }
        // Back in the stage, after a whole number of groups.
        void save(OversampledShaper& stage) const
        {
            for (int j = 0; j < 4; ++j)
                stage.m_aInput.push(m_vInputs[j].first());
            for (int b = 0; b < 4; ++b)
                stage.m_aDecimator.push(m_vBlocks[b]);
        }
        // process() as sample P of a group: Upsampler::points' and
        // Decimator::push's operations on the held inputs and blocks, the sum
        // of the lanes as Vec4::sum adds them, (0 + 2) + (1 + 3), formed in
        // every lane (each lane's sums are those of lane 0 in another order
        // of their operands).
        template <int P>
        Vec4 step(float x)
        {
            Vec4& newest = m_vInputs[P];
            newest = Vec4(x);
            const Vec4 points = (newest * column(0) + m_vInputs[(P + 2) & 3] * column(2)) +
                                (m_vInputs[(P + 3) & 3] * column(1) + m_vInputs[(P + 1) & 3] * column(3));
            m_vBlocks[P] = CurveLookup::read(m_pCurve, points + m_vBias);
            Vec4 acc = m_vBlocks[P] * Decimator<4>::taps(0);
            acc = Vec4::mulAdd(m_vBlocks[(P + 3) & 3], Decimator<4>::taps(1), acc);
            acc = Vec4::mulAdd(m_vBlocks[(P + 2) & 3], Decimator<4>::taps(2), acc);
            acc = Vec4::mulAdd(m_vBlocks[(P + 1) & 3], Decimator<4>::taps(3), acc);
            const Vec4 pairs = acc + Vec4::shuffle<2, 3, 0, 1>(acc);
            return pairs + Vec4::shuffle<1, 0, 3, 2>(pairs);
        }

    private:
        // The weights of the input `back` samples back for rows 0 .. 3.
        static Vec4 column(int back)
        {
            return Vec4(Upsampler<4>::row(0).lane(back), Upsampler<4>::row(1).lane(back),
                        Upsampler<4>::row(2).lane(back), Upsampler<4>::row(3).lane(back));
        }

        const float* m_pCurve;
        Vec4 m_vBias;
        Vec4 m_vInputs[4];
        Vec4 m_vBlocks[4];
    };

    Upsampler<4> m_aInput;
    Decimator<4> m_aDecimator;
    const float* m_pCurve;
    float m_fBias;
};

} // namespace QZ::DSP
