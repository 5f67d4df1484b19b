/*
 * Picks the host's log and URID map out of the instantiate features, maps the two entry types
 * once, and afterwards writes each message with those stored numbers. Unless both features are
 * usable the log pointer stays null and write returns false.
 */
#include "platform/hostlib/HostLog.h"

#include <cstring>

namespace QZ::HOSTLIB {

HostLog::HostLog(const LV2_Feature* const* instantiateFeatures)
{
    const LV2_Log_Log* log = nullptr;
    const LV2_URID_Map* map = nullptr;
    for (int i = 0; instantiateFeatures != nullptr && instantiateFeatures[i] != nullptr; ++i) {
        const LV2_Feature* f = instantiateFeatures[i];
        if (f->URI == nullptr || f->data == nullptr)
            continue;
        if (std::strcmp(f->URI, LV2_LOG__log) == 0)
            log = static_cast<const LV2_Log_Log*>(f->data);
        else if (std::strcmp(f->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>(f->data);
    }
    // A log's entries need their types, so a log comes with the host's map.
    if (log == nullptr || log->printf == nullptr || map == nullptr || map->map == nullptr)
        return;
    m_pLog = log;
    m_uWarning = map->map(map->handle, LV2_LOG__Warning);
    m_uError = map->map(map->handle, LV2_LOG__Error);
}

bool HostLog::write(eType type, const std::string& line) const
{
    if (m_pLog == nullptr)
        return false;
    // The line is passed as an argument of a fixed format, so a percent sign in it is printed
    // literally.
    m_pLog->printf(m_pLog->handle, type == eType::eError ? m_uError : m_uWarning, "%s\n", line.c_str());
    return true;
}

} // namespace QZ::HOSTLIB
