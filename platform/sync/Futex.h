// The two futex operations the semaphores sleep and wake with (process-
// private, on a 32-bit atomic word).
#pragma once

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QZ::GP::FUTEX {

inline uint32_t* word(std::atomic<uint32_t>& atomicWord)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    return reinterpret_cast<uint32_t*>(&atomicWord);
}

// Sleeps while the word holds expected, woken by a wake whose channels meet
// these, at most until the absolute monotonic deadline (null: no limit).
// 0 when woken, otherwise the errno value (ETIMEDOUT, EAGAIN, EINTR).
inline int wait(std::atomic<uint32_t>& atomicWord, uint32_t expected,
                const struct timespec* deadline, uint32_t channels = FUTEX_BITSET_MATCH_ANY)
{
    const long rc = syscall(SYS_futex, word(atomicWord), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG,
                            expected, deadline, nullptr, channels);
    return rc == 0 ? 0 : errno;
}

// Wakes up to count sleepers on the given channels.
inline void wake(std::atomic<uint32_t>& atomicWord, int count,
                 uint32_t channels = FUTEX_BITSET_MATCH_ANY)
{
    syscall(SYS_futex, word(atomicWord), FUTEX_WAKE_BITSET | FUTEX_PRIVATE_FLAG, count, nullptr,
            nullptr, channels);
}

} // namespace QZ::GP::FUTEX
