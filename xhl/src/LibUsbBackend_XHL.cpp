/*
 * Runs the device over libusb along two separate paths. Plug events go from the hot-plug callback
 * into two counters, which eventLoop empties and reports to the listener from its own thread.
 * Transfers and input need a handle: open claims interface 0, registerInput then names the memory
 * for an input, and service reads one report at a time into it. m_lock guards the handle, so call,
 * service and close cannot overlap. close forgets the areas, which must be registered again after
 * the next open.
 */
#include "xhl/src/LibUsbBackend_XHL.h"

#include "gp/src/Common/ThreadGuard_GP.h"

#include <libusb.h>

#include <chrono>
#include <cstring>

namespace QZ::XHL {

namespace {

// libusb can run this inside a thread that waits on a synchronous transfer, even one holding
// m_lock, so it only counts the event. Returning 0 keeps the callback registered.
int LIBUSB_CALL onHotplug(libusb_context*, libusb_device*, libusb_hotplug_event event, void* user)
{
    static_cast<LibUsbBackend*>(user)->notePlug(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}

bool isCandidate(libusb_device* dev)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0 || config == nullptr)
        return false;
    const bool vendor = config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0 &&
                        config->interface[0].altsetting[0].bInterfaceClass == LIBUSB_CLASS_VENDOR_SPEC;
    libusb_free_config_descriptor(config);
    return vendor;
}

} // namespace

LibUsbBackend::LibUsbBackend()
{
    if (libusb_init(&m_pContext) != 0) {
        m_pContext = nullptr;
        return;
    }
    // Registered without the enumerate flag, the callback stays silent about devices already
    // plugged in; enumerate finds those.
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) &&
        libusb_hotplug_register_callback(
            m_pContext,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            onHotplug, this, &m_hotplugHandle) == LIBUSB_SUCCESS)
        m_bHotplug = true;
    m_events = std::thread([this] { GP::ThreadGuard("the USB event reader").run([this] { eventLoop(); }); });
}

LibUsbBackend::~LibUsbBackend()
{
    // The loop wakes after at most about 100 ms and sees the flag. The thread must be joined
    // before libusb_exit, since it still uses the context.
    m_bStop.store(true);
    if (m_bHotplug)
        libusb_hotplug_deregister_callback(m_pContext, m_hotplugHandle);
    if (m_events.joinable())
        m_events.join();
    close();
    if (m_pContext != nullptr)
        libusb_exit(m_pContext);
}

void LibUsbBackend::notePlug(bool arrived) { (arrived ? m_iPendingArrivals : m_iPendingRemovals).fetch_add(1); }

void LibUsbBackend::eventLoop()
{
    while (!m_bStop.load()) {
        timeval tv{0, 100000};
        libusb_handle_events_timeout_completed(m_pContext, &tv, nullptr);
        // The listener is told outside libusb's callbacks, where the device
        // may be closed.
        PlugListener* l = m_pListener.load();
        // Removals go first, so a device pulled and put back within one pass ends as arrived.
        // Several events merge into one call, and those that come without a listener are
        // discarded. Only counts are kept, hence -1 instead of a candidate.
        if (m_iPendingRemovals.exchange(0) > 0 && l != nullptr)
            l->deviceRemoved(-1);
        if (m_iPendingArrivals.exchange(0) > 0 && l != nullptr)
            l->deviceArrived();
    }
}

std::vector<int> LibUsbBackend::enumerate()
{
    std::vector<int> ids;
    if (m_pContext == nullptr)
        return ids;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_pContext, &list);
    // A candidate is its position in this list. Since open fetches a new list, the number holds
    // only while the attached devices stay the same.
    for (ssize_t i = 0; i < n; ++i)
        if (isCandidate(list[i]))
            ids.push_back(static_cast<int>(i));
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    return ids;
}

bool LibUsbBackend::open(int candidate)
{
    close();
    if (m_pContext == nullptr)
        return false;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_pContext, &list);
    bool ok = false;
    if (candidate >= 0 && candidate < n) {
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[candidate], &h) == 0) {
            // The result is ignored: on a platform without this support, the claim below decides.
            libusb_set_auto_detach_kernel_driver(h, 1);
            if (libusb_claim_interface(h, 0) == 0) {
                std::lock_guard<std::mutex> g(m_lock);
                m_pHandle = h;
                ok = true;
            } else {
                libusb_close(h);
            }
        }
    }
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    return ok;
}

void LibUsbBackend::close()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_pHandle == nullptr)
        return;
    libusb_release_interface(m_pHandle, 0);
    libusb_close(m_pHandle);
    m_pHandle = nullptr;
    m_aAreas.fill(nullptr);
}

bool LibUsbBackend::call(Transfer& t)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_pHandle == nullptr)
        return false;
    // Only the first two scalars travel, each cut to 16 bits: 0x12345 is sent as 0x2345.
    const auto value = static_cast<uint16_t>(t.scalarsIn.size() > 0 ? t.scalarsIn[0] : 0);
    const auto index = static_cast<uint16_t>(t.scalarsIn.size() > 1 ? t.scalarsIn[1] : 0);
    const auto request = static_cast<uint8_t>(t.method);
    const uint8_t out = 0x41; // vendor request to the interface, host to device
    const uint8_t in = 0xC1; // vendor request to the interface, device to host
    if (t.method == eMethodDeviceInfo) {
        t.structOut.assign(kDeviceInfoSize, 0);
        return libusb_control_transfer(m_pHandle, in, request, 0, 0, t.structOut.data(), kDeviceInfoSize,
                                       kTimeoutMs) == kDeviceInfoSize;
    }
    if (t.method == eMethodGetDirectMonitor) {
        uint8_t word[4] = {};
        if (libusb_control_transfer(m_pHandle, in, request, 0, 0, word, 4, kTimeoutMs) != 4)
            return false;
        // The word is read low byte first: 01 02 00 00 gives 0x0201, or 513.
        uint32_t v = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<uint32_t>(word[3]) << 24);
        t.scalarsOut.assign(1, v);
        return true;
    }
    if (t.method == eMethodI2CRead || t.method == eMethodI2CWrite)
        return false; // no I2C bus on this device
    const int len = static_cast<int>(t.structIn.size());
    // libusb returns the byte count or a negative error, so a short write also counts as failure.
    return libusb_control_transfer(m_pHandle, out, request, value, index, len > 0 ? t.structIn.data() : nullptr,
                                   static_cast<uint16_t>(len), kTimeoutMs) == len;
}

bool LibUsbBackend::registerInput(eInput input, uint8_t* area, int size)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_pHandle == nullptr)
        return false;
    m_aAreas[input] = area;
    m_aSizes[input] = size;
    return true;
}

// Byte 0 names the input, byte 1 the offset, and the rest is data: offset 4 with two data bytes
// fills area bytes 4 and 5. A report that would pass the area's end is dropped whole.
int LibUsbBackend::applyReport(const uint8_t* report, int length)
{
    if (length < 2 || report[0] >= eNumInputs)
        return -1;
    const int input = report[0];
    uint8_t* area = m_aAreas[static_cast<size_t>(input)];
    const int offset = report[1];
    const int n = length - 2;
    if (area == nullptr || offset + n > m_aSizes[static_cast<size_t>(input)])
        return -1;
    std::memcpy(area + offset, report + 2, static_cast<size_t>(n));
    return input;
}

void LibUsbBackend::service(int ms, int completions[eNumInputs])
{
    for (int i = 0; i < eNumInputs; ++i)
        completions[i] = 0;
    std::unique_lock<std::mutex> g(m_lock);
    if (m_pHandle == nullptr) {
        // The sleep keeps a polling caller from spinning while no device is open; the lock is
        // released first so that open can proceed meanwhile.
        g.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    uint8_t report[64];
    int got = 0;
    // The wait is at least 1 ms because libusb takes 0 as no timeout. The lock is held throughout,
    // so close waits for the read to end.
    const int r = libusb_interrupt_transfer(m_pHandle, kInputEndpoint, report, sizeof report, &got,
                                            static_cast<unsigned>(std::max(ms, 1)));
    if (r == 0) {
        const int input = applyReport(report, got);
        // Counts records from the start of the area to the end of the report, rounded up: one
        // record written at an offset of one record gives 2.
        if (input == eInputMidi)
            completions[input] = (report[1] + got - 2 + kMidiRecordSize - 1) / kMidiRecordSize;
        else if (input >= 0)
            completions[input] = 1;
    }
}

void LibUsbBackend::setPlugListener(PlugListener* listener) { m_pListener.store(listener); }

} // namespace QZ::XHL
