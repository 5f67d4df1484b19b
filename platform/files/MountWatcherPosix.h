// Watches the mount table and reports every change as the tables before and
// after it. The kernel marks /proc/self/mountinfo with POLLPRI when a file
// system is mounted or unmounted; the table is also compared at a fixed
// interval, for files that never signal. A plain POSIX thread: the watcher
// sits below the base library's own threads.
#pragma once

#include "platform/files/MountTablePosix.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace QZ::GP {

class MountWatcherPosix {
public:
    using Callback = void (*)(const std::vector<MountEntryPosix>& before, const std::vector<MountEntryPosix>& after);

    MountWatcherPosix() = default;
    ~MountWatcherPosix();
    MountWatcherPosix(const MountWatcherPosix&) = delete;
    MountWatcherPosix& operator=(const MountWatcherPosix&) = delete;

    // Reads the table now (the "before" of the first change) and starts
    // watching; false when the thread cannot start.
    bool start(const std::string& path, Callback callback, int recheckMilliseconds);
    // Stops the thread and waits for it; no callback runs afterwards.
    void stop();

private:
    void run();

    std::thread m_thread;
    std::string m_strPath;
    Callback m_pCallback = nullptr;
    int m_nRecheckMs = 2000;
    int m_aWakePipe[2] = {-1, -1};
    std::vector<MountEntryPosix> m_collLast;
    std::atomic<bool> m_bRunning{false};
};

} // namespace QZ::GP
