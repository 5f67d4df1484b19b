/*
 * Tests the LoopMachine Cache on an in-memory storage. Bytes given to write() go into a queue, and
 * also into pages already cached; doAsyncWriting() or flush() then moves the queue to the stream.
 * prefetch() loads pages, from which read() serves data without touching the file. No worker
 * thread runs, so the tests make the worker's calls themselves and can check the state between two
 * steps: bytes expected in the file need a flush() first, and data expected from read() needs its
 * page cached first.
 */
#include "src/components/LoopMachine/Cache_COMP.h"

#include "gp/src/Common/Stream_GP.h"

#include "HeapCallCounter.h"
#include "VectorStorage.h"

#include "gp/src/Common/CriticalSection_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace LoopCache_test {

using QZ::GP::IStorage;
using korvane_test::VectorStorage;
using QZ::GP::Stream;
using QZ::VANE::COMP::Cache;
using korvane_test::HeapCallCounter;

namespace {

constexpr int32_t kPage = Cache::kPageSize;

// The stream takes the storage's address and the cache the stream's, so the members must stay in
// this order. Tests that make a Cache of their own call init() and deInit() by hand.
struct CacheFixture : ::testing::Test {
    VectorStorage storage;
    Stream stream{&storage};
    Cache cache;
    void SetUp() override { cache.init(&stream); }
    void TearDown() override { cache.deInit(); }

    // Byte i is seed + 7 * i modulo 256: seed 200 starts 200, 207 and wraps to 0 at i = 8. The
    // pattern repeats every 256 bytes, so 1024-byte blocks cut from one vector hold equal bytes;
    // use different seeds to tell blocks apart.
    static std::vector<uint8_t> bytes(int32_t count, uint8_t seed)
    {
        auto v = std::vector<uint8_t>(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            v[size_t(i)] = uint8_t(seed + i * 7);
        return v;
    }
    std::vector<uint8_t> fileBytes() const
    {
        return storage.data;
    }
};

} // namespace

TEST_F(CacheFixture, StartsWithTwentyFreeRequestsOfFourKilobytes)
{
    EXPECT_EQ(cache.getRequestCount(), 20u);
    EXPECT_EQ(cache.getFreeCount(), 20u);
    EXPECT_EQ(cache.getPos(), 0);
}

TEST_F(CacheFixture, WritesReachTheFileInTheOrderTheyWereQueued)
{
    const auto a = bytes(100, 1), b = bytes(5000, 50), c = bytes(12, 200);
    cache.write(a.data(), 100);
    cache.write(b.data(), 5000); // longer than one request: split, order kept
    cache.write(nullptr, 0);     // an empty request, position unchanged
    cache.write(c.data(), 12);
    // 100 + 5000 + 12: the position counts bytes as they are queued, not as they are written out.
    EXPECT_EQ(cache.getPos(), 5112);
    EXPECT_EQ(storage.data.size(), 0u) << "nothing reaches the file before the worker writes";
    cache.flush();
    std::vector<uint8_t> expected(a);
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_EQ(cache.getPendingCount(), 0u);
}

TEST_F(CacheFixture, FreshDataIsReadableFromCachedPagesBeforeItIsOnDisk)
{
    // Pages prefetched beyond the file's end are zero pages; writes that
    // cover them show up at once, across the page boundary.
    cache.prefetch(0, 2 * kPage);
    ASSERT_TRUE(cache.isPageCached(0));
    ASSERT_TRUE(cache.isPageCached(kPage));
    const auto head = bytes(4096, 3), span = bytes(8192, 9);
    cache.write(head.data(), 4096);
    cache.write(span.data(), 8192); // the last half of page 0, the first of page 1
    std::vector<uint8_t> got(12288);
    cache.read(0, got.data(), 12288);
    EXPECT_EQ(storage.data.size(), 0u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
    EXPECT_TRUE(std::equal(span.begin(), span.end(), got.begin() + 4096));
}

// Writing and flushing do not bring a page into the cache: page 1 is in the file, yet the first
// read() misses it. The miss is remembered, and prefetchMissed() loads the page so that the same
// read then succeeds.
TEST_F(CacheFixture, TheAudioReadOfAnUncachedPageGivesZerosAndQueuesThePage)
{
    const auto data = bytes(3 * kPage, 5);
    cache.write(data.data(), int32_t(data.size()));
    cache.flush();
    // Filled with a non-zero byte, so that zeros prove read() overwrote the buffer.
    std::vector<uint8_t> got(100, 0xAB);
    cache.read(kPage + 10, got.data(), 100);
    EXPECT_EQ(got, std::vector<uint8_t>(100, 0)) << "the audio thread never reads the file";
    cache.prefetchMissed();
    EXPECT_TRUE(cache.isPageCached(kPage));
    cache.read(kPage + 10, got.data(), 100);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + kPage + 10));
}

TEST_F(CacheFixture, ReadThroughFallsBackToTheFileAndGivesZerosBeyondIt)
{
    const auto data = bytes(1000, 11);
    cache.write(data.data(), 1000);
    cache.flush();
    std::vector<uint8_t> got(3000, 0xEE);
    cache.readThrough(0, got.data(), 3000);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 1000, got.end()), std::vector<uint8_t>(2000, 0));
    // Entirely beyond the file: zeros, and the call returns.
    cache.readThrough(100 * kPage, got.data(), 3000);
    EXPECT_EQ(got, std::vector<uint8_t>(3000, 0));
}

// The file gets two pages so that page 1 has non-zero content, which tells a miss from a real
// read. Pages are loaded in ascending order and page 0 is then touched again, which leaves page 1
// as the oldest when one page too many is asked for.
TEST_F(CacheFixture, ThePageAfterTheTwoHundredFiftySixthReplacesTheLeastRecentlyUsed)
{
    const auto data = bytes(2 * kPage, 21);
    cache.write(data.data(), int32_t(data.size()));
    cache.flush();
    for (int32_t p = 0; p < Cache::kNumPages; ++p)
        cache.prefetch(p * kPage, 1);
    for (int32_t p = 0; p < Cache::kNumPages; ++p)
        ASSERT_TRUE(cache.isPageCached(p * kPage)) << p;
    cache.prefetch(0, 1); // page 0 becomes the most recently used
    cache.prefetch(Cache::kNumPages * kPage, 1);
    EXPECT_TRUE(cache.isPageCached(Cache::kNumPages * kPage));
    EXPECT_TRUE(cache.isPageCached(0));
    EXPECT_FALSE(cache.isPageCached(kPage)) << "the oldest page lost its bit";
    std::vector<uint8_t> got(16, 0xEE);
    cache.read(kPage, got.data(), 16);
    EXPECT_EQ(got, std::vector<uint8_t>(16, 0)) << "its entry is gone too";
    cache.readThrough(kPage, got.data(), 16);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + kPage));
}

TEST_F(CacheFixture, ThePageTableReachesTheLastPageOfAThirtyTwoBitPosition)
{
    // The product is computed in int32_t, so the start of the table's last page must stay within
    // that range.
    const int32_t farPage = (Cache::kTablePages - 1) * kPage;
    cache.prefetch(farPage, 1);
    EXPECT_TRUE(cache.isPageCached(farPage));
    EXPECT_EQ(storage.data.size(), 0u) << "a page beyond the file is a zero page";
}

TEST_F(CacheFixture, WritesGoOutInBatchesOfFiveOrHalfTheQueue)
{
    struct Case {
        int queued;
        uint32_t left;
    };
    // One call writes the larger of five and half the queue, rounded down, but no more than is
    // queued: 3 go out whole, 11 give max(5, 5) and leave 6, 12 give max(5, 6) and leave 6.
    const Case cases[] = {{3, 0}, {5, 0}, {11, 6}, {12, 6}, {20, 10}, {30, 15}};
    for (const Case& c : cases) {
        Cache fresh;
        VectorStorage s;
        Stream st(&s);
        fresh.init(&st);
        const auto data = bytes(512, 1);
        for (int i = 0; i < c.queued; ++i)
            fresh.write(data.data(), 512);
        fresh.doAsyncWriting();
        EXPECT_EQ(fresh.getPendingCount(), c.left) << c.queued << " queued";
        EXPECT_EQ(s.data.size(), size_t(c.queued - int(c.left)) * 512u);
        fresh.deInit();
    }
}

TEST_F(CacheFixture, AWriterAheadOfTheFileLosesBlocksWithoutAllocatingOrLockingAndTheFileKeepsTheirPlace)
{
    // No worker runs: the first 20 blocks take the pool, the next 20 find it
    // empty. The writer neither allocates nor enters a lock either way.
    constexpr int32_t kBlock = 1024, kBlocks = 40;
    const auto data = bytes(kBlock * kBlocks, 17);
    const QZ::GP::CriticalSection::ThreadCounter locks;
    // Copied out inside the scope and checked after it, so that heap use by the test macros is not
    // counted.
    long heapCalls = 0;
    {
        HeapCallCounter heap;
        for (int32_t b = 0; b < kBlocks; ++b)
            cache.write(data.data() + b * kBlock, kBlock);
        heapCalls = heap.calls();
    }
    EXPECT_EQ(heapCalls, 0);
    EXPECT_EQ(locks.entered(), 0u);
    // 40 blocks less the 20 that found a request: 20480 bytes. The position still advances by the
    // full 40960, so a later block lands where it would have without the loss.
    EXPECT_EQ(cache.getLostBytes(), int64_t(20 * kBlock));
    EXPECT_EQ(cache.getPos(), kBlock * kBlocks);
    cache.flush();
    ASSERT_EQ(storage.data.size(), size_t(kBlock * kBlocks)) << "lost blocks keep their place as zeros";
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 20 * kBlock, storage.data.begin()));
    EXPECT_EQ(std::vector<uint8_t>(storage.data.begin() + 20 * kBlock, storage.data.end()),
              std::vector<uint8_t>(size_t(20 * kBlock), 0));
    std::vector<uint8_t> heard(size_t(kBlock), 0xEE);
    cache.read(30 * kBlock, heard.data(), kBlock);
    EXPECT_EQ(heard, std::vector<uint8_t>(size_t(kBlock), 0)) << "a lost block never plays what was not kept";
}

TEST_F(CacheFixture, ReadingAndRecordingOverCachedPagesTakesNoLockAndNoHeap)
{
    // The file holds two pages; the pages after them are cached before the
    // writer reaches them, so its writes land in cached pages too.
    const auto old = bytes(2 * kPage, 3);
    storage.data = old;
    Cache fresh;
    Stream s{&storage};
    fresh.init(&s);
    // Writes the file's own bytes over themselves to move the write position from 0 to the end of
    // page 1, so that the recording below lands in page 2. The last argument lets this write wait
    // for room.
    fresh.write(old.data(), 2 * kPage, true);
    fresh.flush();
    fresh.prefetch(0, 4 * kPage);
    ASSERT_TRUE(fresh.isPageCached(3 * kPage));
    const auto recorded = bytes(kPage, 41);
    std::vector<uint8_t> heard(size_t(kPage) + 64);
    const QZ::GP::CriticalSection::ThreadCounter locks;
    long heapCalls = 0;
    {
        HeapCallCounter heap;
        for (int32_t b = 0; b < kPage; b += 1024)
            fresh.write(recorded.data() + b, 1024);
        // Starts 64 bytes before the recording, so that one read joins the end of page 1 to the
        // unflushed page 2.
        fresh.read(2 * kPage - 64, heard.data(), kPage + 64);
        heapCalls = heap.calls();
    }
    EXPECT_EQ(heapCalls, 0);
    EXPECT_EQ(locks.entered(), 0u);
    EXPECT_EQ(locks.waited(), 0u);
    EXPECT_TRUE(std::equal(old.end() - 64, old.end(), heard.begin()));
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), heard.begin() + 64));
    fresh.deInit();
}

TEST_F(CacheFixture, AWriterThatMayWaitWritesTheQueueOutItselfAndLosesNothing)
{
    constexpr int32_t kBlock = 1024, kBlocks = 100;
    const auto data = bytes(kBlock * kBlocks, 29);
    const struct {
        const char* how;
        bool setOnCache;
        bool perWrite;
    } cases[] = {{"offline rendering", true, false}, {"loading", false, true}};
    // Waiting can be allowed for the whole cache with setMayWait() or for one write with its third
    // argument. The 100 blocks are far more than the 20 requests a cache starts with, so either
    // way has to free requests along the way.
    for (const auto& c : cases) {
        VectorStorage s;
        Stream st(&s);
        Cache fresh;
        fresh.init(&st);
        fresh.setMayWait(c.setOnCache);
        for (int32_t b = 0; b < kBlocks; ++b)
            fresh.write(data.data() + b * kBlock, kBlock, c.perWrite);
        fresh.flush();
        EXPECT_EQ(fresh.getLostBytes(), 0) << c.how;
        EXPECT_EQ(s.data, data) << c.how;
        fresh.deInit();
    }
}

TEST_F(CacheFixture, TheWorkerDoublesThePoolWhenHalfIsQueuedUpToItsLimit)
{
    const auto data = bytes(Cache::kRequestSize, 3);
    auto queue = [&](int n) {
        for (int i = 0; i < n; ++i)
            cache.write(data.data(), Cache::kRequestSize);
    };
    queue(9);
    cache.doAsyncWriting(); // fewer than half of the 20 queued
    EXPECT_EQ(cache.getRequestCount(), 20u);
    cache.flush();
    queue(10);
    cache.doAsyncWriting(); // half queued
    EXPECT_EQ(cache.getRequestCount(), 40u);
    for (int round = 0; round < 12; ++round) {
        // Queuing exactly the free requests loses nothing and fills the pool, so the next call
        // finds at least half of it queued and doubles it, until kMaxRequests holds it.
        queue(int(cache.getFreeCount()));
        cache.doAsyncWriting();
        cache.doAsyncWriting();
    }
    EXPECT_EQ(cache.getRequestCount(), size_t(Cache::kMaxRequests));
    EXPECT_EQ(cache.getLostBytes(), 0);
}

TEST_F(CacheFixture, AFullDiskStopsTheFileAtTheFailedWriteAndCountsWhatItRefused)
{
    // A disk with room for 3000 bytes.
    struct FullDisk : VectorStorage {
        uint64_t write(const void* buffer, uint64_t count) override
        {
            // Clamped before the subtraction, because a negative unsigned result would wrap to a
            // huge room. With 2048 bytes stored, 952 are left.
            const uint64_t room = 3000 - std::min<uint64_t>(data.size(), 3000);
            return VectorStorage::write(buffer, std::min(count, room));
        }
    } disk;
    Stream diskStream(&disk);
    Cache full;
    full.init(&diskStream);
    const auto data = bytes(5 * 1024, 41);
    for (int b = 0; b < 5; ++b)
        full.write(data.data() + b * 1024, 1024);
    full.flush();
    EXPECT_TRUE(full.hasWriteFailed());
    // Blocks 0 and 1 fit. Block 2 gets 952 of its 1024 bytes in but counts as lost whole, as do
    // blocks 3 and 4. Five blocks are well within the pool, so the loss comes from the disk alone.
    EXPECT_EQ(full.getLostBytes(), 3 * 1024) << "the short write and everything after it";
    ASSERT_EQ(disk.data.size(), 3000u) << "nothing is appended after the failure";
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 3000, disk.data.begin()));
    full.deInit();
    EXPECT_FALSE(cache.hasWriteFailed());
}

} // namespace LoopCache_test
