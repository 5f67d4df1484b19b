#include "gp/src/Common/AtomicRegularAllocator_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace AtomicRegularAllocator_threads_test {

using QZ::GP::Atomic::RegularAllocator;

namespace {

struct Payload {
    std::atomic<int> owner; // a second taker of the same element shows here
    int value;
};

} // namespace

// Several threads take and give back elements from a small pool as fast as
// they can: a pop that installs a stale next link (the ABA fault) hands one
// element to two threads, which the owner mark reveals.
TEST(AtomicRegularAllocator, ConcurrentTakeAndReturnNeverHandsAnElementTwice)
{
    auto pool = std::make_unique<RegularAllocator>();
    ASSERT_TRUE(pool->init(sizeof(Payload), 4, 4, 0));
    {
        void* all[4];
        for (void*& r : all)
            new (r = pool->tryAllocate()) Payload{{0}, 0};
        for (void* r : all)
            pool->deallocate(r);
    }
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::atomic<int> clashes{0};
    std::atomic<int> empty{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                void* raw[2] = {pool->tryAllocate(), pool->tryAllocate()};
                for (void* r : raw) {
                    if (!r) {
                        empty.fetch_add(1, std::memory_order_relaxed);
                        continue;
                    }
                    auto* p = static_cast<Payload*>(r);
                    int expected = 0;
                    // Elements come back with owner 0; a clash finds another's mark.
                    if (!p->owner.compare_exchange_strong(expected, t + 1))
                        clashes.fetch_add(1);
                    p->value = t;
                }
                for (void* r : raw) {
                    if (!r)
                        continue;
                    auto* p = static_cast<Payload*>(r);
                    if (p->value != t)
                        clashes.fetch_add(1);
                    p->owner.store(0);
                    pool->deallocate(r);
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(pool->countFree(), 4u * pool->getPacketCount());
    pool->deInit();
}

// One consumer returns what three producers take, as the audio thread does
// with posted events; the pool grows while producers outrun it.
TEST(AtomicRegularAllocator, ProducersTakeAndAConsumerReturns)
{
    auto pool = std::make_unique<RegularAllocator>();
    ASSERT_TRUE(pool->init(sizeof(void*) * 2, 8, 8, 0));
    struct Node {
        std::atomic<Node*> next;
        int value;
    };
    std::atomic<Node*> handOff{nullptr};
    constexpr int kProducers = 3, kEach = 3000;
    std::atomic<int> producersDone{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kProducers; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                void* raw = pool->allocate();
                if (!raw) {
                    failures.fetch_add(1);
                    continue;
                }
                auto* n = new (raw) Node{{nullptr}, i};
                Node* head = handOff.load(std::memory_order_relaxed);
                do {
                    n->next.store(head, std::memory_order_relaxed);
                } while (!handOff.compare_exchange_weak(head, n, std::memory_order_release,
                                                        std::memory_order_relaxed));
            }
            producersDone.fetch_add(1);
        });
    }
    int returned = 0;
    while (returned + failures.load() < kProducers * kEach) {
        Node* n = handOff.exchange(nullptr, std::memory_order_acquire);
        if (!n) {
            std::this_thread::yield();
            continue;
        }
        while (n) {
            Node* next = n->next.load(std::memory_order_relaxed);
            pool->deallocate(n);
            n = next;
            ++returned;
        }
    }
    for (auto& th : producers)
        th.join();
    EXPECT_EQ(producersDone.load(), kProducers);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(pool->countFree(), 8u * pool->getPacketCount());
    pool->deInit();
}

}  // namespace AtomicRegularAllocator_threads_test
