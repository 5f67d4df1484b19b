// Keeps an exception from leaving a thread the system owns. A thread body
// runs each piece of its work through its guard: whatever the work throws is
// caught, the first failure is written to stderr as one line (a failure that
// repeats every round would otherwise fill the host's log), and the answer
// false lets the body carry on with its next piece of work or stop that
// work. Never used on the audio thread, which does not log.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace QZ::GP {

class ThreadGuard {
public:
    // work names the thread's work in the log line ("the program change").
    explicit ThreadGuard(const char* work) : m_pWork(work) {}
    ThreadGuard(const ThreadGuard&) = delete;
    ThreadGuard& operator=(const ThreadGuard&) = delete;

    // Runs work; false when it threw.
    template <typename Work>
    bool run(Work&& work) noexcept
    {
        try {
            work();
            return true;
        } catch (const std::exception& error) {
            report(error.what());
        } catch (...) {
            report(nullptr);
        }
        return false;
    }

    // Failures caught so far; any thread.
    uint32_t getFailures() const { return m_uFailures.load(std::memory_order_acquire); }

private:
    void report(const char* what) noexcept;

    const char* m_pWork;
    std::atomic<uint32_t> m_uFailures{0};
};

} // namespace QZ::GP
