// What the kernel counts of a thread of this process's runs on a processor
// (/proc/self/task/<id>/schedstat): the positive fact a test waits for
// before it checks that a thread busy in a loop of polls (a wait that
// yields, never sleeps) did not get past it. Each turn on a processor is at
// least one poll; on a processor of its own the thread keeps its turn and
// polls all along, so its time there counts instead. Neither depends on what
// else the machine runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace test_support {

struct ThreadRuns {
    std::chrono::nanoseconds time{0}; // on a processor so far
    uint64_t turns = 0;               // times it was put on one
};

// Zero when the thread has ended (or the kernel keeps no such count).
inline ThreadRuns runsOf(pid_t threadId)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/schedstat");
    uint64_t time = 0;
    uint64_t waited = 0;
    uint64_t turns = 0;
    stat >> time >> waited >> turns;
    return {std::chrono::nanoseconds(time), turns};
}

// Whether the thread has since polled at least that often or that long.
inline bool ranSince(pid_t threadId, const ThreadRuns& before, uint64_t turns, std::chrono::nanoseconds time)
{
    const ThreadRuns now = runsOf(threadId);
    return now.turns >= before.turns + turns || now.time >= before.time + time;
}

} // namespace test_support
