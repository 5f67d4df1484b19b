/*
 * Chooses the transport backend for the foot controller: an installed factory wins, otherwise the
 * preference decides, and an unknown value ends in the backend that finds nothing. The factory
 * pointer is atomic, so one thread can set it while another reads it.
 */
#include "xhl/src/DeviceBackend_XHL.h"

#include "gp/src/Common/Registry_GP.h"
#include "xhl/src/LibUsbBackend_XHL.h"
#include "xhl/src/SimulatedStompdesk_XHL.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace QZ::XHL {

namespace {
std::atomic<DeviceBackend::Factory> s_factory{nullptr};
}

void DeviceBackend::setFactory(Factory factory) { s_factory.store(factory); }

std::unique_ptr<DeviceBackend> DeviceBackend::createConfigured()
{
    if (Factory f = s_factory.load())
        return f();
    std::string choice = "none";
    if (GP::Registry::isInitialised())
        GP::Registry::get("FootControllerDevice", "none", choice, GP::Registry::eGetApplicationThenShared);
    if (choice == "usb")
        return std::make_unique<LibUsbBackend>();
    if (choice == "simulated")
        return SimulatedStompdesk::createFromEnvironment();
    return std::make_unique<NoneBackend>();
}

void NoneBackend::service(int ms, int completions[eNumInputs])
{
    for (int i = 0; i < eNumInputs; ++i)
        completions[i] = 0;
    // Waits the full time even without a device, so a polling loop paced by service() does not
    // spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace QZ::XHL
