/*
 * Turns pairs of sensor bytes into rotation reports. calculate() passes each pair through
 * hasChanged(), falls back to the last accepted pair when the new one counts as noise, converts it
 * with normValues() to a fraction of a turn and lets calculateSendDiff() compare the unwrapped
 * angle with the one already reported. Whole steps of that difference go to the active callback
 * and the rest stays for later calls. Nothing is calculated until setResolution() has been called.
 */
#include "xhl/src/Encoder_XHL.h"

#include "xhl/src/ControllerBase_XHL.h"
#include "xhl/src/SpeedFilter_XHL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QZ::XHL {

Encoder::Encoder(ControllerBase* controller, int index)
    : m_iIndex(index), m_dDecay(std::pow(0.5, 0.0002)), m_pController(controller)
{
}

void Encoder::setResolution(double resolution, double step)
{
    m_dResolution = resolution;
    m_dStep = step;
    m_bResolutionSet = true;
}

void Encoder::setFilterTime(unsigned int milliseconds)
{
    if (milliseconds == 0)
        return;
    m_uFilterTime = milliseconds;
    m_dFilterRate = (1.0f / static_cast<float>(milliseconds)) * 1000.0f;
}

void Encoder::setFilterSampleRate(double rate)
{
    if (rate == m_dFilterSampleRate)
        return;
    m_dFilterSampleRate = rate;
    m_dDecay = std::pow(0.5, 0.5 / rate);
    m_dSpeedLimit = 0.98 * rate;
}

bool Encoder::setTouchSensitivity(unsigned long handle, float level)
{
    if (handle != m_pController->getActiveCallbackHandle())
        return false;
    // NaN must be replaced before the clamp, which would pass it on to an undefined conversion.
    // Level 0.5 gives 127 and level 1 gives 255.
    if (std::isnan(level))
        level = 1.0f;
    const auto v = static_cast<uint8_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
    const bool changed = v != m_uTouchSensitivity;
    m_uTouchSensitivity = v;
    return changed;
}

bool Encoder::hasChanged(unsigned char a, unsigned char b)
{
    const uint8_t v[2] = {a, b};
    // Two zero bytes mean that no pair is stored yet, so this pair becomes the baseline and is not
    // a change.
    if (m_aLastRaw[0] == 0 && m_aLastRaw[1] == 0) {
        m_aLastRaw[0] = m_aAccepted[0] = a;
        m_aLastRaw[1] = m_aAccepted[1] = b;
        return false;
    }
    // Each call counts as one sample period: at a rate of 100 it adds 10 to the time since the
    // last accepted pair. The sum stops at the 32-bit maximum instead of wrapping.
    const double add = m_dFilterSampleRate > 0.0 ? std::trunc(1000.0 / m_dFilterSampleRate) : 4294967295.0;
    m_uElapsed = static_cast<uint32_t>(std::clamp(static_cast<double>(m_uElapsed) + std::max(add, 0.0), 0.0, 4294967295.0));
    const int dist = std::abs(a - m_aAccepted[0]) + std::abs(b - m_aAccepted[1]);
    if (dist == 0)
        return false;
    // t is the distance a pair must reach to be accepted, and recent or continued movement lowers
    // it. With a minimum difference of 6, a pair 10 ms after the last accepted one starts at 6 - 1
    // - 1 = 4, and a byte that goes on in its accepted direction makes that 3.
    int t = m_pController->getEncoderMinDiff();
    if (m_uElapsed < 5000)
        --t;
    if (m_uElapsed <= 999)
        --t;
    if (m_uElapsed <= 9999)
        for (int k = 0; k < 2; ++k)
            if ((v[k] > m_aAccepted[k] && m_aAcceptedDir[k] == 1) || (v[k] < m_aAccepted[k] && m_aAcceptedDir[k] == -1))
                --t;
    auto outside = [](uint8_t x) { return x <= 109 || x >= 151; };
    if (outside(a) && outside(b)) {
        const bool mixed = (a >= 151) != (b >= 151);
        const int da = (a > m_aAccepted[0]) - (a < m_aAccepted[0]);
        const int db = (b > m_aAccepted[1]) - (b < m_aAccepted[1]);
        // In a real rotation, bytes on the same side of the centre move in opposite directions and
        // bytes on different sides move together. Movement that fits lowers the threshold by 1,
        // movement that does not raises it by 3.
        if (da != 0 && db != 0) {
            if (da == db)
                t += mixed ? -1 : 3;
            else
                t += mixed ? 3 : -1;
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (v[k] == 0 || v[k] == 255) {
            m_aMoveDir[k] = 0;
            --t;
        }
        // Repeating the previous raw direction lowers the threshold by 1, a reversal raises it by
        // 1.
        if (v[k] > m_aLastRaw[k]) {
            t -= m_aMoveDir[k];
            m_aMoveDir[k] = 1;
        } else if (v[k] < m_aLastRaw[k]) {
            t += m_aMoveDir[k];
            m_aMoveDir[k] = -1;
        }
    }
    if (m_bTouched)
        t -= 3;
    // A rejected pair updates only the raw bytes, so slow movement still adds up against the
    // accepted pair.
    if (t > dist) {
        m_aLastRaw[0] = a;
        m_aLastRaw[1] = b;
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        if (v[k] > m_aAccepted[k])
            m_aAcceptedDir[k] = 1;
        else if (v[k] < m_aAccepted[k])
            m_aAcceptedDir[k] = -1;
        m_aAccepted[k] = m_aLastRaw[k] = v[k];
    }
    m_uElapsed = 0;
    return true;
}

double Encoder::normValues(unsigned char a, unsigned char b)
{
    // Blends two estimates on a scale of 550 per turn: k from a near the centre of a, h from b
    // towards its extremes. The final factor is 1 / (550 * 100). For a = 130 and b = 255, k is 137
    // with full weight, giving about 0.249 of a turn.
    const float w = std::fabs(130.0f - a) - 18.75f;
    float wa, wb;
    if (w < 0.0f) {
        wa = 100.0f;
        wb = 0.0f;
    } else if (w > 100.0f) {
        wa = 0.0f;
        wb = 100.0f;
    } else {
        wa = 100.0f - w;
        wb = w;
    }
    const float k = b > 130 ? a + 7.0f : (268.0f - a) + 275.0f;
    float h;
    if (a >= 130) {
        h = (268.0f - b) + 137.5f;
    } else {
        h = (b + 7.0f) + 412.5f;
        if (h >= 550.0f)
            h -= 550.0f;
    }
    return (k * wa + h * wb) * 1.8181818e-5f;
}

double Encoder::calculateSendDiff(double angle)
{
    const double delta = angle - m_dLastAngle;
    m_dLastAngle = angle;
    // A jump of more than half a turn is taken as passing zero: 0.95 to 0.05 is -0.9, so the turn
    // count goes up and the unwrapped angle becomes 1.05.
    if (delta > 0.5)
        --m_iTurns;
    else if (delta < -0.5)
        ++m_iTurns;
    m_dUnwrapped = m_iTurns + angle;
    if (DETAIL::SpeedFilter::step(m_dFilterRate, m_dSpeedLimit, m_dUnwrapped - m_dReported, m_dDecay,
                                  m_dFilterSampleRate, m_dSpeed, m_dCoefficient, m_dSmoothed, m_dUnwrapped))
        return m_dSmoothed - m_dReported;
    return m_dUnwrapped - m_dReported;
}

void Encoder::calculate(unsigned char a, unsigned char b)
{
    if (!m_bResolutionSet)
        return;
    if (!hasChanged(a, b)) {
        a = m_aAccepted[0];
        b = m_aAccepted[1];
    }
    const double angle = normValues(a, b);
    // The first angle only sets the baseline; -999 lies far outside what normValues() can give.
    if (m_dLastAngle == -999.0) {
        m_dLastAngle = m_dReported = m_dSmoothed = angle;
        return;
    }
    const double d = calculateSendDiff(angle);
    const double degrees = d * m_dResolution * 360.0;
    if (std::fabs(degrees) <= m_dStep || m_uElapsed >= m_uFilterTime || m_dStep <= 0.0)
        return;
    // Rounds towards zero to whole steps: 7.4 degrees with step 3 reports 6 and leaves 1.4
    // pending.
    const double q = degrees > 0.0 ? std::floor(degrees / m_dStep) * m_dStep : std::ceil(degrees / m_dStep) * m_dStep;
    if (m_bTouched || !m_pController->getEncoderTouchRequired()) {
        XHLCallback* cb = m_pController->getActiveCallback();
        if (cb == nullptr)
            return;
        cb->encoderChanged(m_pController->getActiveCallbackHandle(), m_iIndex, static_cast<float>(-q));
    }
    // Without an active callback this line is not reached and the movement stays pending. An
    // untouched encoder that requires touch does reach it, so its movement is dropped rather than
    // sent at the next touch.
    m_dReported += q / 360.0 / m_dResolution;
}

} // namespace QZ::XHL
