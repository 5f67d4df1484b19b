// One pedal input: self-calibrates to the travel it has seen, maps it to
// 0..1 with 2.5 % dead zones at both ends, smooths it with a speed-adaptive
// one-pole filter and reports changes above its threshold (or on/off in
// switch mode) to the controller's active client. Used by the polling
// thread only, inside a pass that holds the controller lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::XHL {

class ControllerBase;

class Pedal {
public:
    static constexpr uint32_t kFullScale = 4095;

    Pedal(ControllerBase* controller, int index);

    // One raw reading, 0..4095 (larger values are clamped).
    void calculate(unsigned int raw);
    // The settings may change while the polling thread calculates.
    void setThreshold(double threshold) { m_dThreshold.store(threshold, std::memory_order_relaxed); }
    double getThreshold() const { return m_dThreshold.load(std::memory_order_relaxed); }
    void isSwitch() { m_bSwitchMode.store(true, std::memory_order_relaxed); }
    void recalibrate();
    void getLowHighPosition(double& low, double& high) const;
    void setLowHighPosition(double low, double high);
    void setFilterSampleRate(double rate);
    double getLastReportedValue() const { return m_dLastValue; }

private:
    void calculatePedal(double x);
    void calculateSwitch(double x);

    bool m_bStarted = false;
    int32_t m_iIndex;
    std::atomic<bool> m_bSwitchMode{false};
    bool m_bFirstAfterCalibration = true;
    bool m_bLastSwitchState = false;
    bool m_bInvertedSwitch = false;
    double m_dLastValue = 0.0;
    std::atomic<double> m_dThreshold{-1.0};
    double m_dHigh = -1.0;
    double m_dLow = -1.0;
    double m_dFilterSampleRate = 100.0;
    double m_dDecay;
    double m_dSpeedLimit = 98.0;
    double m_dSpeed = 0.0;
    double m_dSpeedGain = 1.0;
    double m_dCoefficient = 0.0;
    double m_dSmoothed = 0.0;
    ControllerBase* m_pController;
};

} // namespace QZ::XHL
