// Tells whether the calling thread is the process's main thread (the
// host's user-interface thread), the only one that may show windows.
#pragma once

namespace QZ::GP::DETAIL {

class MainThreadPosix {
public:
    static bool isMainThread();
};

} // namespace QZ::GP::DETAIL
