// The host queries behind the system information: processor counts, the
// kernel's version and the user's locale.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {

class SystemQueryImplPosix {
public:
    // Logical processors online, and distinct physical cores (from the
    // processor list; the logical count when it names none).
    static void getProcessorCounts(uint32_t& logical, uint32_t& physical);
    // Major and minor number of the running kernel (uname).
    static void getOSVersion(uint32_t& major, uint32_t& minor);
    // The leading "major.minor" of a release text such as "6.1.0-18-amd64";
    // 0 for what is missing.
    static void parseRelease(const char* release, uint32_t& major, uint32_t& minor);
    // The locale identifier that governs messages: LC_ALL, else
    // LC_MESSAGES, else LANG (the first that is set and not empty), else "".
    static std::string getLocaleIdentifier();
    // Distinct (package, core) pairs in a processor list as /proc/cpuinfo
    // writes it; 0 when it names none.
    static uint32_t countPhysicalCores(const std::string& cpuinfo);
};

} // namespace QZ::GP
