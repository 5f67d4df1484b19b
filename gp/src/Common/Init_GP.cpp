/*
 * Starts and stops the base library's services from one table, run by a single ServiceSequence
 * that also gets a separate stop order. Lib::init checks the caller's version and flavour first,
 * then starts the sequence, and sets the flag only when start answers true; deInit stops the
 * sequence and clears the flag. The name lists are read from the same two tables, so they follow
 * any edit to them.
 */
#include "gp/src/Common/Init_GP.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/CommonAllocator_GP.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Common/ServiceSequence_GP.h"
#include "gp/src/Common/SystemInfo_GP.h"
#include "gp/src/Common/Thread_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "gp/src/Files/VolumeManager_GP.h"

#include <iterator>

namespace QZ::GP {

namespace {

// The failure source that the version and re-start checks report.
constexpr const char* kSourceName = "gp/src/Common/Init_GP";

bool s_initialised = false;

using DETAIL::ServiceSequence;

// In start order. The preference store is started by the application right
// after the library, and stopped here.
const ServiceSequence::tService kServices[] = {
    {"SystemInfo", &SystemInfo::init, [] { SystemInfo::deInit(); }},
    {"CommonAllocator", &CommonAllocator::init, &CommonAllocator::deInit},
    {"CriticalSection", &CriticalSection::staticInit, &CriticalSection::staticDeInit},
    {"Thread", &Thread::staticInit, &Thread::staticDeInit},
    {"FileTypeManager", &FileTypeManager::init, &FileTypeManager::deInit},
    {"VolumeManager", &VolumeManager::init, &VolumeManager::deInit},
    {"Registry", nullptr, [] { Registry::deInit(); }},
};

// Indexes into kServices, so the enumerators must keep the order of its rows. A new service needs
// a row and an enumerator at the same place, and an entry in kStopOrder.
enum : size_t {
    eSystemInfo,
    eCommonAllocator,
    eCriticalSection,
    eThread,
    eFileTypeManager,
    eVolumeManager,
    eRegistry
};

// Not the exact reverse of the start order: FileTypeManager starts before VolumeManager and also
// stops before it.
const size_t kStopOrder[] = {eRegistry, eFileTypeManager, eVolumeManager, eThread,
                              eCriticalSection, eCommonAllocator, eSystemInfo};

ServiceSequence& sequence()
{
    static ServiceSequence s_sequence(kServices, std::size(kServices), kStopOrder, std::size(kStopOrder));
    return s_sequence;
}

} // namespace

bool Lib::init(int version, int flavour)
{
    if (s_initialised)
        Assertion::DoFail(kSourceName, __LINE__, nullptr);
    checkVersionAndFlavour(version, flavour);
    if (!sequence().start())
        return false;
    // A failed start leaves the flag false, so init can be called again without raising the
    // assertion above.
    s_initialised = true;
    return true;
}

void Lib::deInit()
{
    sequence().stop();
    s_initialised = false;
}

bool Lib::isInitialised()
{
    return s_initialised;
}

void Lib::checkVersionAndFlavour(int version, int flavour)
{
    // Unsigned, so that the shift below brings in zeros for a negative flavour too. 0x00010045
    // passes the low check (0x45 is 69) but fails the high one.
    const auto bits = static_cast<uint32_t>(flavour);
    if (version != kCompiledVersion)
        Assertion::DoFail(kSourceName, __LINE__, nullptr);
    if ((bits & 0xFFFFu) != static_cast<uint32_t>(kCompiledFlavour))
        Assertion::DoFail(kSourceName, __LINE__, nullptr);
    if ((bits >> 16) != 0)
        Assertion::DoFail(kSourceName, __LINE__, nullptr);
}

std::vector<const char*> Lib::getStartOrder()
{
    std::vector<const char*> names;
    for (const auto& service : kServices) {
        // Registry has no start function, so it is left out here but appears in the stop order.
        if (service.start)
            names.push_back(service.name);
    }
    return names;
}

std::vector<const char*> Lib::getStopOrder()
{
    std::vector<const char*> names;
    for (size_t i : kStopOrder)
        names.push_back(kServices[i].name);
    return names;
}

} // namespace QZ::GP
