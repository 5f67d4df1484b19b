#include "src/components/LoopMachine/Cache_COMP.h"

#include "gp/src/Common/Stream_GP.h"

#include "VectorStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace LoopCache_test {

using QZ::GP::IStorage;
using korvane_test::VectorStorage;
using QZ::GP::Stream;
using QZ::VANE::COMP::Cache;

namespace {

constexpr int32_t kPage = Cache::kPageSize;

struct CacheFixture : ::testing::Test {
    VectorStorage storage;
    Stream stream{&storage};
    Cache cache;
    void SetUp() override { cache.init(&stream); }
    void TearDown() override { cache.deInit(); }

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
    EXPECT_EQ(cache.getCachedBitsWords(), 3200);
}

TEST_F(CacheFixture, WritesReachTheFileInTheOrderTheyWereQueued)
{
    const auto a = bytes(100, 1), b = bytes(5000, 50), c = bytes(12, 200);
    cache.write(a.data(), 100);
    cache.write(b.data(), 5000); // longer than one request: split, order kept
    cache.write(nullptr, 0);     // an empty request, position unchanged
    cache.write(c.data(), 12);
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

TEST_F(CacheFixture, TheAudioReadOfAnUncachedPageGivesZerosAndQueuesThePage)
{
    const auto data = bytes(3 * kPage, 5);
    cache.write(data.data(), int32_t(data.size()));
    cache.flush();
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

TEST_F(CacheFixture, TheBitmapGrowsForAPageBeyondEightHundredMegabytes)
{
    const int32_t farPage = 3200 * 32 * kPage; // page index 102400, word 3200
    cache.prefetch(farPage, 1);
    EXPECT_EQ(cache.getCachedBitsWords(), 3201);
    EXPECT_TRUE(cache.isPageCached(farPage));
    EXPECT_EQ(storage.data.size(), 0u) << "a page beyond the file is a zero page";
}

TEST_F(CacheFixture, WritesGoOutInBatchesOfFiveOrHalfTheQueue)
{
    struct Case {
        int queued;
        uint32_t left;
    };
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

}  // namespace LoopCache_test
