// Whether another thread of this process is blocked in a wait, as the
// kernel tells it (/proc/self/task/<id>/stat): the positive fact a test
// waits for before it checks that the thread did not get further (a lock
// it must not get, a wake-up it must not have had yet), where a pause would
// only hope the thread had got as far as its wait.
#pragma once

#include "support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace test_support {

// The calling thread's id, its entry under /proc/self/task.
inline pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Whether the thread sleeps in a wait (its state 'S'). False for a thread
// that runs, is ready to run, or has ended.
inline bool isBlockedInAWait(const std::string& threadId)
{
    std::ifstream stat("/proc/self/task/" + threadId + "/stat");
    std::string line;
    std::getline(stat, line);
    // "tid (name) S ...": the state follows the name's closing bracket.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// A thread's id, published by the thread itself (before the call that is to
// block it) for the test's thread to watch.
class WatchedThread {
public:
    // On the watched thread.
    void publish() { m_id.store(currentThreadId()); }
    // The published id; 0 before.
    pid_t getId() const { return m_id.load(); }
    // Waits until the thread has published its id and then sleeps in a wait;
    // false when it did not within the limit (far beyond what a loaded
    // machine needs: the wait ends as soon as the thread sleeps).
    bool waitUntilBlocked(std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) const
    {
        return waitUntil(limit, [this] {
            const pid_t id = m_id.load();
            return id != 0 && isBlockedInAWait(std::to_string(id));
        });
    }

private:
    std::atomic<pid_t> m_id{0};
};

} // namespace test_support
