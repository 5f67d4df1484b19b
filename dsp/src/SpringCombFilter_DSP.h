// One modelled spring of the spring reverb kernels: a first long line (half
// the spring), a chain of eight all-pass stages with fractional delays (the
// dispersion of the spring) and a second long line (the other half), whose
// end the kernel feeds back into the spring's input filters.
//
// The eight all-pass stages are two four-lane vectors (stages 0..3 and 4..7)
// run as a one-sample pipeline: stage j + 1 takes stage j's output of the
// previous sample. Each stage has gain 0.5 (w = in - 0.5 d, out = 0.5 w + d)
// and reads its ring D_j samples back, blending the previous read with the
// current one by the fraction of its delay.
//
// The spring owns no memory: its rings and lines lie in the kernel owner's
// storage (setSampleRate), so the spring stays valid in byte copies.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstddef>
#include <cstdint>

namespace QZ::DSP {

class SpringCombFilter {
public:
    // Floats of storage one spring takes: two rings of A four-lane entries
    // and two lines of B floats.
    static std::size_t floatsFor(int32_t ringSize, int32_t lineSize)
    {
        return 8 * static_cast<std::size_t>(ringSize) + 2 * static_cast<std::size_t>(lineSize);
    }

    // The spring's constants (the fifth argument is not used).
    void init(float lengthFactor, float notchPitch, float notchDamping, float firstTap, float, float tapRatio);
    // A (ring entries) and B (line floats), powers of two; set before
    // setSampleRate.
    void setSizes(int32_t ringSize, int32_t lineSize);
    // Places the rings and lines in block (floatsFor(A, B) floats, 32-byte
    // aligned) and computes the all-pass delays at the rate. The block's
    // content is left as it is; null detaches the spring.
    void setSampleRate(float sampleRate, void* block);
    // m_fLength = spring length L (ms) x the length factor.
    void setSpringLength(float length) { m_fLength = length * m_fLengthFactor; }
    // Clears the rings, lines, stage outputs and previous reads.
    void resume();
    void suspend() {}

    // One sample: s enters the first line; the lines are read `back`
    // samples behind their newest value, the rings at entry `writeA`.
    // Returns the output of stage 3 (the spring's reverb output); the end of
    // the second line goes to feedback.
    float run(float s, int32_t back, int32_t writeA, float& feedback);

    bool isAttached() const { return m_pRing1 != nullptr; }
    float getLength() const { return m_fLength; }
    float getLengthFactor() const { return m_fLengthFactor; }
    float getNotchPitch() const { return m_fNotchPitch; }
    float getNotchDamping() const { return m_fNotchDamping; }
    // Delay of all-pass stage j (0..7) in whole samples and its fraction.
    int32_t stageDelay(int stage) const { return m_iStageDelay[stage]; }
    float stageFraction(int stage) const { return (stage < 4 ? m_vFrac1 : m_vFrac2).lane(stage & 3); }

private:
    // One vector of four stages: reads, blends, writes and returns the outputs.
    static Vec4 runStages(Vec4 input, float* ring, const int32_t* delay, int32_t writeA, int32_t mask,
                          Vec4 fraction, Vec4& previousRead);

    MonoDelayLine m_aLine1;
    MonoDelayLine m_aLine2;
    int32_t m_iRingSize = 0;
    int32_t m_iLineSize = 0;
    float m_fLength = 0.0f;
    float m_fLengthFactor = 1.0f;
    float m_fNotchPitch = 0.0f;
    float m_fNotchDamping = 0.0f;
    float m_fFirstTap = 0.0f; // ms
    float m_fTapRatio = 1.0f;
    float m_fSamplesPerMs = 0.0f;
    int32_t m_iStageDelay[8] = {};
    Vec4 m_vOut1, m_vFrac1, m_vTap1; // stages 0..3: outputs, fractions, previous reads
    Vec4 m_vOut2, m_vFrac2, m_vTap2; // stages 4..7
    float* m_pRing1 = nullptr;       // A entries of four lanes, lane j = stage j of its group
    float* m_pRing2 = nullptr;
};

} // namespace QZ::DSP
