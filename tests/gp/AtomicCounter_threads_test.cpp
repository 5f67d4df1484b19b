/*
 * Checks the counter's return values on one thread, then its atomicity with four threads drawing
 * from one shared counter. Each thread records into its own vector, so the counter is the only
 * contended object, and the results are merged after the joins.
 */
#include "gp/src/Common/AtomicCounter_GP.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace AtomicCounter_threads_test {

using QZ::GP::AtomicCounter;

TEST(AtomicCounter, OperationsReturnThePreviousValue)
{
    AtomicCounter c;
    EXPECT_EQ(c.get(), 0);
    AtomicCounter d(-5);
    EXPECT_EQ(d.get(), -5);
    EXPECT_EQ(c.fetchAndAdd(3), 0);
    EXPECT_EQ(c.exchange(10), 3);
    EXPECT_FALSE(c.compareAndSwap(3, 4));
    EXPECT_TRUE(c.compareAndSwap(10, 11));
    // Unlike fetchAndAdd and exchange, increment and decrement return the new value: 11 gives 12,
    // then 11 again.
    EXPECT_EQ(c.increment(), 12);
    EXPECT_EQ(c.decrement(), 11);
    AtomicCounter top(INT32_MAX);
    EXPECT_EQ(top.fetchAndAdd(1), INT32_MAX);
    EXPECT_EQ(top.get(), INT32_MIN); // wraps like the machine's add
    EXPECT_EQ(top.decrement(), INT32_MAX);
    EXPECT_EQ(top.increment(), INT32_MIN);
}

TEST(AtomicCounter, ConcurrentFetchAndAddHandsOutEverySlotOnce)
{
    // A deletion queue takes its slot as the previous value AND 1023.
    AtomicCounter next;
    constexpr int kThreads = 4, kEach = 256;
    std::vector<std::vector<int>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                taken[size_t(t)].push_back(next.fetchAndAdd(1) & 1023);
        });
    for (auto& th : threads)
        th.join();
    std::set<int> all;
    for (auto& v : taken)
        all.insert(v.begin(), v.end());
    // 4 threads of 256 draws make 1024, exactly the number of values the mask allows, so one
    // duplicate would leave the set short.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(next.get(), kThreads * kEach);
}

}  // namespace AtomicCounter_threads_test
