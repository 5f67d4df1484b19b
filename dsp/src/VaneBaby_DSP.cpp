/*
 * Filters the mono sum of both inputs through three stages and writes the one result to both
 * outputs. The setter, resume and rate changes only leave bits in m_uPending; onControlRate takes
 * them all at once and turns them into ramp targets. The ramp's first four lanes are gains that
 * step reads for each sample, the next three are shape values that rebuild turns into
 * coefficients. K stays 0 from init until a valid rate is applied, and processBuffer hands its
 * loop the condition K > 0.
 */
#include "dsp/src/VaneBaby_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// The prewarp angle wp / 2fs reaches pi/2 below 6856 Hz, where tan turns
// infinite and then negative; held at 1.55 rad the transform keeps a
// positive K and every stage stays stable.
constexpr double kBabyMaxAngle = 1.55;

} // namespace

// The fits are meant for p from 0 to 1 and p is not clamped here; the divisor of the resonance Q
// would reach 0 near p = -0.485.
VaneBaby::tPedal VaneBaby::pedalFunctions(float p)
{
    tPedal v;
    v.fResonanceW = 6.2831855f * ExpTable::getFreqFromPitch(69.83f + 27.169998f * p);
    v.fResonanceQ = 1.0f / (0.21074f * p + 0.10227f);
    // The 1 is taken off because step adds the scaled high-pass to the stage's own input: the top
    // gain 1 + g0 runs from 0.7079 at the heel to 10 at the toe.
    v.fShelfGain = 9.2921f * p * p + 0.7079f - 1.0f;
    v.fNotchDB = -15.4137f * p * p - 16.9186f;
    v.fNotchGain = ExpTable::getGainFromDB(v.fNotchDB) - 1.0f;
    v.fNotchQ = 0.7545f * ExpTable::getGainFromDB(v.fNotchDB + 10.64f);
    const float p2 = p * p;
    v.fResonanceGain = 2.9415f * p2 * p2 + 2.985186f;
    const float t = (p - 1.0f) * (p - 1.0f);
    v.fDirectGain = 0.11591439f - 0.048911855f * t * t;
    return v;
}

double VaneBaby::bilinearConstant(float sampleRate)
{
    // At 48 kHz the angle is 21536.875 / 96000 = 0.2243 and K about 94384. A rate of 0 makes the
    // angle infinite, and fmin brings it back to the limit.
    const double angle = std::fmin(static_cast<double>(kPrewarp) / (2.0 * sampleRate), kBabyMaxAngle);
    return kPrewarp / std::tan(angle);
}

bool VaneBaby::init()
{
    m_aRamp.clear();
    m_bRebuild = false;
    m_fK = 0.0f;
    m_vOut1 = m_vOut2 = m_vIn1 = m_vIn2 = m_vNext = Vec4::zero();
    m_vB = m_vNegA1 = m_vNegA2 = Vec4::zero();
    m_vInvA0 = Vec4(1.0f);
    // Drops requests left from before; taken ahead of the base call, so bits posted from there on
    // survive.
    Handover::take(m_uPending);
    return EffectBase::init();
}

// Staged: the next tick clears the histories and ramps the gains up from 0.
void VaneBaby::resume()
{
    Handover::post(m_uPending, ePendingResume);
    EffectBase::resume();
}

void VaneBaby::updateRateDependantValues()
{
    m_aRate.post(m_fSampleRate, m_iControlPeriod, m_uPending, ePendingRate);
}

void VaneBaby::setParamPedal(float p)
{
    Handover::set(m_fPedal, p, m_uPending, ePendingPedal);
}

void VaneBaby::setTargets(float p)
{
    const tPedal v = pedalFunctions(p);
    m_aRamp.setTargetOnly(eShelfGain, v.fShelfGain);
    m_aRamp.setTargetOnly(eDirect, v.fDirectGain);
    m_aRamp.setTargetOnly(eNotchGain, v.fNotchGain);
    m_aRamp.setTargetOnly(eResGain, v.fResonanceGain);
    m_aRamp.setTargetOnly(eW0, v.fResonanceW);
    m_aRamp.setTargetOnly(eQ, v.fResonanceQ);
    m_aRamp.setTargetOnly(eNotchQ, v.fNotchQ);
    m_aRamp.requestStart();
}

// A new rate: the transform's constant and the shelf's coefficients, and the
// filter at the heel position until the pedal is next set.
void VaneBaby::applyRate()
{
    m_aRamp.setDuration(0.02, m_aRate.sampleRate(), m_aRate.controlPeriod());
    const double k = bilinearConstant(m_aRate.sampleRate());
    const double wp = kPrewarp;
    m_fK = static_cast<float>(k);
    // Lane 0 is already divided by k + wp, since rebuild gives lanes 0 and 1 the divisor 1. The
    // notch's wp * k depends on the rate alone, so rebuild carries it over.
    m_vB = Vec4(static_cast<float>(k / (k + wp)), 0.0f, static_cast<float>(wp * k), 0.0f);
    m_vNegA1 = Vec4(static_cast<float>((k - wp) / (k + wp)), 0.0f, 0.0f, 0.0f);
    setTargets(0.0f);
    m_aRamp.land();
}

// Lanes 2 and 3 from the current notch Q and resonance frequency and Q.
void VaneBaby::rebuild()
{
    const Vec4 shape = m_aRamp.current(1);
    const float w0 = shape.lane(0), q = shape.lane(1), qN = shape.lane(2);
    const float k = m_fK, k2 = k * k, wp = kPrewarp, wp2 = wp * wp, w02 = w0 * w0;
    // The band-pass of lane 2 has gain 1 at wp whatever qN is, so adding gN times it leaves
    // exactly the notch's depth there.
    const float a0N = qN * (k2 + wp2) + wp * k;
    const float a0R = q * (k2 + w02) + w0 * k;
    const Vec4 b = m_vB;
    m_vB = Vec4(b.lane(0), 0.0f, b.lane(2), w0 * k);
    m_vInvA0 = Vec4(1.0f) / Vec4(1.0f, 1.0f, a0N, a0R);
    m_vNegA1 = Vec4(m_vNegA1.lane(0), 0.0f, -2.0f * qN * (wp2 - k2), -2.0f * q * (w02 - k2));
    m_vNegA2 = Vec4(0.0f, 0.0f, -(qN * (k2 + wp2) - wp * k), -(q * (k2 + w02) - w0 * k));
}

void VaneBaby::onControlRate()
{
    // The order matters: applyRate sets heel targets, which a pedal bit of the same tick then
    // replaces.
    const uint32_t pending = Handover::take(m_uPending);
    if ((pending & ePendingRate) != 0 && m_aRate.isValid())
        applyRate();
    if ((pending & ePendingPedal) != 0)
        setTargets(Handover::get(m_fPedal));
    if ((pending & ePendingResume) != 0) {
        // Only the gains restart from 0; w0, Q and qN keep their values, so the filter fades in
        // with its shape intact.
        for (int lane = eShelfGain; lane <= eResGain; ++lane)
            m_aRamp.setCurrentLane(lane, 0.0f);
        m_aRamp.requestStart();
        m_vOut1 = m_vOut2 = m_vIn1 = m_vIn2 = m_vNext = Vec4::zero();
    }
    switch (m_aRamp.tick()) {
    case RampClock::eStarted:
        m_bRebuild = true;
        break;
    case RampClock::eLanded:
    case RampClock::eEnded:
        m_bRebuild = false;
        // One last rebuild on the final values; after it the coefficients stand still and step
        // skips the work.
        rebuild();
        break;
    default:
        break;
    }
}

inline void VaneBaby::step(float inL, float inR, float& outL, float& outR)
{
    if (m_bRebuild) {
        m_aRamp.advance();
        rebuild();
    }
    const float u0 = Sanitize::sample(inL) + Sanitize::sample(inR);
    const Vec4 u = _mm_move_ss(m_vNext, _mm_set_ss(u0)); // u0, 0, s0 and s2 of the sample before
    // The first-order high-pass subtracts the previous input, while the two band-passes have the
    // numerator 1 - z^-2.
    const Vec4 uOld = _mm_move_ss(m_vIn2, m_vIn1);      // lane 0 one back, the others two back
    const Vec4 y = (m_vB * (u - uOld) + m_vNegA1 * m_vOut1 + m_vNegA2 * m_vOut2) * m_vInvA0;
    m_vOut2 = m_vOut1;
    m_vOut1 = y;
    m_vIn2 = m_vIn1;
    m_vIn1 = u;

    alignas(16) float uu[4], yy[4], g[4];
    u.store(uu);
    y.store(yy);
    m_aRamp.current(0).store(g);
    const float s0 = uu[0] + g[eShelfGain] * yy[0];
    const float s2 = uu[2] + g[eNotchGain] * yy[2];
    // Lane 1 has no filter of its own, so its gain slot carries the direct gain, applied to the
    // resonance's input.
    const float s3 = g[eDirect] * uu[3] + g[eResGain] * yy[3];
    m_vNext = Vec4(0.0f, 0.0f, s0, s2);
    outL = outR = s3;
}

void VaneBaby::processBuffer(const float* const* in, float** out, int frames)
{
    // The lambda's name hides the member, hence this->step inside it.
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    StereoLoop::run(in, out, frames, m_fK > 0.0f, step);
}

void VaneBaby::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

} // namespace QZ::DSP
