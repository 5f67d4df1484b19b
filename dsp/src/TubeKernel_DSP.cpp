#include "dsp/src/TubeKernel_DSP.h"

#include "dsp/src/Biquad_DSP.h"

namespace QZ::DSP {

namespace {

struct tRoot {
    float re;
    float im;
};

tRoot mappedRoot(float bilinear, float re, float im)
{
    tRoot w;
    Biquad::bilinearRoot(bilinear, re, im, w.re, w.im);
    return w;
}

// Numerator of a second-order section from its two roots: b1 = -Re(w1 + w2),
// b2 = Re(w1 w2). The denominator is stored with the opposite sign, because
// the section adds a1 y and a2 y.
void sectionFromRoots(tRoot w1, tRoot w2, float& first, float& second)
{
    first = -(w1.re + w2.re);
    second = w1.re * w2.re - w1.im * w2.im;
}

} // namespace

void SpeakerLoad::setFlat()
{
    vB1 = vB2 = vA1 = vA2 = vC1 = vC2 = Vec4::zero();
    setGains(Vec4(0.0f, 0.0f, 1.0f, 0.0f));
}

void SpeakerLoad::setFromRow(const float* row, float bilinear, float minDamping)
{
    alignas(16) float b1[4] = {};
    alignas(16) float b2[4] = {};
    alignas(16) float a1[4] = {};
    alignas(16) float a2[4] = {};
    // Sections 0 and 1: numerator roots (0, 1), (2, 3); denominator roots
    // (4, 5) and (6, 7), pushed away from the real axis; then the gain.
    for (int s = 0; s < 2; ++s) {
        const float* r = row + 9 * s;
        sectionFromRoots(mappedRoot(bilinear, r[0], r[1]), mappedRoot(bilinear, r[2], r[3]), b1[s], b2[s]);
        const float upper = r[5] > minDamping ? r[5] : minDamping;
        const float lower = r[7] < -minDamping ? r[7] : -minDamping;
        float first = 0.0f;
        float second = 0.0f;
        sectionFromRoots(mappedRoot(bilinear, r[4], upper), mappedRoot(bilinear, r[6], lower), first, second);
        a1[s] = -first;
        a2[s] = -second;
    }
    // Section 2, first order: numerator root (18, 19), denominator (20, 21).
    b1[2] = -mappedRoot(bilinear, row[18], row[19]).re;
    a1[2] = mappedRoot(bilinear, row[20], row[21]).re;
    vB1 = Vec4::load(b1);
    vB2 = Vec4::load(b2);
    vA1 = Vec4::load(a1);
    vA2 = Vec4::load(a2);
    vC1 = vB1 + vA1;
    vC2 = vB2 + vA2;
    setGains(Vec4(row[8], row[17], row[22], 0.0f));
}

void SpeakerLoad::setGain(int section, float gain)
{
    alignas(16) float g[4];
    vGain.store(g);
    g[section] = gain;
    setGains(Vec4::load(g));
}

} // namespace QZ::DSP
