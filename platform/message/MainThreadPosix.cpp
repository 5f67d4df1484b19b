#include "platform/message/MainThreadPosix.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace QZ::GP::DETAIL {

bool MainThreadPosix::isMainThread()
{
    // On Linux the main thread's id is the process id.
    return ::syscall(SYS_gettid) == ::getpid();
}

} // namespace QZ::GP::DETAIL
