/*
 * Answers questions about the host from sysconf and /proc/cpuinfo for processors, uname for the
 * kernel release and environment variables for the locale. The parsing sits in
 * countPhysicalCores() and parseRelease(), which work only on the text passed in. When a source
 * gives nothing, the caller gets a fallback value, not an error.
 */
#include "platform/sysinfo/SystemQueryImplPosix.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>

namespace QZ::GP {

namespace {

// The number after "key<blanks>:" on a cpuinfo line, or -1.
long valueOf(const std::string& line, const char* key)
{
    if (line.compare(0, std::char_traits<char>::length(key), key) != 0)
        return -1;
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return -1;
    char* end = nullptr;
    const long v = std::strtol(line.c_str() + colon + 1, &end, 10);
    // No digits after the colon counts as missing, which keeps 0 usable as a real id.
    return end == line.c_str() + colon + 1 ? -1 : v;
}

} // namespace

uint32_t SystemQueryImplPosix::countPhysicalCores(const std::string& cpuinfo)
{
    std::set<std::pair<long, long>> cores;
    std::istringstream in(cpuinfo);
    std::string line;
    long package = 0, core = -1;
    // Ends one processor's block. Two blocks that both name package 0 and core 3 share a core, and
    // the set keeps one pair for them; a block without a core id adds nothing.
    auto flush = [&] {
        if (core >= 0)
            cores.insert({package, core});
        package = 0;
        core = -1;
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
            continue;
        }
        if (long v = valueOf(line, "physical id"); v >= 0)
            package = v;
        else if (long c = valueOf(line, "core id"); c >= 0)
            core = c;
    }
    // The last block may have no blank line after it. If it had one, core is already -1 and this
    // adds nothing.
    flush();
    return uint32_t(cores.size());
}

void SystemQueryImplPosix::getProcessorCounts(uint32_t& logical, uint32_t& physical)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    logical = online > 0 ? uint32_t(online) : 1;
    std::ifstream file("/proc/cpuinfo");
    std::stringstream text;
    text << file.rdbuf();
    physical = countPhysicalCores(text.str());
    // An unreadable file yields 0 cores, so the logical count stands in; it is also the upper
    // limit.
    if (physical == 0 || physical > logical)
        physical = logical;
}

void SystemQueryImplPosix::parseRelease(const char* release, uint32_t& major, uint32_t& minor)
{
    major = minor = 0;
    if (!release)
        return;
    char* end = nullptr;
    const unsigned long a = std::strtoul(release, &end, 10);
    if (end == release)
        return;
    major = uint32_t(a);
    // A release of "6-rc" stops here with major 6 and minor 0.
    if (*end != '.')
        return;
    const char* next = end + 1;
    const unsigned long b = std::strtoul(next, &end, 10);
    if (end != next)
        minor = uint32_t(b);
}

void SystemQueryImplPosix::getOSVersion(uint32_t& major, uint32_t& minor)
{
    struct utsname name;
    if (uname(&name) != 0) {
        major = minor = 0;
        return;
    }
    parseRelease(name.release, major, minor);
}

std::string SystemQueryImplPosix::getLocaleIdentifier()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return std::string();
}

} // namespace QZ::GP
