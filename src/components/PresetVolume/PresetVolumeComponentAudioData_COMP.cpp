/*
 * Scales a stereo block by one smoothed gain and can find that gain itself by listening to the
 * input. A new volume only sets the ramp's target; onControlRate advances the ramp and opens a
 * period, and process derives the frames' gains from their place in it. While learning runs,
 * process first lets the block lower the target, until a frame countdown ends it. setSampleRate
 * has to come before a learning, which takes its length from there.
 */
#include "src/components/PresetVolume/PresetVolumeComponentAudioData_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FloatBits_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "src/components/Framework/PairCopy_COMP.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

using QZ::DSP::loadRelaxed;
using QZ::DSP::storeRelaxed;

namespace {

// A learning block that peaks above this has the gain lowered so that it
// would peak here (-6 dB).
constexpr float kPresetLearnPeak = 0.501f;
// 10^(-30/20): the table value at the law's bottom, subtracted ...
constexpr float kPresetFloor = 0.031622775f;
// ... and 1 / (1 - 10^(-30/20)), so that 0 dB stays exactly 1.
constexpr float kPresetScale = 1.0326555f;

// Inverts the plain law 10^(2v - 1), without gainOf's floor and scale: gain 0.1 gives 0, 1 gives
// 0.5 and 10 gives 1.
float presetNormalisedOf(float gain) { return 0.5f * std::log10(gain) + 0.5f; }

} // namespace

PresetVolumeComponentAudioData::PresetVolumeComponentAudioData() { m_aGain.clear(); }

float PresetVolumeComponentAudioData::gainOf(float v)
{
    // v = 0.5 is 0 dB, so (1 - 0.0316) x 1.0327 = 1; v = 0 is -20 dB and gives about 0.071.
    return (QZ::DSP::ExpTable::getGainFromDB(40.0f * v - 20.0f) - kPresetFloor) * kPresetScale;
}

void PresetVolumeComponentAudioData::setPresetVolume(float v)
{
    if (loadRelaxed(m_bLearning))
        return;
    // std::clamp hands a NaN back unchanged, so it is turned into 0 first.
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    storeRelaxed(m_fPresetVolume, v);
    storeRelaxed(m_bHasVolume, true);
    m_aGain.setTarget(0, gainOf(v));
}

bool PresetVolumeComponentAudioData::hasPresetVolume() const { return loadRelaxed(m_bHasVolume); }

float PresetVolumeComponentAudioData::getPresetVolume() { return loadRelaxed(m_fPresetVolume); }

void PresetVolumeComponentAudioData::learnVolume(bool on)
{
    if (!on) {
        // From 0, the next non-empty block takes the countdown below zero, and learnFromBlock
        // closes the learning with the gain found so far.
        storeRelaxed(m_iLearnCountdown, int32_t(0));
        return;
    }
    storeRelaxed(m_fPresetVolume, 1.0f);
    storeRelaxed(m_bHasVolume, true);
    // Starts at gain 10, because learnFromBlock can only lower the target.
    m_aGain.setTargetOnly(0, QZ::DSP::ExpTable::getGainFromDB(20.0f));
    storeRelaxed(m_bLearning, true);
    m_aGain.requestStart();
    storeRelaxed(m_iLearnCountdown, loadRelaxed(m_iLearnLength));
}

bool PresetVolumeComponentAudioData::getLearnVolumeButtonState() { return loadRelaxed(m_bLearning); }

void PresetVolumeComponentAudioData::setSampleRate(float sampleRate, int controlPeriod)
{
    m_aGain.setDuration(0.02, sampleRate, controlPeriod);
    // Five seconds in frames, rounded: 48000 Hz gives 240000.
    storeRelaxed(m_iLearnLength, static_cast<int32_t>(std::max(5.0f * sampleRate + 0.5f, 1.0f)));
}

void PresetVolumeComponentAudioData::learnFromBlock(int frames)
{
    float target = m_aGain.target(0);
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c) {
        for (int n = 0; n < frames; ++n) {
            const float a = std::fabs(target * m_pInputs[c][n]);
            if (a > peak) // NaN never counts
                peak = a;
        }
    }
    // With target 10 and an input peak of 0.2, peak is 2: the target becomes 2.505 and the volume
    // shown about 0.70.
    if (peak > kPresetLearnPeak) {
        target = kPresetLearnPeak / peak * target;
        m_aGain.setTargetOnly(0, target);
        if (peak > 1.0f) {
            // Above full scale the lower gain cannot wait for the ramp. The period restarts too,
            // or gainAt would go on from the old start.
            m_aGain.land();
            restartPeriod();
        } else {
            m_aGain.requestStart();
        }
        storeRelaxed(m_fPresetVolume, presetNormalisedOf(target));
    }
    const int32_t left = loadRelaxed(m_iLearnCountdown) - frames;
    storeRelaxed(m_iLearnCountdown, left);
    if (left < 0) {
        // Cleared first, since setPresetVolume returns at once while the flag is set.
        storeRelaxed(m_bLearning, false);
        setPresetVolume(presetNormalisedOf(target));
    }
}

void PresetVolumeComponentAudioData::restartPeriod()
{
    m_fPeriodStart = m_aGain.currentLane(0);
    m_iPeriodFrames = 0;
}

void PresetVolumeComponentAudioData::onControlRate()
{
    m_aGain.tick();
    restartPeriod();
}

void PresetVolumeComponentAudioData::process(int frames)
{
    if (loadRelaxed(m_bLearning))
        learnFromBlock(frames);
    // The block's offset in the period: start 0.5, step 0.001 and first 16 give its first frame
    // 0.516.
    const int32_t first = m_iPeriodFrames;
    m_iPeriodFrames += frames;
    const float step = m_aGain.step(0).lane(0);
    // At rest at unity, nearly always: every frame's gain and the gain
    // reached are 1 (1 + n x 0), and the input passes as it is.
    if (step == 0.0f && m_fPeriodStart == 1.0f && QZ::DSP::FloatBits::same(m_aGain.currentLane(0), 1.0f)) {
        copyPair(m_pInputs[0], m_pInputs[1], m_pOutputs[0], m_pOutputs[1], frames);
        return;
    }
    const float x = gainAt(first);
    const bool ramping = step != 0.0f;
    // The gain reached, written back only when it moved (a gain at rest
    // keeps its bits, and the write is a call).
    const float reached = gainAt(m_iPeriodFrames);
    if (!QZ::DSP::FloatBits::same(reached, m_aGain.currentLane(0)))
        m_aGain.setCurrentLane(0, reached);
    for (int c = 0; c < 2; ++c) {
        const float* in = m_pInputs[c];
        float* out = m_pOutputs[c];
        if (ramping) {
            for (int j = 0; j < frames; ++j)
                out[j] = in[j] * gainAt(first + j);
        } else if (x == 1.0f) {
            std::copy_n(in, frames, out);
        } else {
            for (int j = 0; j < frames; ++j)
                out[j] = in[j] * x;
        }
    }
}

} // namespace QZ::VANE::COMP
