/*
 * Checks how a loop is built from takes, each holding snippets that map loop positions to recorded
 * frames, and how playback picks the newest take covering a position. The recordings are ramps
 * rising by one per frame, so a played value tells which take and which frame it came from. A take
 * runs through beginTake, startSnippet, doRecord and onStopRecord, and recordTake is used where
 * those steps need no separate look. Takes are numbered from the newest, so index or undo depth 0
 * is the latest one. The last tests send a loop through its saved record, intact and damaged, and
 * compare what the loop holds afterwards.
 */
#include "LoopFixture.h"
#include "support/TestSupport.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/database/StreamHeader_DB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace Loop_test {

using korvane_test::LoopHarness;
using korvane_test::RampBlock;
using QZ::VANE::COMP::Loop;
using Snippet = QZ::VANE::COMP::Loop::Snippet;

namespace {

// A step of -1 gives the falling values of a reverse take: ramp(5399, 400, -1) ends at 5000. All
// values used are whole numbers small enough for a float to hold exactly, so the tests can compare
// with plain equality.
std::vector<float> ramp(float first, int count, int step = 1)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + float(step * i));
    return v;
}

std::vector<uint8_t> saveToBytes(Loop& loop)
{
    korvane_test::VectorStorage storage;
    QZ::GP::Stream stream(&storage);
    loop.save(stream);
    return storage.data;
}

// The bytes are taken by value because they are moved into the storage; the caller's copy stays
// usable for further damage or a second load.
void loadFromBytes(Loop& loop, std::vector<uint8_t> bytes)
{
    korvane_test::VectorStorage storage;
    storage.data = std::move(bytes);
    QZ::GP::Stream stream(&storage);
    loop.load(stream);
}

} // namespace

TEST(Loop, AnEmptyLoopHasLengthZeroAndPlaysSilence)
{
    LoopHarness h;
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 0);
    EXPECT_EQ(h.play(0, 64), std::vector<float>(64, 0.0f));
}

TEST(Loop, WhileTheFirstPassRecordsTheLoopIsAsLongAsWhatWasRecorded)
{
    LoopHarness h;
    h.beginTake();
    h.loop.startSnippet(0);
    h.loop.doRecord(RampBlock(300, 1));
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 300);
    h.loop.doRecord(RampBlock(200, 1));
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 500);
    h.loop.onStopRecord(500);
    // The four snippet values are first position, last position (inclusive), first frame in the
    // recording, and loop length. 500 frames from 0 therefore end at 499.
    EXPECT_EQ(h.snippets(0), (std::vector<Snippet>{{0, 499, 0, 500}}));
    EXPECT_FALSE(h.loop.m_recording);
}

TEST(Loop, ALaterPassTakesTheSmallestMultipleOfTheBaseAboveItsEnd)
{
    struct Case {
        int stop;
        int length;
    };
    // Base length R = 1000: a stop inside gives R; past it, the smallest
    // multiple above (a stop exactly at 2R gives 3R).
    const Case cases[] = {{1, 1000}, {999, 1000}, {1000, 1000}, {1001, 2000}, {1999, 2000}, {2000, 3000}};
    for (const Case& c : cases) {
        LoopHarness h;
        h.recordTake(0, 1000, 1, 1000);
        h.recordTake(0, c.stop, 5000, c.stop);
        // Index 0 is the newest take, so this reads the second pass and not the 1000-frame base
        // under it.
        ASSERT_EQ(h.snippets(0).size(), 1u) << c.stop;
        EXPECT_EQ(h.snippets(0)[0].loopLength, c.length) << "stop at " << c.stop;
    }
}

TEST(Loop, APendingLengthReplacesTheNextClosedSnippetOnly)
{
    LoopHarness h;
    h.loop.m_forcedLength = 777;
    h.beginTake();
    h.loop.startSnippet(0);
    h.loop.doRecord(RampBlock(500, 1));
    h.loop.endSnippet(500);
    EXPECT_EQ(h.snippets(0)[0].loopLength, 777);
    EXPECT_EQ(h.loop.m_forcedLength, -1);
    h.loop.startSnippet(500);
    h.loop.doRecord(RampBlock(300, 1));
    h.loop.onStopRecord(800);
    // The forced 777 of the first snippet has become the base length. The stop at 800 lies past
    // it, and 800 / 777 + 1 = 2 whole bases give 1554.
    EXPECT_EQ(h.snippets(0)[1].loopLength, 1554) << "the next one is computed again";
}

TEST(Loop, ASnippetOfNoFramesIsNotKeptAndNeverBecomesAReference)
{
    LoopHarness h;
    h.beginTake();
    h.loop.startSnippet(0);
    h.loop.onStopRecord(0);
    EXPECT_TRUE(h.snippets(0).empty());
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 0);
    // The next pass is a first pass again and finishes (no division by 0).
    h.recordTake(0, 400, 1, 400);
    EXPECT_EQ(h.snippets(0), (std::vector<Snippet>{{0, 399, 0, 400}}));
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 400);
}

TEST(Loop, PlaybackRunsThroughTheLoopAndWrapsAtItsEnd)
{
    LoopHarness h;
    h.recordTake(0, 1000, 1, 1000);
    h.settle();
    // Position p holds the value p + 1, so playing from 10 starts with 11. Near the end, ten
    // frames from 995 give 996 to 1000 and then 1 to 5.
    EXPECT_EQ(h.play(10, 5), ramp(11, 5));
    std::vector<float> expected = ramp(996, 5);
    const auto more = ramp(1, 5);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(h.play(995, 10), expected);
    // The arguments after the frame count are undo depth, reverse and channel. The second channel
    // carries the negated ramp, so a mix-up of the channels would show as a wrong sign.
    EXPECT_EQ(h.play(995, 10, 0, false, 1)[0], -996.0f) << "channel 1 from the second file";
    // Backwards: position 4, 3, 2, 1, 0, then 999 ...
    EXPECT_EQ(h.play(4, 7, 0, true), (std::vector<float>{5, 4, 3, 2, 1, 1000, 999}));
}

TEST(Loop, AReverseTakeGivesTheSameFramesPerPositionInEitherDirection)
{
    LoopHarness h;
    h.recordTake(0, 1000, 1, 1000);
    // A reverse pass recorded from position 599 down to 200: 400 frames.
    h.beginTake(true);
    // In reverse the start position is exclusive and the stop inclusive: starting at 600 puts the
    // first frame at 599, and 400 frames later the last one is at 200. The snippet is still stored
    // with its lower position first.
    h.loop.startSnippet(600);
    h.loop.doRecord(RampBlock(400, 5000));
    h.loop.onStopRecord(200);
    ASSERT_EQ(h.snippets(0).size(), 1u);
    EXPECT_EQ(h.snippets(0)[0].start, 200);
    EXPECT_EQ(h.snippets(0)[0].end, 599);
    h.settle();
    // Position 599 holds the pass's first frame, 200 its last.
    const auto backwards = h.play(599, 400, 0, true);
    EXPECT_EQ(backwards, ramp(5000, 400));
    const auto forwards = h.play(200, 400, 0, false);
    // Position p plays the value 5000 + (599 - p), so 200 gives 5399 and 599 gives 5000. Forward
    // playback thus hears the reverse take falling.
    EXPECT_EQ(forwards, ramp(5399, 400, -1));
    // Older content shows through around it, switching exactly at its edges.
    EXPECT_EQ(h.play(198, 4), (std::vector<float>{199, 200, 5399, 5398}));
    EXPECT_EQ(h.play(598, 4), (std::vector<float>{5001, 5000, 601, 602}));
}

TEST(Loop, TwoPartialOverdubsSwitchWithTheBaseTakeExactlyAtTheirEdges)
{
    LoopHarness h;
    h.recordTake(0, 1000, 1, 1000);
    h.recordTake(100, 50, 10000, 150);  // positions 100..149
    h.recordTake(700, 20, 20000, 720);  // positions 700..719
    h.settle();
    const auto out = h.play(0, 1000);
    for (int p = 0; p < 1000; ++p) {
        float expected = float(p + 1);
        if (p >= 100 && p < 150)
            expected = float(10000 + p - 100);
        if (p >= 700 && p < 720)
            expected = float(20000 + p - 700);
        // An assertion that ends the test at the first wrong position, so that one shifted edge
        // does not print hundreds of failures.
        ASSERT_EQ(out[size_t(p)], expected) << p;
    }
    // Undo depth 1 hides the newest overdub only.
    EXPECT_EQ(h.play(700, 1, 1)[0], 701.0f);
    // The overdub at 100 is the second newest take, so depth 1 still plays it, while position 700
    // above falls back to the base value 701.
    EXPECT_EQ(h.play(100, 1, 1)[0], 10000.0f);
}

TEST(Loop, ADepthAtOrBeyondTheTakeCountGivesLengthZeroAndSilence)
{
    LoopHarness h;
    h.recordTake(0, 1000, 1, 1000);
    h.recordTake(0, 1000, 5000, 1000);
    h.settle();
    // With two takes the usable depths are 0 and 1, so 2 is the first one past the end.
    for (int depth : {2, 3, 100}) {
        EXPECT_EQ(h.loop.getCurrentLoopLength(depth), 0) << depth;
        EXPECT_EQ(h.play(0, 32, depth), std::vector<float>(32, 0.0f)) << depth;
    }
    EXPECT_EQ(h.loop.getCurrentLoopLength(1), 1000);
    EXPECT_EQ(h.play(3, 1, 1)[0], 4.0f);
}

TEST(Loop, OverdubLapsCloseAtTheLoopEndAndMultiplyRepeatsOlderTakes)
{
    LoopHarness h;
    h.recordTake(0, 100, 1, 100);
    h.beginTake();
    h.loop.startSnippet(50);
    h.loop.doRecord(RampBlock(50, 1000));
    // The lap from 50 reaches the loop end after 50 frames. This call closes that snippet and
    // opens the next at position 0, so recording goes on without another startSnippet.
    h.loop.onLoopEnd(100);
    h.loop.doRecord(RampBlock(30, 2000));
    h.loop.onStopRecord(30);
    // The third values follow the recording, not the loop: the base take used frames 0 to 99, the
    // first lap 100 to 149, and the second lap begins at 150.
    EXPECT_EQ(h.snippets(0), (std::vector<Snippet>{{50, 99, 100, 100}, {0, 29, 150, 100}}));
    // A multiply pass stopped at 250 over the 100-frame base makes 300.
    h.beginTake();
    h.loop.startSnippet(0);
    h.loop.doRecord(RampBlock(250, 3000));
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 300) << "grows in whole base lengths while recording";
    h.loop.onStopRecord(250);
    EXPECT_EQ(h.loop.getCurrentLoopLength(0), 300);
    h.settle();
    // Position 249 is the last frame of the multiply pass, 3000 + 249. Position 250 lies beyond it
    // and repeats the older takes at 250 % 100 = 50, where the first overdub lap begins with 1000.
    EXPECT_EQ(h.play(249, 3), (std::vector<float>{3249, 1000, 1001})) << "older takes repeat inside";
}

TEST(Loop, PrefetchLoadsThePagesAroundThePositionAndBehindTheRecording)
{
    LoopHarness h;
    h.recordTake(0, 200000, 1, 200000); // 200000 frames: about 98 pages per channel
    // Recording leaves pages in the caches, so they are emptied first; a page found below must
    // have come from prefetch.
    for (int c = 0; c < 2; ++c)
        h.loop.getCache(c).flush();
    const int p = 100000, range = 16384;
    h.loop.prefetch(p, range);
    for (int c = 0; c < 2; ++c) {
        QZ::VANE::COMP::Cache& cache = h.loop.getCache(c);
        // Cache offsets are in bytes: four per frame, rounded down to an 8192-byte page, which
        // holds 2048 frames. The two negative checks stand 4096 frames, two whole pages, outside
        // the range, so rounding to pages cannot reach them.
        EXPECT_TRUE(cache.isPageCached(((p - range) * 4) & ~8191));
        EXPECT_TRUE(cache.isPageCached((p * 4) & ~8191));
        EXPECT_TRUE(cache.isPageCached(((p + range - 1) * 4) & ~8191));
        EXPECT_FALSE(cache.isPageCached(((p - range - 4096) * 4) & ~8191));
        EXPECT_FALSE(cache.isPageCached(((p + range + 4096) * 4) & ~8191));
    }
    // Near the start the interval wraps to the loop's end.
    h.loop.prefetch(100, range);
    // The interval would begin at 100 - 16384 = -16284, which wraps to 183716 in a loop of 200000
    // frames. Frame 199000 lies inside that part.
    EXPECT_TRUE(h.loop.getCache(0).isPageCached(((200000 - 1000) * 4) & ~8191));
    // While recording: the range just behind the write position.
    h.beginTake();
    h.loop.startSnippet(0);
    h.loop.doRecord(RampBlock(3000, 9));
    h.loop.prefetch(50000, 100);
    // The write position is also in bytes and points just past the last frame, so the newest frame
    // starts four bytes before it.
    const int written = h.loop.getCache(0).getPos();
    EXPECT_TRUE(h.loop.getCache(0).isPageCached((written - 4) & ~8191));
    EXPECT_TRUE(h.loop.getCache(1).isPageCached((written - 100 * 4) & ~8191));
    h.loop.onStopRecord(3000);
}

TEST(Loop, ARecordLoadsBackToTheSameTakesSnippetsLengthsAndAudio)
{
    LoopHarness a;
    a.recordTake(0, 1000, 1, 1000);
    a.beginTake(true);
    a.loop.startSnippet(600);
    a.loop.doRecord(RampBlock(400, 5000));
    a.loop.onStopRecord(200);
    a.recordTake(100, 50, 10000, 150);
    a.settle();
    const auto bytes = saveToBytes(a.loop);

    LoopHarness b;
    b.recordTake(0, 64, 77, 64); // content before the load
    loadFromBytes(b.loop, bytes);
    // Loading adds to the history and does not replace it. From the newest, indices 0 to 2 are the
    // loaded takes, 3 is the cleared marker and 4 is the old take.
    ASSERT_EQ(b.loop.getTakeCount(), 5); // old take, cleared marker, three loaded
    EXPECT_TRUE(b.loop.getTake(3)->cleared);
    // Start, end and loop length must match, but the frame offset is left out: the loaded audio
    // goes behind the 64 frames this loop already had.
    for (int i = 0; i < 3; ++i) {
        const auto sa = a.snippets(i), sb = b.snippets(i);
        ASSERT_EQ(sa.size(), sb.size());
        for (size_t k = 0; k < sa.size(); ++k) {
            EXPECT_EQ(sb[k].start, sa[k].start);
            EXPECT_EQ(sb[k].end, sa[k].end);
            EXPECT_EQ(sb[k].loopLength, sa[k].loopLength);
        }
        EXPECT_EQ(b.loop.getTake(i)->reversed, a.loop.getTake(i)->reversed);
    }
    b.settle();
    EXPECT_EQ(b.play(0, 1000), a.play(0, 1000));
    EXPECT_EQ(b.play(0, 1000, 0, true, 1), a.play(0, 1000, 0, true, 1));
    // Undo past the loaded takes shows the empty loop, then the old content.
    EXPECT_EQ(b.loop.getCurrentLoopLength(3), 0);
    // Depth 4 skips the three loaded takes and the marker, and position 5 of the old ramp from 77
    // is 82.
    EXPECT_EQ(b.play(5, 1, 4)[0], 82.0f);
}

TEST(Loop, SavingAfterAnUndoWritesOnlyTheVisibleTakes)
{
    LoopHarness a;
    a.recordTake(0, 1000, 1, 1000);
    a.recordTake(0, 1000, 5000, 1000);
    // Hides the newer take as one undo would, so the record should hold the base take alone.
    a.loop.m_appliedUndoDepth = 1;
    a.settle();
    LoopHarness b;
    loadFromBytes(b.loop, saveToBytes(a.loop));
    // One loaded take plus the cleared marker, which is added even though this loop was empty
    // before the load.
    ASSERT_EQ(b.loop.getTakeCount(), 2);
    EXPECT_TRUE(b.loop.getTake(1)->cleared);
    b.settle();
    EXPECT_EQ(b.play(0, 3), ramp(1, 3));
}

TEST(Loop, TheRecordMatchesTheGoldenBytes)
{
    // One forward take (two laps of a 6-frame loop) and one reverse take;
    // the golden file was checked field by field against the record layout.
    LoopHarness h;
    h.beginTake();
    h.loop.startSnippet(0);
    h.loop.doRecord(RampBlock(6, 1));
    h.loop.onStopRecord(6);
    h.beginTake(true);
    // Starting at 4 in reverse puts the values 100, 101 and 102 at positions 3, 2 and 1, so the
    // record also covers a snippet whose frames run against its positions.
    h.loop.startSnippet(4);
    h.loop.doRecord(RampBlock(3, 100));
    h.loop.onStopRecord(1);
    h.settle();
    const auto bytes = saveToBytes(h.loop);
    const std::string path = korvane_test::testDataPath("loopmachine/loop-record.bin");
    // With this variable set the golden file is replaced before it is read back, so the comparison
    // then only proves that the writing worked. Set it only for an intended change of the record
    // layout.
    if (std::getenv("KORVANE_WRITE_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::vector<uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, golden);
}

TEST(Loop, ARecordWithAnotherNameOrVersionChangesNothing)
{
    LoopHarness a;
    a.recordTake(0, 100, 1, 100);
    a.settle();
    auto bytes = saveToBytes(a.loop);
    LoopHarness b;
    b.recordTake(0, 64, 77, 64);
    auto renamed = bytes;
    renamed[10] = 'X'; // inside the name
    EXPECT_THROW(loadFromBytes(b.loop, renamed), QZ::VANE::DB::StreamHeader::StreamHeaderException);
    auto newer = bytes;
    newer[2] = 2; // version 2
    EXPECT_THROW(loadFromBytes(b.loop, newer), QZ::VANE::DB::StreamHeader::StreamHeaderException);
    EXPECT_EQ(b.loop.getTakeCount(), 1);
    // 64 frames of four bytes each: the write position has not moved, so the refused records left
    // no audio behind.
    EXPECT_EQ(b.loop.getCache(0).getPos(), 256);
}

TEST(Loop, ADamagedSnippetIsRefusedAndTheLoopKeepsItsTakes)
{
    LoopHarness a;
    a.recordTake(0, 100, 1, 100);
    a.settle();
    const auto bytes = saveToBytes(a.loop);
    // The snippet block's three values: start, end, length (the last three
    // S32 before the first channel block's header).
    const size_t snippetValues = 26 + 20 + 4 + 20 + 6 + 20;
    struct Case {
        const char* what;
        int32_t start, end, length;
    };
    const Case cases[] = {{"negative start", -1, 99, 100},
                          {"end before start", 50, 49, 100},
                          {"length 0", 0, 99, 0},
                          {"more frames than the audio block holds", 0, 500, 600}};
    // Each case starts from the intact bytes and a new loop, so one damage cannot hide another. In
    // the last case the inclusive end 500 asks for 501 frames while only 100 were recorded; its
    // length of 600 is plausible by itself.
    for (const Case& c : cases) {
        auto damaged = bytes;
        // The offsets hold for the first snippet of the first take, which is why the source loop
        // has one take with one snippet. They add up to 96, so the values lie at bytes 96, 100 and
        // 104 and must follow any change in the blocks before them.
        std::memcpy(&damaged[snippetValues], &c.start, 4);
        std::memcpy(&damaged[snippetValues + 4], &c.end, 4);
        std::memcpy(&damaged[snippetValues + 8], &c.length, 4);
        LoopHarness b;
        b.recordTake(0, 64, 77, 64);
        EXPECT_THROW(loadFromBytes(b.loop, damaged), QZ::VANE::DB::ChunkBlockError) << c.what;
        EXPECT_EQ(b.loop.getTakeCount(), 1) << c.what;
        // Both channels must end at the same write position, since a snippet has one frame offset
        // for the two of them. Only equality is asked for here, not the 256 bytes the header test
        // insists on.
        EXPECT_EQ(b.loop.getCache(0).getPos(), b.loop.getCache(1).getPos()) << c.what;
    }
}

}  // namespace Loop_test
