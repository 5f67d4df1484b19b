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
#include "uia/src/Services/WindowSystem_UIA.h"
#include "uia/src/Services/Window_UIA.h"

#include <iterator>

namespace QZ::UIA {

bool Lib::s_bInitialized = false;

namespace {

// The failure source that the version checks report.
constexpr const char* s_uiaInitSource = "uia/src/Init_UIA";

using GP::DETAIL::ServiceSequence;

// In start order. The region pool and the window system come first: the
// regions of every window need the pool, and the key tables are built from
// the window system's keyboard layout.
const ServiceSequence::tService s_uiaServices[] = {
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

const size_t s_uiaStopOrder[] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
static_assert(std::size(s_uiaStopOrder) == std::size(s_uiaServices));

ServiceSequence& uiaSequence()
{
    static ServiceSequence s_sequence(s_uiaServices, std::size(s_uiaServices), s_uiaStopOrder,
                                      std::size(s_uiaStopOrder));
    return s_sequence;
}

} // namespace

void Lib::checkVersionAndFlavour(int32_t version, int32_t flavour)
{
    const auto bits = static_cast<uint32_t>(flavour);
    if (version != s_compiledVersion)
        GP::Assertion::DoFail(s_uiaInitSource, __LINE__, nullptr);
    if ((bits & 0xFFFFu) != static_cast<uint32_t>(s_compiledFlavour))
        GP::Assertion::DoFail(s_uiaInitSource, __LINE__, nullptr);
    if ((bits >> 16) != 0)
        GP::Assertion::DoFail(s_uiaInitSource, __LINE__, nullptr);
}

bool Lib::tryInit(int32_t version, int32_t flavour)
{
    GP::Lib::checkVersionAndFlavour(GP::Lib::s_compiledVersion, GP::Lib::s_compiledFlavour);
    checkVersionAndFlavour(version, flavour);
    return uiaSequence().start();
}

bool Lib::init(int32_t version, int32_t flavour)
{
    if (s_bInitialized)
        GP::Assertion::DoFail(s_uiaInitSource, __LINE__, nullptr);
    bool started = false;
    try {
        started = tryInit(version, flavour);
    } catch (...) {
        started = false;
    }
    if (!started) {
        deInit();
        return false;
    }
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    uiaSequence().stop();
    s_bInitialized = false;
}

std::vector<const char*> Lib::getStartOrder()
{
    std::vector<const char*> names;
    for (const auto& service : s_uiaServices)
        names.push_back(service.name);
    return names;
}

std::vector<const char*> Lib::getStopOrder()
{
    std::vector<const char*> names;
    for (size_t i : s_uiaStopOrder)
        names.push_back(s_uiaServices[i].name);
    return names;
}

} // namespace QZ::UIA
