/*
 * Routes the host inputs to the outputs and decodes the foot controller's tone from the input that
 * does not carry the guitar. process runs the filter bank sample by sample; onControlRate then
 * reads its states to follow the pilot, confirm the controller and send switch and pedal events.
 * The pilot frequency found there retunes the filters for the following samples. setSampleRate has
 * to come before decoding, as the timing and the filter coefficients depend on it.
 */
#include "src/components/ZOVuruzi/ZOVuruziAudioData_COMP.h"

#include "dsp/src/KernelRequests_DSP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/PairCopy_COMP.h"
#include "src/components/Stompdesk2/HostInput_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/Database_DB.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QZ::VANE::COMP {

using QZ::DSP::loadRelaxed;
using QZ::DSP::storeRelaxed;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Added to recursive states so that they do not decay into denormal numbers, which are slow on
// many processors.
constexpr float kDenormalGuard = 1e-12f;
constexpr const char* kOffsetKey = "StompdeskCalOffset";
constexpr const char* kRangeKey = "StompdeskCalRange";

// One Chamberlin state-variable band-pass step: band b, low l, coefficient c.
// With damping q it is stable only while c^2 + 2qc < 4.
inline void bandPass(float& b, float& l, float c, float x, float q)
{
    // The band is updated first and the low state then uses the new band; the stability limit
    // above holds for this order. With a steady input the band goes to 0 and the low state settles
    // at q times the input.
    b = b + c * ((x - b) * q - l);
    l = l + c * b + kDenormalGuard;
}

} // namespace

// The tuning starts at 3700 Hz for a 44100 Hz rate, until setSampleRate and the first decode
// replace it. Without an initialised registry the calibration keeps its defaults.
ZOVuruziAudioData::ZOVuruziAudioData() : m_fOmega(kTwoPi * 3700.0f / 44100.0f), m_fWarp(880.0f / 44100.0f)
{
    if (GP::Registry::isInitialised()) {
        GP::Registry::get(kOffsetKey, 0.032f, m_fCalOffset, GP::Registry::eGetApplicationThenShared);
        GP::Registry::get(kRangeKey, 0.92f, m_fCalRange, GP::Registry::eGetApplicationThenShared);
    }
    // A calibration value that is not finite would spoil each pedal position computed from it, so
    // the default takes its place.
    if (!std::isfinite(m_fCalOffset))
        m_fCalOffset = 0.032f;
    if (!std::isfinite(m_fCalRange))
        m_fCalRange = 0.92f;
    // Kept for comparison, so the destructor writes only values that have changed.
    m_fStoredCalOffset = m_fCalOffset;
    m_fStoredCalRange = m_fCalRange;
}

ZOVuruziAudioData::~ZOVuruziAudioData()
{
    if (!GP::Registry::isInitialised())
        return;
    if (m_fCalOffset != m_fStoredCalOffset)
        GP::Registry::set(kOffsetKey, m_fCalOffset, GP::Registry::eSetApplication);
    if (m_fCalRange != m_fStoredCalRange)
        GP::Registry::set(kRangeKey, m_fCalRange, GP::Registry::eSetApplication);
}

// Times are counted in control periods. For example, 48000 Hz with a period of 32 samples gives
// 1500 periods per second, so two seconds are 3000 periods and the pilot smoothing factor is 20 /
// 1500, about 0.013. A rate or period that is not positive leaves the previous settings in place.
void ZOVuruziAudioData::setSampleRate(float sampleRate, int controlPeriod)
{
    if (sampleRate <= 0.0f || controlPeriod <= 0)
        return;
    m_fSampleRate = sampleRate;
    m_fWarp = (1.0f / sampleRate) * 880.0f;
    const float periodsPerSecond = sampleRate / static_cast<float>(controlPeriod);
    m_iTwoSeconds = static_cast<int32_t>(periodsPerSecond * 2.0f);
    m_fPilotSmoothing = 20.0f / periodsPerSecond;
}

// Mutes for 2.5 seconds (1.25 times two seconds), counted down only under automatic search.
void ZOVuruziAudioData::onResume() { m_iMuteCounter = static_cast<int32_t>(m_iTwoSeconds * 1.25f); }

void ZOVuruziAudioData::sendEvent(eControllerID id, float value)
{
    const DB::Database* database = getDatabasePtr();
    AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr;
    // Without a database or an audio class the event is dropped.
    if (audioClass == nullptr)
        return;
    // Made on the stack and handed over at once: the audio thread neither
    // allocates nor waits for a queue.
    AUDIO::ZOVuruziEvent event;
    event.setupEvent(id, value);
    audioClass->processEvent(event);
}

void ZOVuruziAudioData::setConfirmed(bool left, bool right)
{
    // The flags are named after the guitar's side: a controller on the left input sets the "Right"
    // flag.
    storeRelaxed(m_bToneFoundRight, left);
    storeRelaxed(m_bToneFoundLeft, right);
}

// Withdraws the confirmation and puts the pedal in the middle without sending events. Under
// automatic search it also restarts the 2.5 second mute.
void ZOVuruziAudioData::resetSwitchAndPedalValues()
{
    setConfirmed(false, false);
    for (bool& s : m_bSwitch)
        s = false;
    m_bPedalOver = m_bPedalUnder = false;
    m_fPedal = m_fPedalReference = 0.5f;
    if (loadRelaxed(m_bAutoSelect))
        m_iMuteCounter = static_cast<int32_t>(m_iTwoSeconds * 1.25f);
}

void ZOVuruziAudioData::filterSample(float x)
{
    if (!std::isfinite(x)) {
        // A damaged sample would poison every state: start the bank afresh.
        for (float& s : m_aFilterState)
            s = 0.0f;
        return;
    }
    const float w = m_fOmega, h = m_fWarp;
    const float u = 0.0054f * w;
    float* s = m_aFilterState;
    // The centres are an octave apart, from 32 times the pilot down to the pilot itself. The two
    // highest are lowered slightly, by a share that shrinks as the sample rate rises, because this
    // filter's exact coefficient falls below w at high frequencies.
    const float c[6] = {(1.0f - h) * w, 0.5f * w * (1.0f - 0.3f * h), 0.25f * w, 0.125f * w, 0.0625f * w, 0.03125f * w};
    for (int band = 0; band < 4; ++band) {
        float* st = s + band * 3;
        // At low rates the top band's centre lies beyond the filter's
        // stable range: that band rests (its switch cannot be read there)
        // rather than growing without bound.
        if (c[band] * c[band] + 2.0f * 0.06f * c[band] >= 4.0f) {
            st[0] = st[1] = st[2] = 0.0f;
            continue;
        }
        bandPass(st[0], st[1], c[band], x, 0.06f);
        // Follows the rectified band with a one-pole smoother; this is the envelope
        // getSwitchEnvelope returns.
        st[2] = st[2] + (std::fabs(st[0]) - st[2]) * u + kDenormalGuard;
    }
    // Bands 5 and 6 with their level smoothers.
    bandPass(s[12], s[13], c[4], x, 0.06f);
    // The same filter step serves as a low-pass here: its low state s[15] is the pedal level, as
    // s[19] is the pilot level below. A sine of peak 1 has a rectified mean of 0.637, so the level
    // settles near 1.68 * 0.637 = 1.07.
    bandPass(s[14], s[15], 0.0027f * w, std::fabs(s[12]), 1.68f);
    bandPass(s[16], s[17], c[5], x, 0.06f);
    bandPass(s[18], s[19], 0.00135f * w, std::fabs(s[16]), 1.68f);
    const bool positive = s[16] > 0.0f;
    // An upward zero crossing of the pilot band ends one period count and starts the next.
    if (positive && !m_bBand6Positive) {
        m_iPilotPeriod = m_iZeroCrossingCounter;
        m_iZeroCrossingCounter = 0;
    } else {
        ++m_iZeroCrossingCounter;
    }
    m_bBand6Positive = positive;
}

void ZOVuruziAudioData::process(AudioSystemData* system, int frames, int footControllerModel)
{
    if (system != nullptr && system->m_iSkipped > 0) {
        // Skipped samples would break the phase of the tone, so the filters also wait out the rest
        // of a pilot period. With a period of 400 samples and 1000 skipped, 200 more are held,
        // making the gap exactly three periods.
        const int p = m_fPilotFrequency > 0.0f ? static_cast<int>(m_fSampleRate / m_fPilotFrequency) : 0;
        if (p > 0)
            m_iSampleHold += p - (system->m_iSkipped % p);
        m_iPedalHold = kPedalHoldPeriods;
    }
    const HostInput host(system);
    float* out0 = m_pOutputs[0];
    float* out1 = m_pOutputs[1];
    // Without host input the outputs are silent and the filter states stay as they are.
    if (host.left == nullptr) {
        std::fill_n(out0, frames, 0.0f);
        std::fill_n(out1, frames, 0.0f);
        return;
    }
    const float* L = host.left;
    const float* R = host.right;
    const bool guitarRight = loadRelaxed(m_bRightChannel);
    // With the USB controller an automatic search has no tone to find: both
    // inputs pass as they are, as they do when both are chosen.
    const bool both = loadRelaxed(m_bBothChannels) || (footControllerModel == 2 && loadRelaxed(m_bAutoSelect));
    // Here nothing is decoded. The inputs pass straight through, except with the USB controller
    // when a single input is chosen: that input then feeds both outputs.
    if (footControllerModel == 2 || !loadRelaxed(m_bActive)) {
        const bool straight = footControllerModel != 2 || both;
        copyPair(straight ? L : (guitarRight ? R : L), straight ? R : (guitarRight ? R : L), out0, out1, frames);
        return;
    }
    const bool autoSelect = loadRelaxed(m_bAutoSelect);
    const bool ctrlLeft = loadRelaxed(m_bToneFoundRight);
    const bool ctrlRight = loadRelaxed(m_bToneFoundLeft);
    // The controller is expected on the input opposite the guitar.
    const float* x = guitarRight ? L : R;
    for (int n = 0; n < frames; ++n) {
        float o0, o1;
        if (autoSelect) {
            // During the search and the check either input may carry the tone, so both outputs
            // stay silent. After that a confirmed controller's input is left out and the other one
            // feeds both outputs.
            if (m_iMuteCounter > 0) {
                o0 = o1 = 0.0f;
            } else if (ctrlLeft) {
                o0 = o1 = R[n];
            } else if (ctrlRight) {
                o0 = o1 = L[n];
            } else {
                o0 = L[n];
                o1 = R[n];
            }
        } else {
            o0 = o1 = guitarRight ? R[n] : L[n];
        }
        out0[n] = o0;
        out1[n] = o1;
        if (m_iSampleHold > 0)
            --m_iSampleHold;
        else
            filterSample(x[n]);
    }
}

void ZOVuruziAudioData::onControlRate()
{
    // The decoder divides by the sample rate, so it waits until one is set.
    if (!loadRelaxed(m_bActive) || m_fSampleRate <= 0.0f)
        return;
    controllerRateDecode();
}

// Runs once per control period, in a fixed order: the pilot decides whether a controller is
// present, and only a confirmed one gets as far as calibration, switches and pedal.
void ZOVuruziAudioData::controllerRateDecode()
{
    const int32_t T = m_iTwoSeconds;
    const float level = getPilotLevel();
    const bool autoSelect = loadRelaxed(m_bAutoSelect);

    // 1, 2: pilot tracking and lock.
    const float measured = m_iPilotPeriod > 0 ? m_fSampleRate / static_cast<float>(m_iPilotPeriod) : 125.0f;
    // Approaches the measured frequency with a time constant of about 50 ms. Until a period has
    // been measured, 125 Hz stands in.
    m_fPilotFrequency = m_fPilotFrequency + (measured - m_fPilotFrequency) * m_fPilotSmoothing + kDenormalGuard;
    const float F = 32.0f * m_fPilotFrequency;
    bool locked = false;
    float w;
    // Locked means a pilot between 100 and 131.25 Hz, since 32 times that is 3200 to 4200 Hz.
    // Outside this range the filters stay at the nearer limit; the starting value of 116 Hz gives
    // 3712 Hz.
    if (F > 4200.0f) {
        w = kTwoPi * 4200.0f;
    } else if (F >= 3200.0f) {
        w = m_fPilotFrequency * kTwoPi * 32.0f;
        locked = true;
    } else {
        w = kTwoPi * 3200.0f;
    }
    m_fOmega = w / m_fSampleRate;

    // 3, 4: overload and the stability check.
    m_bOverload = level >= 0.25f;
    const bool valid = level > 0.0125f && level < 0.25f && locked;
    // The first valid period starts a two-second check, which repeats for as long as the tone
    // stays valid.
    if (valid && !m_bLevelCheck) {
        m_bLevelCheck = true;
        m_iPeriodCounter = 0;
        m_fHalfTimeLevel = 0.0f;
    } else if (valid) {
        if (m_iPeriodCounter == T / 2)
            m_fHalfTimeLevel = level;
        if (m_iPeriodCounter == T) {
            // The level at half time must be within about a fifth of the final one. With 0.10 at
            // half time, a final 0.09 passes (limit 0.108) and a final 0.08 fails (limit 0.096).
            const bool stable = m_fHalfTimeLevel <= 1.2f * level && m_fHalfTimeLevel >= 0.833f * level;
            if (stable) {
                if (loadRelaxed(m_bRightChannel))
                    storeRelaxed(m_bToneFoundRight, true);
                else
                    storeRelaxed(m_bToneFoundLeft, true);
                m_iPeriodCounter = 0;
                m_fHalfTimeLevel = 0.0f;
            } else {
                resetSwitchAndPedalValues();
                m_bLevelCheck = false;
            }
            storeRelaxed(m_uToggleCount, 0u);
        }
        ++m_iPeriodCounter;
    } else if (m_bLevelCheck) {
        // The tone was lost: the confirmation goes, the pedal is reported at its middle, and an
        // automatic search listens for a full two seconds before it swaps inputs.
        m_bLevelCheck = false;
        resetSwitchAndPedalValues();
        sendEvent(ePedal, 0.5f);
        if (autoSelect)
            m_iPeriodCounter = 0;
    } else if (autoSelect) {
        if (++m_iPeriodCounter > T) {
            storeRelaxed(m_uToggleCount, loadRelaxed(m_uToggleCount) + 1u);
            m_iPeriodCounter = 0;
            storeRelaxed(m_bRightChannel, !loadRelaxed(m_bRightChannel));
        }
        // Reloaded in each searching period, so the mute runs down only once a valid tone appears.
        // Confirmation takes 2 seconds and the mute 2.5, so the sound returns after the
        // controller's input is known.
        m_iMuteCounter = static_cast<int32_t>(T * 1.25f);
    }

    // 5.
    if (autoSelect && m_iMuteCounter > 0)
        --m_iMuteCounter;

    // 6.
    if (!loadRelaxed(m_bToneFoundRight) && !loadRelaxed(m_bToneFoundLeft))
        return;
    // Dividing by the pilot level makes the switch and pedal readings independent of the input
    // gain.
    const float g = 1.0f / level;

    // 7: calibration.
    const float pedalLevel = getPedalLevel();
    // While calibration is on, the lowest and highest pedal levels are collected; the new values
    // are computed once it is switched off.
    if (m_bCalibrate) {
        if (!m_bCalibrating) {
            m_fCalMin = m_fCalMax = pedalLevel;
            m_bCalibrating = true;
        } else {
            m_fCalMin = std::min(m_fCalMin, pedalLevel);
            m_fCalMax = std::max(m_fCalMax, pedalLevel);
        }
    } else if (m_bCalibrating) {
        m_bCalibrating = false;
        // The small margins push both ends past the range. With level 0.1 and pedal levels 0.01 to
        // 0.11, the offset is 0.103 and the range 1.006, so updatePedal gets about 1.003 at the
        // lowest level and -0.003 at the highest. The minimum span of 0.01 prevents a division by
        // zero when the pedal was not moved.
        m_fCalOffset = g * m_fCalMin + 0.003f;
        m_fCalRange = level / std::max(m_fCalMax - m_fCalMin, 0.01f) * 1.006f;
    }

    // 8, 9: switches with hysteresis, and their activity.
    bool active = false;
    for (int k = 0; k < 4; ++k) {
        const float s = g * getSwitchEnvelope(k);
        active = active || s > 0.07f;
        // Readings between 0.12 and 0.18 keep the previous state, so a level hovering there sends
        // no repeated events.
        if (m_bSwitchActive[k] && s < 0.12f) {
            m_bSwitchActive[k] = m_bSwitch[k] = false;
            sendEvent(static_cast<eControllerID>(k), 0.0f);
        } else if (!m_bSwitchActive[k] && s > 0.18f) {
            m_bSwitchActive[k] = m_bSwitch[k] = true;
            sendEvent(static_cast<eControllerID>(k), 1.0f);
        }
    }
    if (m_bSwitchBandsActive && !active)
        m_iReleaseCounter = kReleasePeriods;
    else if (m_iReleaseCounter > 0)
        --m_iReleaseCounter;
    m_bSwitchBandsActive = active;
    // While a switch band sounds, and for kReleasePeriods after it fades, the pedal must move six
    // times as far to count, so a switch press is less likely to register as pedal movement.
    const float d = (m_iReleaseCounter != 0 || active) ? 0.015f : 0.0025f;

    // 10, 11.
    if (m_iPedalHold > 0) {
        // After skipped samples the pedal stays put while the filters settle; the switches above
        // are still read.
        --m_iPedalHold;
        return;
    }
    updatePedal(g, d);
}

void ZOVuruziAudioData::updatePedal(float g, float d)
{
    m_bPedalOver = m_bPedalUnder = false;
    // Higher pedal levels give lower positions: the calibrated minimum lies near 1, the maximum
    // near 0.
    const float p = (m_fCalOffset - g * getPedalLevel()) * m_fCalRange + 1.0f;
    float value;
    if (p > 1.0f) {
        m_bPedalOver = p > 1.003f;
        value = 1.0f;
    } else if (p < 0.0f) {
        m_bPedalUnder = p < -0.003f;
        value = 0.0f;
    } else {
        // The dead band is centred on the last position sent. From 0.500 with d = 0.0025, 0.502 is
        // ignored and 0.503 is sent and becomes the new centre.
        if (p < m_fPedalReference - d || p > m_fPedalReference + d) {
            sendEvent(ePedal, p);
            m_fPedal = m_fPedalReference = p;
        }
        return;
    }
    // The ends bypass the dead band, so exactly 0 or 1 is reached even from very close by, and is
    // sent once.
    if (value != m_fPedal) {
        sendEvent(ePedal, value);
        m_fPedal = m_fPedalReference = value;
    }
}

} // namespace QZ::VANE::COMP
