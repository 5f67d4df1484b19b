/*
 * Runs a thread that compares the mount table with the last one seen and hands both to a callback
 * when they differ. Starting stores the settings and the first table before the thread exists;
 * from then on only the thread touches that table, so it needs no lock. Stopping clears the
 * running flag, wakes the thread through a pipe, joins it and then closes the pipe. The callback
 * runs on the watcher's thread and must not stop the watcher, as a thread cannot join itself.
 */
#include "platform/files/MountWatcherPosix.h"

#include "gp/src/Common/ThreadGuard_GP.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace QZ::GP {

namespace {

bool sameTable(const std::vector<MountEntryPosix>& a, const std::vector<MountEntryPosix>& b)
{
    // Only ids and mount points are compared, in order; a different type or source alone is no
    // change.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_nMountId != b[i].m_nMountId || a[i].m_strMountPoint != b[i].m_strMountPoint)
            return false;
    return true;
}

} // namespace

MountWatcherPosix::~MountWatcherPosix()
{
    stop();
}

bool MountWatcherPosix::start(const std::string& path, Callback callback, int recheckMilliseconds)
{
    if (m_bRunning.load())
        return true;
    m_strPath = path;
    m_pCallback = callback;
    // poll would return at once on 0 and wait without limit on a negative value.
    m_nRecheckMs = recheckMilliseconds > 0 ? recheckMilliseconds : 2000;
    MountTablePosix::read(m_strPath, m_collLast);
    if (::pipe2(m_aWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Set before the thread starts, because run leaves its loop as soon as it reads false.
    m_bRunning.store(true);
    try {
        m_thread = std::thread(&MountWatcherPosix::run, this);
    } catch (const std::system_error&) {
        m_bRunning.store(false);
        ::close(m_aWakePipe[0]);
        ::close(m_aWakePipe[1]);
        m_aWakePipe[0] = m_aWakePipe[1] = -1;
        return false;
    }
    return true;
}

void MountWatcherPosix::stop()
{
    if (!m_bRunning.exchange(false))
        return;
    const char wake = 1;
    // The result can be ignored: without the wake-up byte, run still sees the flag once its wait
    // times out.
    [[maybe_unused]] const ssize_t written = ::write(m_aWakePipe[1], &wake, 1);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_aWakePipe[0]);
    ::close(m_aWakePipe[1]);
    m_aWakePipe[0] = m_aWakePipe[1] = -1;
}

void MountWatcherPosix::run()
{
    const int table = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    bool reportFailed = false;
    // A round that fails (no memory for the table) is skipped; the next
    // change is read as usual.
    ThreadGuard guard("the mount watcher's round");
    while (m_bRunning.load()) {
        pollfd fds[2] = {{m_aWakePipe[0], POLLIN, 0}, {table, POLLPRI, 0}};
        // Without a descriptor for the table only the pipe is polled, and comparisons then come
        // from the timeout.
        const int ready = ::poll(fds, table >= 0 ? 2 : 1, m_nRecheckMs);
        if (!m_bRunning.load())
            break;
        if (ready < 0 && errno != EINTR)
            break;
        guard.run([&] {
            std::vector<MountEntryPosix> now;
            if (!MountTablePosix::read(m_strPath, now) || sameTable(now, m_collLast))
                return;
            if (m_pCallback != nullptr) {
                // A report that throws is lost, not the watcher: the next
                // change is reported as usual. Logged the first time.
                try {
                    m_pCallback(m_collLast, now);
                } catch (...) {
                    if (!reportFailed)
                        std::fprintf(stderr, "Korvane: a mount report failed; the watcher goes on\n");
                    reportFailed = true;
                }
            }
            // Reached even when the callback threw, so the same change is not reported twice.
            m_collLast.swap(now);
        });
    }
    if (table >= 0)
        ::close(table);
}

} // namespace QZ::GP
