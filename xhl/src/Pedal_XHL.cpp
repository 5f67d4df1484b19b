/*
 * Turns raw pedal readings into callback values from 0 to 1. calculate scales a reading, widens
 * the learned low and high positions to include it, and passes it to the pedal or the switch path.
 * Both paths update their last reported state only after a callback was called, so a change that
 * found none is tried again with the next reading.
 */
#include "xhl/src/Pedal_XHL.h"

#include "xhl/src/ControllerBase_XHL.h"
#include "xhl/src/SpeedFilter_XHL.h"

#include <algorithm>
#include <cmath>

namespace QZ::XHL {

Pedal::Pedal(ControllerBase* controller, int index)
    : m_iIndex(index), m_dDecay(std::pow(0.5, 0.02)), m_pController(controller)
{
}

void Pedal::recalibrate()
{
    // The range starts empty at 0.5; calculate widens it and reports nothing until it spans 0.05.
    m_dLow = m_dHigh = 0.5;
    m_bInvertedSwitch = false;
    m_bFirstAfterCalibration = true;
    m_bLastSwitchState = false;
}

void Pedal::getLowHighPosition(double& low, double& high) const
{
    low = m_dLow;
    high = m_dHigh;
}

void Pedal::setLowHighPosition(double low, double high)
{
    m_dLow = low;
    m_dHigh = high;
}

void Pedal::setFilterSampleRate(double rate)
{
    if (rate == m_dFilterSampleRate)
        return;
    m_dFilterSampleRate = rate;
    // Over 0.4 * rate steps this factor multiplies up to one half. The constructor's exponent of
    // 0.02 matches a rate of 125.
    m_dDecay = std::pow(0.5, 2.5 / rate);
    m_dSpeedLimit = 0.98 * rate;
}

void Pedal::calculate(unsigned int raw)
{
    const bool switchMode = m_bSwitchMode.load(std::memory_order_relaxed);
    if (!switchMode && !(getThreshold() > 0.0))
        return;
    // The transport's analog values are 12-bit; anything above is clamped.
    const double x = std::min(raw, kFullScale) * (1.0 / kFullScale);
    if (!m_bStarted) {
        m_bStarted = true;
        if (m_dHigh < 0.0)
            m_dHigh = x;
        if (m_dLow < 0.0)
            m_dLow = x;
        // The first reading only seeds the filter and is not reported. An empty range uses x
        // itself, avoiding a division by zero.
        const double value = m_dHigh != m_dLow ? (x - m_dLow) / (m_dHigh - m_dLow) : x;
        m_dLastValue = value;
        m_dSmoothed = value;
        return;
    }
    if (x > m_dHigh)
        m_dHigh = x;
    if (x < m_dLow)
        m_dLow = x;
    if (m_dHigh - m_dLow < 0.05)
        return;
    if (switchMode)
        calculateSwitch(x);
    else
        calculatePedal(x);
}

void Pedal::calculatePedal(double x)
{
    const double span = m_dHigh - m_dLow;
    const double R = m_dLastValue;
    const double T = getThreshold();
    // Leaves 2.5% of the range unused at each end so that both stops are reached. With low 0.2 and
    // high 0.8, 0.215 gives 0 and 0.785 gives 1.
    double y = (x - (m_dLow + 0.025 * span)) / (0.95 * span);
    if (std::isnan(y))
        y = 0.0;
    y = std::clamp(y, 0.0, 1.0);
    double w = y;
    if (DETAIL::SpeedFilter::step(m_dSpeedGain, m_dSpeedLimit, y - R, m_dDecay, m_dFilterSampleRate, m_dSpeed,
                                  m_dCoefficient, m_dSmoothed, y))
        w = m_dSmoothed;
    bool report;
    // Values near an end snap to it: with T at 0.01, 0.995 becomes 1 and is reported once. In
    // between, the value must move more than T from the last report, so slow movement adds up
    // until it is sent.
    if (w > 1.0 - T) {
        w = 1.0;
        report = R != 1.0;
    } else if (w >= T) {
        report = std::fabs(w - R) > T;
    } else {
        w = 0.0;
        report = R != 0.0;
    }
    if (!report || span < 0.1)
        return;
    XHLCallback* cb = m_pController->getActiveCallback();
    if (cb == nullptr)
        return;
    cb->pedalChanged(m_pController->getActiveCallbackHandle(), m_iIndex, static_cast<float>(w));
    m_dLastValue = w;
}

void Pedal::calculateSwitch(double x)
{
    const bool closed = x > (m_dHigh - m_dLow) * 0.5;
    // After recalibrate the first position counts as pressed, whichever side it is on: an open
    // switch sets the inversion, and false != true reports 1.
    if (m_bFirstAfterCalibration && !closed)
        m_bInvertedSwitch = true;
    const bool state = closed != m_bInvertedSwitch;
    if (m_bFirstAfterCalibration || state != m_bLastSwitchState) {
        XHLCallback* cb = m_pController->getActiveCallback();
        if (cb == nullptr)
            return;
        cb->pedalChanged(m_pController->getActiveCallbackHandle(), m_iIndex, state ? 1.0f : 0.0f);
        m_bLastSwitchState = state;
    }
    m_bFirstAfterCalibration = false;
}

} // namespace QZ::XHL
