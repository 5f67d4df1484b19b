/*
 * Keeps the LED states and the preset number and turns them into the device's output report. The
 * setters check the caller's handle, store the value and call sendReport, which builds the whole
 * report afresh for the helper. A value stays stored when the write fails, so the next report
 * carries it again.
 */
#include "xhl/src/KV2Control_XHL.h"

#include "xhl/src/DeviceBackend_XHL.h"
#include "xhl/src/HelperPOSIX_XHL.h"

namespace QZ::XHL {

namespace {

// Segments a..g lit per digit, bit 0 = a.
constexpr uint8_t kFont[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
// Byte-0 bit of each switch LED.
constexpr uint8_t kLEDBits[KV2Control::kNumSwitches] = {0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x40};

} // namespace

KV2Control::KV2Control() : KV2Control(DeviceBackend::createConfigured()) {}

KV2Control::KV2Control(std::unique_ptr<DeviceBackend> backend) : ControllerBase(0, kNumPedals, 0)
{
    setHelper(std::make_unique<HelperPOSIX>(kNumSwitches, kNumPedals, 0, std::move(backend)));
}

KV2Control::~KV2Control() { shutdownHelper(); }

KV2Control* KV2Control::instance()
{
    if (m_sInstance == nullptr)
        m_sInstance = new KV2Control();
    return static_cast<KV2Control*>(m_sInstance);
}

bool KV2Control::getSwitchLED(int index) const
{
    return index >= 0 && index < kNumSwitches && m_aLEDs[static_cast<size_t>(index)].load();
}

bool KV2Control::isLEDLit(const unsigned char* report, int index)
{
    return index >= 0 && index < kNumSwitches && (report[0] & kLEDBits[index]) != 0;
}

// Segments count from 1 for a to 7 for g. Out-of-range arguments answer true, so a preset number
// of -5 lights all seven segments of the last digit.
bool KV2Control::segmentUsed(int digit, int segment)
{
    if (segment < 1 || segment > 7 || digit < 0 || digit > 9)
        return true;
    return (kFont[digit] >> (segment - 1)) & 1;
}

// Byte 1 holds the hundreds' 1 in bits 0 and 1 and the tens' a to f in bits 2 to 7; byte 2 holds
// the tens' g in bit 0 and the ones in bits 1 to 7. For 42, byte 1 is 0x98 and byte 2 is 0xB7.
void KV2Control::calculateDigitalIn(unsigned char* report) const
{
    std::fill(report, report + kReportSize, 0);
    for (int i = 0; i < kNumSwitches; ++i)
        if (m_aLEDs[static_cast<size_t>(i)].load())
            report[0] |= kLEDBits[i];
    const int n = m_iPresetNr.load();
    if (n > 99)
        report[1] |= 0x03;
    // A leading zero stays blank, but 105 still shows its middle 0.
    if (n > 99 || n / 10 > 0) {
        const int t = (n / 10) % 10;
        for (int s = 1; s <= 6; ++s)
            if (segmentUsed(t, s))
                report[1] |= static_cast<uint8_t>(1u << (s + 1));
        if (segmentUsed(t, 7))
            report[2] |= 0x01;
    }
    const int o = n % 10;
    for (int s = 1; s <= 7; ++s)
        if (segmentUsed(o, s))
            report[2] |= static_cast<uint8_t>(1u << s);
}

bool KV2Control::sendReport()
{
    unsigned char report[kReportSize];
    calculateDigitalIn(report);
    return getHelper() != nullptr && getHelper()->writeDigitalIO(report, kReportSize);
}

bool KV2Control::setPresetNr(unsigned long handle, int number)
{
    if (!isActive(handle))
        return false;
    m_iPresetNr.store(number);
    return sendReport();
}

bool KV2Control::setSwitchLED(unsigned long handle, int index, bool on)
{
    if (!isActive(handle) || index < 0 || index >= kNumSwitches)
        return false;
    m_aLEDs[static_cast<size_t>(index)].store(on);
    return sendReport();
}

void KV2Control::turnAllDisplaysOff()
{
    for (auto& led : m_aLEDs)
        led.store(false);
    // Bit 0 of byte 2 is the tens' middle segment, so the display shows a dash. The preset number
    // is kept and returns with the next sendReport.
    unsigned char report[kReportSize] = {0x00, 0x00, 0x01, 0, 0, 0, 0, 0};
    if (getHelper() != nullptr)
        getHelper()->writeDigitalIO(report, kReportSize);
}

} // namespace QZ::XHL
