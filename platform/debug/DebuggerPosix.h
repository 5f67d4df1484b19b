// Breaking into a debugger on Linux.
#pragma once

namespace QZ::GP::DETAIL {

class DebuggerPosix {
public:
    // True when a tracer (gdb, lldb) is attached to the process.
    static bool isAttached();
    // Stops in the attached debugger; without one, notes the request on
    // standard error and goes on.
    static void breakIn();
};

} // namespace QZ::GP::DETAIL
