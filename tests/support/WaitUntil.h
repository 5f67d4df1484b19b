// The tests' one bounded wait for a condition another thread or process
// makes true: the condition is polled until it holds or the limit has
// passed, with a step between two polls (a yield unless the caller gives
// one: a pump of a window system's events, a read of a child's output, a
// pause where each poll is a round trip to a server). The limit is far
// beyond what a loaded machine needs, never the test's timing: the wait ends
// as soon as the condition holds.
#pragma once

#include <chrono>
#include <thread>
#include <utility>

namespace test_support {

// Whether the condition holds; it is asked once more at the limit, so a
// condition met during the last step counts.
template <class Condition, class Step>
bool waitUntil(std::chrono::steady_clock::duration limit, Condition&& condition, Step&& step)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        step();
    }
    return true;
}

template <class Condition>
bool waitUntil(std::chrono::steady_clock::duration limit, Condition&& condition)
{
    return waitUntil(limit, std::forward<Condition>(condition), [] { std::this_thread::yield(); });
}

// A step that lets the polled side run for a while between two polls.
inline auto pauseBetweenPolls(std::chrono::steady_clock::duration pause)
{
    return [pause] { std::this_thread::sleep_for(pause); };
}

} // namespace test_support
