// Posting events from several threads while one thread takes and returns
// them: nothing is lost, duplicated or corrupted.
#include "ab/src/EventBuffer_AB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace EventBuffer_threads_test {

using namespace QZ::AB;

// Four threads post 8000 events through a pool that starts with 16 elements, while this thread
// merges, counts and returns them. The index names the poster and the position its running number.
TEST(EventBufferThreads, PostersAndConsumerShareThePool)
{
    EventPool pool;
    ASSERT_TRUE(pool.init(sizeof(BufferedEvent), 16, 16, 0));
    EventStack stack;
    EventBuffer buffer(pool);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The result is used unchecked, so with true the call must deliver even while the
                // 16 initial elements are all in use.
                BufferedEvent* e = EventBuffer::takeElement(pool, true);
                e->event.type = eEventAutomation;
                e->event.index = uint32_t(t);
                e->event.position = uint32_t(i);
                // After the push the consumer may take and recycle the element at any moment, so
                // the poster must not touch it again.
                stack.push(e);
            }
            done.fetch_add(1);
        });
    std::vector<int> last(kThreads, -1);
    long received = 0;
    bool ordered = true;
    // The counter is read before the stack. A poster raises it only after its last push, so once
    // it shows 4 an empty stack is final.
    while (done.load() < kThreads || !stack.isEmpty()) {
        buffer.insertEventsFrom(stack, nullptr);
        // Per poster, the merged events arrive in posting order.
        for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next) {
            ++received;
            (void)e;
        }
        std::vector<int> seenThisRound(kThreads, -1);
        for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next) {
            int t = int(e->event.index);
            int p = int(e->event.position);
            // last holds the maximum of earlier rounds only. Within a round the buffer sorts by
            // position, so a wrong order could show only across rounds.
            if (p <= last[t])
                ordered = false;
            seenThisRound[t] = std::max(seenThisRound[t], p);
        }
        for (int t = 0; t < kThreads; ++t)
            last[t] = std::max(last[t], seenThisRound[t]);
        buffer.removeAll();
    }
    for (auto& th : posters)
        th.join();
    // Whatever might remain after the joins still counts as received.
    buffer.insertEventsFrom(stack, nullptr);
    for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next)
        ++received;
    buffer.removeAll();
    EXPECT_EQ(received, long(kThreads) * kPerThread);
    EXPECT_TRUE(ordered);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(last[t], kPerThread - 1);
    pool.deInit();
}

TEST(EventBufferThreads, ConcurrentTakeAndReturn)
{
    EventPool pool;
    ASSERT_TRUE(pool.init(64, 8, 8, 0));
    std::vector<std::thread> threads;
    std::atomic<bool> corrupt{false};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // 64 bytes are the 16 words written below. At most four elements are out at once,
                // so the pool of 8 is never exhausted.
                auto* p = static_cast<uint32_t*>(pool.allocate());
                // With i below 5000 the value t * 100000 + i is unique to a thread and round, so
                // an element handed to two threads at once would show a foreign value.
                for (int w = 0; w < 16; ++w)
                    p[w] = uint32_t(t * 100000 + i);
                for (int w = 0; w < 16; ++w)
                    if (p[w] != uint32_t(t * 100000 + i))
                        corrupt = true;
                pool.deallocate(p);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_FALSE(corrupt.load());
    pool.deInit();
}

}  // namespace EventBuffer_threads_test
