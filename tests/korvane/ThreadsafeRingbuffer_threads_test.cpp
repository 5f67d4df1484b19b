// Several producers and one consumer: every entry arrives exactly once and
// each producer's entries in their order; a reserved slot is never taken
// before its value is there.
#include "src/Tools/ThreadsafeRingbuffer_TOOLS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace ThreadsafeRingbuffer_threads_test {

using QZ::VANE::TOOLS::ThreadsafeRingbuffer;

TEST(ThreadsafeRingbufferThreads, ManyProducersOneConsumer)
{
    constexpr uint32_t kProducers = 4;
    constexpr uint32_t kPerProducer = 20000;
    ThreadsafeRingbuffer<uint32_t, 64> ring; // small: producers meet a full ring often
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p) {
        producers.emplace_back([&ring, p] {
            for (uint32_t i = 0; i < kPerProducer; ++i) {
                const uint32_t value = (p << 24) | (i + 1); // never 0: an unwritten slot would show
                while (!ring.tryPush(value))
                    std::this_thread::yield();
            }
        });
    }
    std::vector<uint32_t> next(kProducers, 1);
    uint32_t received = 0;
    bool inOrder = true;
    while (received < kProducers * kPerProducer) {
        uint32_t value = 0;
        if (!ring.tryPop(value)) {
            std::this_thread::yield();
            continue;
        }
        const uint32_t producer = value >> 24;
        inOrder = inOrder && producer < kProducers && (value & 0xFFFFFF) == next[producer];
        if (producer < kProducers)
            ++next[producer];
        ++received;
    }
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(inOrder);
    uint32_t value = 0;
    EXPECT_FALSE(ring.tryPop(value));
}

}  // namespace ThreadsafeRingbuffer_threads_test
