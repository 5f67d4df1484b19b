// The USB foot controller Stompdesk 2 as a device of the hardware controller
// layer: seven switches (six foot switches and the kick-down), three pedal
// inputs, and one 8-byte digital-output report carrying seven switch LEDs
// and a three-position seven-segment display. A process-wide singleton.
#pragma once

#include "xhl/src/ControllerBase_XHL.h"

#include <array>
#include <atomic>

namespace QZ::XHL {

class DeviceBackend;

class KV2Control : public ControllerBase {
public:
    static constexpr int kNumSwitches = 7;
    static constexpr int kNumPedals = 3;
    static constexpr int kReportSize = 8;

    // The transport comes from the preference (DeviceBackend::createConfigured).
    KV2Control();
    explicit KV2Control(std::unique_ptr<DeviceBackend> backend);
    ~KV2Control() override;

    static KV2Control* instance();

    bool setPresetNr(unsigned long handle, int number);
    bool setSwitchLED(unsigned long handle, int index, bool on);
    void turnAllDisplaysOff() override;
    void calculateDigitalIn(unsigned char* report) const;
    // Whether a digital-output report lights switch index's LED.
    static bool isLEDLit(const unsigned char* report, int index);
    static bool segmentUsed(int digit, int segment);
    const char* getProductName() const override { return "Stompdesk2"; }
    bool getInvertButtons() const override { return false; }
    bool getEncoderBytePosition(int, int&, int&) const override { return false; }
    std::string getGUID() const override { return std::string(); }

    int getPresetNr() const { return m_iPresetNr.load(); }
    bool getSwitchLED(int index) const;

private:
    bool sendReport();

    std::array<std::atomic<bool>, kNumSwitches> m_aLEDs{};
    std::atomic<int32_t> m_iPresetNr{0};
};

} // namespace QZ::XHL
