// The host's log as LV2's log extension offers it to one instance (log:log
// among instantiate's features, its entry types mapped with urid:map): the
// plug-in's messages for the user, each one entry typed a warning or an
// error. Kept for the instance's life.
//
// Threads: any thread but the audio thread (a host's log may take a lock or
// write a file); the log's URIDs are mapped once, at instantiation.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <string>

namespace QZ::HOSTLIB {

class HostLog {
public:
    enum class eType { eWarning, eError };

    explicit HostLog(const LV2_Feature* const* instantiateFeatures);
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    bool isOffered() const { return m_pLog != nullptr; }
    // Writes the line (one entry, a newline added); false when the host
    // offers no log.
    bool write(eType type, const std::string& line) const;

private:
    const LV2_Log_Log* m_pLog = nullptr;
    LV2_URID m_uWarning = 0;
    LV2_URID m_uError = 0;
};

} // namespace QZ::HOSTLIB
