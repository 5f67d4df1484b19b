// One rotary encoder read through two analog sensor bytes: a change filter,
// the angle from the sensor pair, unwrapping over turns, smoothing, and
// reports in steps of the configured size to the active client. Used by the
// polling thread only, inside a pass that holds the controller lock.
#pragma once

#include <cstdint>

namespace QZ::XHL {

class ControllerBase;

class Encoder {
public:
    Encoder(ControllerBase* controller, int index);

    void calculate(unsigned char a, unsigned char b);
    void setResolution(double resolution, double step);
    void setFilterTime(unsigned int milliseconds);
    void setFilterSampleRate(double rate);
    bool setTouchSensitivity(unsigned long handle, float level);
    uint8_t getTouchSensitivity() const { return m_uTouchSensitivity; }
    void setTouched(bool touched) { m_bTouched = touched; }
    bool isTouched() const { return m_bTouched; }

    bool hasChanged(unsigned char a, unsigned char b);
    static double normValues(unsigned char a, unsigned char b);
    double calculateSendDiff(double angle);

    int32_t getTurns() const { return m_iTurns; }
    double getUnwrappedAngle() const { return m_dUnwrapped; }
    double getReportedAngle() const { return m_dReported; }

private:
    bool m_bTouched = false;
    bool m_bResolutionSet = false;
    int32_t m_iIndex;
    uint8_t m_uTouchSensitivity = 110;
    double m_dLastAngle = -999.0;
    int32_t m_iTurns = 0;
    double m_dResolution = 360.0;
    double m_dUnwrapped = 0.0;
    double m_dReported = 0.0;
    double m_dStep = 0.0;
    uint8_t m_aLastRaw[2] = {0, 0};
    uint8_t m_aAccepted[2] = {0, 0};
    uint32_t m_uElapsed = 0;
    int32_t m_aMoveDir[2] = {0, 0};
    int32_t m_aAcceptedDir[2] = {0, 0};
    uint32_t m_uFilterTime = 200;
    double m_dFilterSampleRate = 100.0;
    double m_dDecay;
    double m_dSpeedLimit = 98.0;
    double m_dSpeed = 0.0;
    double m_dFilterRate = 5.0;
    double m_dCoefficient = 0.0;
    double m_dSmoothed = 0.0;
    ControllerBase* m_pController;
};

} // namespace QZ::XHL
