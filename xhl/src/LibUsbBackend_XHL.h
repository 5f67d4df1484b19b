// The real device through libusb-1.0, over the transfer mapping written in
// docs/foot-controllers.md: candidates are devices with a vendor-specific
// interface 0; each numbered transfer is a vendor control request; input
// arrives as reports on interrupt endpoint 0x81; arrival and removal come
// from libusb's hot-plug callbacks on a small event thread of this backend.
#pragma once

#include "xhl/src/DeviceBackend_XHL.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

struct libusb_context;
struct libusb_device_handle;

namespace QZ::XHL {

class LibUsbBackend : public DeviceBackend {
public:
    static constexpr unsigned char kInputEndpoint = 0x81;
    static constexpr unsigned kTimeoutMs = 500;

    LibUsbBackend();
    ~LibUsbBackend() override;

    const char* getName() const override { return "usb"; }
    std::vector<int> enumerate() override;
    bool open(int candidate) override;
    void close() override;
    bool call(Transfer& transfer) override;
    bool registerInput(eInput input, uint8_t* area, int size) override;
    void service(int ms, int completions[eNumInputs]) override;
    void setPlugListener(PlugListener* listener) override;

    // Copies one input report into its area; answers the input it fed or -1.
    int applyReport(const uint8_t* report, int length);
    // Called from libusb's hot-plug callback.
    void notePlug(bool arrived);

private:
    void eventLoop();

    libusb_context* m_pContext = nullptr;
    libusb_device_handle* m_pHandle = nullptr;
    std::mutex m_lock;
    std::array<uint8_t*, eNumInputs> m_aAreas{};
    std::array<int, eNumInputs> m_aSizes{};
    std::atomic<PlugListener*> m_pListener{nullptr};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iPendingArrivals{0};
    std::atomic<int> m_iPendingRemovals{0};
    int m_hotplugHandle = 0;
    bool m_bHotplug = false;
    std::thread m_events;
};

} // namespace QZ::XHL
