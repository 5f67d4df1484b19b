/*
 * Brings the layer's services up and down through one shared sequence built from a table of name,
 * start and stop functions. init() wraps tryInit(), which checks the versions before it starts
 * anything, and turns a failure or an exception into a clean-up and false. Only init() sets the
 * initialized flag, and deInit() clears it.
 */
#include "uia/src/Init_UIA.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/ServiceSequence_GP.h"
#include "uia/src/Events/AsyncEventTarget_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/Font_UIA.h"
#include "uia/src/Services/HMenu_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/PortalFileChooser_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"
#include "uia/src/Services/Window_UIA.h"

#include <iterator>

namespace QZ::UIA {

bool Lib::s_bInitialized = false;

namespace {

// The failure source that the version checks report.
constexpr const char* kUiaInitSource = "uia/src/Init_UIA";

using GP::DETAIL::ServiceSequence;

// In start order. The region pool and the window system come first: the
// regions of every window need the pool, and the key tables are built from
// the window system's keyboard layout.
const ServiceSequence::tService kUiaServices[] = {
    {"RegionPool", &GP::Region::init, &GP::Region::deInit},
    {"WindowSystem", &DETAIL::WindowSystem::start, &DETAIL::WindowSystem::stop},
    {"Keys", &DETAIL::Keys::init, &DETAIL::Keys::deInit},
    {"Menus", &HMenu::globalInit, &HMenu::globalDeinit},
    {"DeviceContext", &DeviceContext::globalInit, &DeviceContext::globalDeinit},
    {"Font", &Font::globalInit, &Font::globalDeinit},
    {"Window", &Window::globalInit, &Window::globalDeinit},
    {"Cursors", &CursorManager::init, &CursorManager::deInit},
    {"AsyncEvents", &AsyncEventTargetImpl::init, &AsyncEventTargetImpl::deInit},
};

// Indices into kUiaServices: 8 stops the async events first and 0 the region pool last. A new
// service needs its index here too; the assertion below compares only the lengths, not the order
// or a repeated index.
const size_t kUiaStopOrder[] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
static_assert(std::size(kUiaStopOrder) == std::size(kUiaServices));

ServiceSequence& uiaSequence()
{
    // Built on first use and kept, so that start and stop work on the same object and its record
    // of what runs.
    static ServiceSequence s_sequence(kUiaServices, std::size(kUiaServices), kUiaStopOrder,
                                      std::size(kUiaStopOrder));
    return s_sequence;
}

} // namespace

void Lib::checkVersionAndFlavour(int32_t version, int32_t flavour)
{
    // Unsigned, so that the shift below brings in zeros. A flavour of 0x10045 passes the low-half
    // test, as 0x45 is 69, but fails the last one because its high half is 1.
    const auto bits = static_cast<uint32_t>(flavour);
    if (version != kCompiledVersion)
        GP::Assertion::DoFail(kUiaInitSource, __LINE__, nullptr);
    if ((bits & 0xFFFFu) != static_cast<uint32_t>(kCompiledFlavour))
        GP::Assertion::DoFail(kUiaInitSource, __LINE__, nullptr);
    if ((bits >> 16) != 0)
        GP::Assertion::DoFail(kUiaInitSource, __LINE__, nullptr);
}

bool Lib::tryInit(int32_t version, int32_t flavour)
{
    GP::Lib::checkVersionAndFlavour(GP::Lib::kCompiledVersion, GP::Lib::kCompiledFlavour);
    checkVersionAndFlavour(version, flavour);
    return uiaSequence().start();
}

bool Lib::init(int32_t version, int32_t flavour)
{
    // Tests only the flag, so services started by calling tryInit() directly are not noticed here.
    if (s_bInitialized)
        GP::Assertion::DoFail(kUiaInitSource, __LINE__, nullptr);
    bool started = false;
    try {
        started = tryInit(version, flavour);
    } catch (...) {
        started = false;
    }
    if (!started) {
        // deInit() therefore also runs after a start that failed partway or never began, and
        // whatever it calls must cope with that.
        deInit();
        return false;
    }
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    // A chooser asking the desktop from its thread is withdrawn first.
    DETAIL::PortalFileChooser::shutdown();
    uiaSequence().stop();
    s_bInitialized = false;
}

std::vector<const char*> Lib::getStartOrder()
{
    std::vector<const char*> names;
    // The names are the table's own string pointers, so callers must not free them.
    for (const auto& service : kUiaServices)
        names.push_back(service.name);
    return names;
}

std::vector<const char*> Lib::getStopOrder()
{
    std::vector<const char*> names;
    for (size_t i : kUiaStopOrder)
        names.push_back(kUiaServices[i].name);
    return names;
}

} // namespace QZ::UIA
