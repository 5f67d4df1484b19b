/*
 * Finds a tracer through /proc/self/status and raises SIGTRAP only when there is one, since the
 * signal's default action would end an untraced process.
 */
#include "platform/debug/DebuggerPosix.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QZ::GP::DETAIL {

bool DebuggerPosix::isAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        // The number follows the 10 characters of the label; strtol skips the blank between, and 0
        // means no tracer.
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void DebuggerPosix::breakIn()
{
    if (isAttached()) {
        std::raise(SIGTRAP);
        return;
    }
    std::fputs("Debugger break requested (no debugger attached)\n", stderr);
}

} // namespace QZ::GP::DETAIL
