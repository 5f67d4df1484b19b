/*
 * Saves a pair of loops to memory and loads them back, checking the byte layout of a saved file,
 * an older layout in both byte orders, and the refusal of broken files. Bytes pass from a machine
 * through a vector-backed storage into a plain vector, which a test can compare, cut short or
 * alter before another load. A successful load puts its takes on top of the existing ones behind a
 * clear marker, and take index 0 is the newest, so old content moves to higher indexes. Refusals
 * are checked by comparing a snapshot of both loops from before and after the load.
 */
#include "LoopMachineRig.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/database/StreamHeader_DB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace LoopMachineFile_test {

using korvane_test::LoopMachineRig;
using korvane_test::VectorStorage;
using QZ::VANE::COMP::Loop;
using QZ::VANE::COMP::LoopMachine;

namespace {

std::vector<uint8_t> saveMachine(LoopMachine& machine)
{
    VectorStorage storage;
    QZ::GP::Stream stream(&storage);
    machine.save(stream);
    return storage.data;
}

// A loop's record as it is written at that offset of a file (chunk blocks
// hold absolute end positions).
std::vector<uint8_t> saveLoop(Loop& loop, size_t offset)
{
    VectorStorage storage;
    // The padding puts the stream at the same position the record has in the real file. Written at
    // position 0, the absolute end positions would differ from the file's by the offset and the
    // byte comparison would fail.
    storage.data.resize(offset);
    storage.seek(0, QZ::GP::IStorage::eFromEnd);
    QZ::GP::Stream stream(&storage);
    loop.save(stream);
    return std::vector<uint8_t>(storage.data.begin() + long(offset), storage.data.end());
}

// Throws what load throws.
void loadMachine(LoopMachine& machine, const std::vector<uint8_t>& bytes)
{
    VectorStorage storage;
    storage.data = bytes;
    QZ::GP::Stream stream(&storage);
    machine.load(stream);
}

// Two loops with content: loop 2 (current) a first pass of 0.25, loop 1 a
// first pass of 0.5.
void fill(LoopMachineRig& rig)
{
    // A block is 128 frames, so the ten recorded blocks hold exactly the 1280 frames of signal,
    // and the input is silent from then on.
    rig.source = [](long f) { return f < 1280 ? 0.25f : 0.0f; };
    rig.record(10);
    rig.play(2);
    // Six blocks are 768 frames, which lets the 512-sample playback fade finish before the other
    // loop is selected.
    rig.stop(6);
    rig.machine->setLoopAB(true);
    // The source is asked by absolute frame number, so the second signal has to be placed relative
    // to where the rig stands now. Its 2560 frames fill the twenty blocks recorded next.
    const long from = rig.frame;
    rig.source = [from](long f) { return f >= from && f < from + 2560 ? 0.5f : 0.0f; };
    rig.record(20);
    rig.stop(1);
    // Loop 2 is made current again, and the tests that call undo or overdub after this act on it.
    rig.machine->setLoopAB(false);
}

// What a refused file must leave alone, for both loops.
struct Both {
    int takes1, takes2;
    int32_t length1, length2;
    std::vector<float> audio1, audio2;
    bool operator==(const Both&) const = default;
};

// Takes a sample of each loop rather than all of it: take count, newest length and 32 left-channel
// frames from position 100. A change elsewhere in the audio goes unnoticed unless it also alters a
// count or a length.
Both both(LoopMachineRig& rig)
{
    Both b;
    Loop& l1 = rig.machine->getLoop1();
    Loop& l2 = rig.machine->getLoop2();
    b.takes1 = l1.getTakeCount();
    b.takes2 = l2.getTakeCount();
    b.length1 = l1.getCurrentLoopLength(0);
    b.length2 = l2.getCurrentLoopLength(0);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 32);
    l1.doPlayback(100, block, 0, false);
    // Copied out at once, because the same block is used for loop 2 next.
    b.audio1.assign(block.getChannel(0), block.getChannel(0) + 32);
    l2.doPlayback(100, block, 0, false);
    b.audio2.assign(block.getChannel(0), block.getChannel(0) + 32);
    return b;
}

// An older-layout file: the words in the given byte order, loop 1 with the
// given frames (records of up to 1024) and loop 2 empty.
std::vector<uint8_t> olderFile(QZ::GP::Endian::eByteOrder order, uint32_t frames, uint32_t selected,
                               uint32_t recordFrames = 1024, uint32_t channels = 1, float rate = 44100.0f)
{
    VectorStorage storage;
    QZ::GP::Stream stream(&storage);
    // Has to come before the first word, since the order applies to what is written afterwards.
    stream.setByteOrder(order);
    stream.writeU32(1);
    stream.writeU32(0);
    stream.writeU32(selected);
    stream.writeU32(frames);
    stream.writeF32(rate);
    // The last record takes what is left: 1500 frames become records of 1024 and 476. With no
    // frames the loop body is never entered.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(recordFrames, frames - done);
        QZ::AB::AudioBlock b;
        b.allocateBuffers(channels, n);
        for (uint32_t c = 0; c < channels; ++c)
            std::fill_n(b.getChannel(c), n, 0.125f);
        b.save(stream);
        done += n;
    }
    stream.writeU32(0);
    // The same sequence as for loop 1 (frame count, rate, records, a zero word), with no records
    // because the count is 0.
    stream.writeU32(0); // loop 2: no frames
    stream.writeF32(rate);
    stream.writeU32(0);
    return storage.data;
}

} // namespace

TEST(LoopMachineFile, TheFileHoldsTheHeaderThePositionBothLoopRecordsAndTheRate)
{
    LoopMachineRig rig;
    fill(rig);
    // An arbitrary position other than zero, so that it can be recognised in the bytes below.
    rig.machine->setCurrentPlayPosition(321);
    const auto bytes = saveMachine(*rig.machine);
    // These are 21 bytes: two of 1 and 0, a four-byte 2, a four-byte name length of 11, and the 11
    // letters without a terminator.
    const uint8_t header[] = {1, 0, 2, 0, 0, 0, 11, 0, 0, 0, 'L', 'o', 'o', 'p', 'M', 'a', 'c', 'h', 'i', 'n', 'e'};
    ASSERT_GT(bytes.size(), sizeof(header) + 20);
    EXPECT_EQ(std::memcmp(bytes.data(), header, sizeof(header)), 0);
    // Copies the bytes instead of casting a pointer, because the fields start at offset 21 and are
    // not aligned for a 32-bit read.
    auto s32 = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    const size_t block = sizeof(header);
    EXPECT_EQ(uint32_t(s32(block)), 0xCB566362u);
    EXPECT_EQ(s32(block + 4), 2);  // block format
    EXPECT_EQ(s32(block + 8), 1);  // item version
    EXPECT_EQ(s32(block + 12), 2); // items: the position and the rate
    EXPECT_EQ(s32(block + 16), int32_t(bytes.size())) << "the block ends with the file";
    EXPECT_EQ(s32(block + 20), 321);
    // Five words of block header and the position take 24 bytes, so loop 1's record starts at 21 +
    // 24 = 45.
    const size_t records = block + 24;
    const auto loop1 = saveLoop(rig.machine->getLoop1(), records);
    // Loop 2's record starts where loop 1's ends, so its padding must include the size of the
    // first.
    const auto loop2 = saveLoop(rig.machine->getLoop2(), records + loop1.size());
    EXPECT_TRUE(std::equal(loop1.begin(), loop1.end(), bytes.begin() + long(records)));
    EXPECT_TRUE(std::equal(loop2.begin(), loop2.end(), bytes.begin() + long(records + loop1.size())));
    float rate;
    std::memcpy(&rate, &bytes[records + loop1.size() + loop2.size()], 4);
    EXPECT_EQ(rate, 44100.0f);
    EXPECT_EQ(records + loop1.size() + loop2.size() + 4, bytes.size());
}

TEST(LoopMachineFile, ALoadBringsBothLoopsBackAtTheStoredRateFromPositionZero)
{
    LoopMachineRig source(48000.0f, 48000.0f);
    fill(source);
    source.machine->onUndo(); // nothing to hide but the first pass: undone takes are not saved
    source.play(1);
    // Position 700 in the file and 99 in the target are both nonzero, so a result of 0 can come
    // from neither.
    source.machine->setCurrentPlayPosition(700);
    const auto bytes = saveMachine(*source.machine);

    LoopMachineRig target;
    // Four blocks leave 512 frames in the target's loop 2, the length looked for behind the marker
    // after the load.
    target.source = [](long) { return 0.75f; };
    target.record(4);
    target.stop(1);
    target.machine->setCurrentPlayPosition(99);
    loadMachine(*target.machine, bytes);
    EXPECT_EQ(target.machine->getInternalSampleRate(), 48000.0f) << "the loops play at their own rate";
    EXPECT_EQ(target.machine->getCurrentPlayPosition(), 0);
    EXPECT_FALSE(target.machine->isLoading());
    EXPECT_EQ(target.machine->getLoop1().getCurrentLoopLength(0), 2560);
    EXPECT_EQ(target.machine->getLoop2().getCurrentLoopLength(0), 0) << "the undone pass was not saved";
    // Behind the loaded content: a clear marker, then what was there.
    EXPECT_EQ(target.machine->getLoop2().getCurrentLoopLength(1), 512);
    // The factor was applied when the source rig recorded its 0.5 at centre pan, and the stored
    // samples carry it.
    EXPECT_NEAR(target.content(100, 1, 0, false, &target.machine->getLoop1())[0], 0.5f * LoopMachineRig::kCentre, 1e-6);
}

TEST(LoopMachineFile, TheOlderLayoutLoadsInEitherByteOrder)
{
    for (auto order : {QZ::GP::Endian::eLittleEndian, QZ::GP::Endian::eBigEndian}) {
        LoopMachineRig rig;
        fill(rig);
        // 1500 frames need two records, so the load also has to join them. The selected value 0
        // makes loop 1 current, although the setup left loop 2 selected.
        loadMachine(*rig.machine, olderFile(order, 1500, 0));
        EXPECT_EQ(&rig.machine->currentLoop(), &rig.machine->getLoop1()) << "selected loop 0 is loop 1";
        Loop& l1 = rig.machine->getLoop1();
        EXPECT_EQ(l1.getCurrentLoopLength(0), 1500);
        // There is no centre pan factor here, unlike for content recorded through the rig: a
        // stored 0.125 comes back as exactly 0.125.
        EXPECT_EQ(rig.content(100, 1)[0], 0.125f) << "recorded as it was stored";
        EXPECT_TRUE(l1.getTake(1)->cleared) << "the old content waits behind a clear marker";
        Loop& l2 = rig.machine->getLoop2();
        EXPECT_TRUE(l2.getTake(0)->cleared) << "an empty loop in the file still clears";
        // Depth 1 looks past the newest take, here the marker, to the 1280 frames of the first
        // recording.
        EXPECT_EQ(l2.getCurrentLoopLength(1), 1280) << "and undo brings the old content back";
        EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 0);
    }
}

TEST(LoopMachineFile, RefusedFilesLeaveBothLoopsAsTheyWere)
{
    LoopMachineRig rig;
    fill(rig);
    LoopMachineRig other;
    fill(other);
    other.machine->setSampleRates(44100.0f, 44100.0f, 128);
    auto badRate = saveMachine(*other.machine);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rate is the last four bytes of the file, so both loop records in front of it are still
    // intact and only the rate can cause the refusal.
    std::memcpy(&badRate[badRate.size() - 4], &nan, 4);
    auto tooFast = saveMachine(*other.machine);
    const float fast = 384000.0f;
    std::memcpy(&tooFast[tooFast.size() - 4], &fast, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"an internal rate that is not a number", badRate},
        {"an internal rate above 192 kHz", tooFast},
        {"older records longer than 1024 frames", olderFile(QZ::GP::Endian::eLittleEndian, 3000, 0, 2048)},
        {"older records of three channels", olderFile(QZ::GP::Endian::eLittleEndian, 1000, 0, 1024, 3)},
        {"neither layout", std::vector<uint8_t>(64, 7)},
    };
    // Taken once for all cases, which share one rig, so a change made by one refused file also
    // shows in the cases after it.
    const Both before = both(rig);
    for (const Case& c : cases) {
        EXPECT_ANY_THROW(loadMachine(*rig.machine, c.bytes)) << c.what;
        EXPECT_EQ(both(rig), before) << c.what;
        EXPECT_FALSE(rig.machine->isLoading()) << c.what;
    }
}

TEST(LoopMachineFile, DamagedFilesInEitherLayoutThrowAndChangeNothing)
{
    LoopMachineRig source;
    fill(source);
    const std::vector<uint8_t> files[] = {saveMachine(*source.machine),
                                          olderFile(QZ::GP::Endian::eBigEndian, 1100, 1, 1024, 2)};
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (const auto& file : files) {
        LoopMachineRig rig;
        fill(rig);
        Both before = both(rig);
        // Starts with an empty file and shortens at steps of 13 bytes, which puts cuts inside
        // fields as well as between them.
        for (size_t size = 0; size < file.size(); size += 13) {
            const std::vector<uint8_t> cut(file.begin(), file.begin() + long(size));
            ASSERT_ANY_THROW(loadMachine(*rig.machine, cut)) << size;
            ASSERT_EQ(both(rig), before) << "cut at " << size;
            ASSERT_FALSE(rig.machine->isLoading());
        }
        for (int round = 0; round < 80; ++round) {
            auto damaged = file;
            // Two single-bit flips may hit harmless sample data, or even the same bit twice and
            // cancel out, so a load that succeeds is accepted here.
            for (int f = 0; f < 2; ++f)
                damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
            // Renewed in each round, since an earlier damaged file may have loaded and changed the
            // loops.
            before = both(rig);
            // Only these two exception types count as a proper refusal; a different one leaves the
            // test body and fails it.
            try {
                loadMachine(*rig.machine, damaged);
            } catch (const QZ::VANE::DB::ChunkBlockError&) {
                ASSERT_EQ(both(rig), before) << "round " << round;
            } catch (const QZ::VANE::DB::StreamHeader::StreamHeaderException&) {
                ASSERT_EQ(both(rig), before) << "round " << round;
            }
            ASSERT_FALSE(rig.machine->isLoading());
            // A file that loaded may have brought a damaged but accepted rate, so each round
            // starts again from 44100.
            rig.machine->setSampleRates(44100.0f, 44100.0f, 128);
        }
    }
}

// A load that comes while the current loop is being overdubbed ends that
// recording (its take kept behind the loaded loop's marker); the blocks
// that go on recording make a take of their own instead of adding laps to
// a loaded one.
TEST(LoopMachineFile, ALoadDuringARecordingEndsItAndLeavesTheLoadedTakesWhole)
{
    LoopMachineRig rig;
    fill(rig);
    const std::vector<uint8_t> file = saveMachine(*rig.machine);
    rig.play(2);
    // Thirty blocks are 3840 frames, three times the loop's 1280.
    rig.overdub(30); // past the loop end: a lap closed, the next one open
    ASSERT_TRUE(rig.loop().m_recording.load());
    const int takesBefore = rig.loop().getTakeCount();
    loadMachine(*rig.machine, file);
    EXPECT_FALSE(rig.loop().m_recording.load()) << "the load ended the recording";
    ASSERT_EQ(rig.loop().getTakeCount(), takesBefore + 2) << "a marker and the loaded take";
    const std::vector<Loop::Snippet> loaded = rig.snippets(0);
    rig.overdub(30);
    rig.play(10);
    EXPECT_EQ(rig.loop().getTakeCount(), takesBefore + 3) << "the overdub went on as a take of its own";
    // The new overdub is now the newest take, so the loaded one has moved from index 0 to index 1.
    EXPECT_EQ(rig.snippets(1), loaded) << "the loaded take kept its laps";
}

}  // namespace LoopMachineFile_test
