/*
 * Checks that loading a damaged loop record either succeeds or throws one of two known errors and
 * leaves the loop as it was. A record saved from a harness loop is cut at each length or has
 * random bits flipped, then loaded into a second loop that already holds a take. That loop is
 * compared with a snapshot made before the load.
 */
#include "LoopFixture.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/database/StreamHeader_DB.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace LoopRecordFuzz_test {

using korvane_test::LoopHarness;
using korvane_test::RampBlock;
using QZ::VANE::COMP::Loop;

namespace {

// Saves a loop made by two recordTake calls with a take built step by step between them, and
// returns the bytes. Both tests damage copies of this result.
std::vector<uint8_t> record()
{
    LoopHarness a;
    a.recordTake(0, 30, 1, 30);
    a.beginTake(true);
    a.loop.startSnippet(20);
    a.loop.doRecord(RampBlock(15, 5000));
    a.loop.onStopRecord(5);
    a.recordTake(2, 4, 9000, 6);
    a.settle();
    korvane_test::VectorStorage storage;
    QZ::GP::Stream stream(&storage);
    a.loop.save(stream);
    return storage.data;
}

// Loads bytes; true when the load went through, false when it threw one of
// the two documented errors (anything else fails the test).
bool tryLoad(Loop& loop, const std::vector<uint8_t>& bytes)
{
    korvane_test::VectorStorage storage;
    storage.data = bytes;
    QZ::GP::Stream stream(&storage);
    try {
        loop.load(stream);
        return true;
    } catch (const QZ::VANE::DB::ChunkBlockError&) {
    } catch (const QZ::VANE::DB::StreamHeader::StreamHeaderException&) {
    }
    return false;
}

// What a failed load must leave alone.
struct Snapshot {
    int takes;
    std::vector<Loop::Snippet> newest;
    int32_t cache0, cache1;
    std::vector<float> audio;
    explicit Snapshot(LoopHarness& h)
        : takes(h.loop.getTakeCount()), newest(h.snippets(0)), cache0(h.loop.getCache(0).getPos()),
          cache1(h.loop.getCache(1).getPos()), audio(h.play(0, 64))
    {
    }
    // Compares the members one by one, which needs Loop::Snippet to have its own equality.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

TEST(LoopRecordFuzz, ATruncatedRecordThrowsAndChangesNothing)
{
    const auto bytes = record();
    LoopHarness h;
    h.recordTake(0, 64, 77, 64);
    h.settle();
    const Snapshot before(h);
    for (size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size));
        ASSERT_FALSE(tryLoad(h.loop, cut)) << "cut at " << size;
        ASSERT_EQ(h.loop.getTakeCount(), before.takes) << "cut at " << size;
        // The two caches are compared with each other, so a load that gave up after filling one
        // channel would show here.
        ASSERT_EQ(h.loop.getCache(0).getPos(), h.loop.getCache(1).getPos()) << "cut at " << size;
        ASSERT_EQ(h.play(0, 64), before.audio) << "cut at " << size;
    }
    // Shows that the errors above came from the cuts and not from the record itself.
    EXPECT_TRUE(tryLoad(h.loop, bytes)) << "the whole record loads";
}

TEST(LoopRecordFuzz, FlippedBytesEitherLoadOrThrowAndChangeNothing)
{
    const auto bytes = record();
    // The fixed seed repeats the same damage in each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(4711);
    auto h = std::make_unique<LoopHarness>();
    h->recordTake(0, 64, 77, 64);
    h->settle();
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        auto damaged = bytes;
        const int flips = 1 + int(random() % 3);
        for (int f = 0; f < flips; ++f)
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        // Taken anew each round, because an earlier damaged record may have loaded and replaced
        // the content.
        const Snapshot before(*h);
        if (tryLoad(h->loop, damaged)) {
            // A record that still parses becomes the content; the next
            // round compares against it.
            ++loaded;
            EXPECT_EQ(h->loop.getCache(0).getPos(), h->loop.getCache(1).getPos()) << round;
            continue;
        }
        ASSERT_EQ(Snapshot(*h), before) << "round " << round;
    }
    EXPECT_GT(loaded, 0) << "flips in the audio still load";
    EXPECT_LT(loaded, 300);
}

}  // namespace LoopRecordFuzz_test
