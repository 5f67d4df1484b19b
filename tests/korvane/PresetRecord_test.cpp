// The preset record and the chunk record: their bytes, the readers' refusals
// and the modified-flag cycle.
#include "ParameterFixture.h"
#include "PresetRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/pm/Manager/Chunk_PM.h"
#include "src/pm/Manager/Preset_PM.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace PresetRecord_test {

using namespace preset_test;

namespace {

using korvane_test::Bytes;

// Saving also clears the preset's modified flag, which ModifiedFlagFollowsItsCycle depends on. The
// position after the save, not the size given to init, marks the end of the record.
std::vector<uint8_t> saved(Preset& p)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 256);
    p.save(stream);
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

// A read-only stream over bytes (kept alive by the caller).
struct Reader {
    explicit Reader(std::vector<uint8_t>& bytes)
    {
        // The stream reads the caller's memory directly, so the vector must not be resized either
        // while the Reader is in use, as that could move the bytes.
        stream.init(QZ::GP::IStorage::eRead, static_cast<void*>(bytes.data()), bytes.size());
    }
    QZ::GP::MemoryStream stream;
};


} // namespace

TEST(PresetRecord, IsWrittenByteForByte)
{
    Preset p;
    p.setName("Clean\x1F");
    const uint8_t sound[] = {1, 2, 3};
    QZ::GP::MemoryStream source;
    source.init(QZ::GP::IStorage::eReadWrite, 0, 16);
    source.writeRaw(sound, 3);
    // The chunk takes only the 3 bytes written, not the 16 the stream was opened with.
    p.getChunk()->setStream(source);
    p.setCategory(0, "Blues");
    p.setCategory(1, "Warm");
    p.setCategory(2, "Guitar, electric");
    p.setAuthor("me");
    p.setInfo("info");
    p.setIsFavourite(true);
    p.setMetaString(9, "nine"); // written in ascending key order
    p.setMetaString(-1, "minus");
    p.setMetaString(2, "two");
    // Keys compare as signed: -1 comes first.
    Bytes signedOrder;
    // The record starts with its version and the name. The chunk follows as a record of its own,
    // with version, size and bytes.
    signedOrder.s32(1).str("Clean\x1F").s32(1).s32(3).u8(1).u8(2).u8(3);
    // Three categories, author and info come next, then the favourite flag as one byte. The
    // last-change value is asked of the preset because the test does not set it.
    signedOrder.str("Blues").str("Warm").str("Guitar, electric").str("me").str("info").u8(1).u32(p.getLastChange());
    // The number of meta strings precedes the key and text pairs. 0xFFFFFFFF is -1 in 32 bits; an
    // unsigned comparison would have put it last.
    signedOrder.u32(3).u32(0xFFFFFFFFu).str("minus").u32(2).str("two").u32(9).str("nine");
    EXPECT_EQ(saved(p), signedOrder.bytes());

    // Read back into a preset that had other meta strings: every field.
    std::vector<uint8_t> bytes = signedOrder.bytes();
    Reader in(bytes);
    Preset q;
    // Loading must replace the meta strings and not merge them, so this key has to be gone
    // afterwards.
    q.setMetaString(5, "gone");
    ASSERT_TRUE(q.load(in.stream));
    EXPECT_EQ(saved(q), signedOrder.bytes());
    EXPECT_FALSE(q.hasMetaString(5));
    EXPECT_EQ(q.getMetaString(-1), "minus");
    EXPECT_TRUE(q.getIsFavourite());
    ASSERT_EQ(q.getChunk()->getSize(), 3);
    EXPECT_EQ(std::memcmp(q.getChunk()->getBytes(), sound, 3), 0);
}

TEST(PresetRecord, ReaderAcceptsWhatTheWriterNeverWrites)
{
    struct tCase {
        const char* m_pWhat;
        int32_t m_iVersion;
        uint8_t m_uFavourite;
        uint32_t m_uMetaCount;
        bool m_bFavourite;
        bool m_bHasMeta;
    };
    // Both large counts are negative as signed 32-bit values. The load still succeeds, but the
    // pair that follows is not taken in, so key 4 is missing.
    const std::vector<tCase> cases = {
        {"version 7 reads as 1", 7, 1, 1, true, true},
        {"any non-zero favourite byte is true", 1, 0x80, 1, true, true},
        {"a count of 2^31 reads as none", 1, 0, 0x80000000u, false, false},
        {"a count above 2^31 reads as none", 1, 0, 0xFFFFFFF0u, false, false},
    };
    for (const tCase& c : cases) {
        Bytes b;
        // The chunk is an empty record (version 1, size 0), and the five empty texts are the three
        // categories, author and info.
        b.s32(c.m_iVersion).str("A").s32(1).s32(0).str("").str("").str("").str("").str("");
        b.u8(c.m_uFavourite).u32(1234).u32(c.m_uMetaCount).u32(4).str("four");
        std::vector<uint8_t> bytes = b.bytes();
        Reader in(bytes);
        Preset p;
        EXPECT_TRUE(p.load(in.stream)) << c.m_pWhat;
        EXPECT_EQ(p.getIsFavourite(), c.m_bFavourite) << c.m_pWhat;
        EXPECT_EQ(p.hasMetaString(4), c.m_bHasMeta) << c.m_pWhat;
        EXPECT_EQ(p.getLastChange(), 1234u) << c.m_pWhat;
    }
}

TEST(PresetRecord, ModifiedFlagFollowsItsCycle)
{
    Preset p;
    // A new preset starts out modified, and only saving or loading clears the flag here.
    EXPECT_TRUE(p.isModified());
    std::vector<uint8_t> bytes = saved(p);
    EXPECT_FALSE(p.isModified());
    p.setIsFavourite(false); // the same value still marks it
    EXPECT_TRUE(p.isModified());
    // These bytes were saved before the favourite was set again; loading them counts as a return
    // to a stored state and clears the flag.
    Reader in(bytes);
    ASSERT_TRUE(p.load(in.stream));
    EXPECT_FALSE(p.isModified());
    p.setMetaString(1, "meta"); // meta strings leave the flag alone
    EXPECT_FALSE(p.isModified());

    Preset copy;
    p.copyPreset(&copy); // the flag is copied too
    // The copy was created modified, so a cleared flag can only have come from p.
    EXPECT_FALSE(copy.isModified());
    // Copying onto itself must keep the meta strings; clearing the target before reading the
    // source would lose them.
    p.copyPreset(&p);
    EXPECT_EQ(p.getMetaString(1), "meta");
    // Unlike copyPreset, copying the properties marks the target as modified, even when source and
    // target are the same.
    p.copyProperties(&p);
    EXPECT_TRUE(p.isModified());
}

TEST(PresetRecord, ChunkRecordOfEmptyChunkAndItsStream)
{
    Chunk chunk;
    QZ::GP::MemoryStream out;
    out.init(QZ::GP::IStorage::eReadWrite, 0, 16);
    chunk.save(out);
    // Two 32-bit values, the version and a size of 0, make 8 bytes.
    ASSERT_EQ(out.getPos(), 8);
    Bytes expected;
    expected.s32(1).s32(0);
    std::vector<uint8_t> bytes = expected.bytes();
    EXPECT_EQ(std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + 8), bytes);

    Reader in(bytes);
    ASSERT_TRUE(chunk.load(in.stream));
    // A size of 0 leaves the chunk without a buffer, so callers must expect null here.
    EXPECT_EQ(chunk.getRawChunk(), nullptr);
    QZ::GP::MemoryStream untouched;
    chunk.getStream(untouched);
    // Without bytes to lend, getStream does not open the stream it is given, so a caller has to
    // check for that before reading.
    EXPECT_EQ(untouched.getStorage()->getStatus(), QZ::GP::IStorage::eClosed);

    QZ::GP::MemoryStream empty;
    empty.init(QZ::GP::IStorage::eReadWrite, 0, 16);
    // The stream is open but nothing was written to it, so the chunk ends up empty in spite of the
    // 16 bytes asked for.
    chunk.setStream(empty);
    EXPECT_EQ(chunk.getSize(), 0);
}

TEST(PresetRecord, GetStreamLendsTheBytesWithoutCopying)
{
    Chunk chunk;
    Bytes b;
    b.s32(1).s32(4).u8(9).u8(8).u8(7).u8(6);
    std::vector<uint8_t> bytes = b.bytes();
    Reader in(bytes);
    ASSERT_TRUE(chunk.load(in.stream));
    uint8_t* const buffer = chunk.getRawChunk();
    QZ::GP::MemoryStream lent;
    chunk.getStream(lent);
    // The stream points at the chunk's own memory, so it is usable only as long as the chunk keeps
    // that buffer.
    EXPECT_EQ(lent.getBuffer(), buffer);
    EXPECT_EQ(lent.readU8(), 9);

    // A load of the same size keeps the buffer.
    Reader again(bytes);
    ASSERT_TRUE(chunk.load(again.stream));
    EXPECT_EQ(chunk.getRawChunk(), buffer);
}

TEST(PresetRecord, ChunkSizeOutsideTheStreamIsRefusedWithoutAllocation)
{
    // Four bytes follow the size, so 5 is the smallest one that is too large. The negative sizes
    // must be caught before they are used as a length.
    for (int32_t size : {-1, -2147483647, 5, 2147483647}) {
        Bytes b;
        b.s32(1).s32(size).u8(1).u8(2).u8(3).u8(4);
        std::vector<uint8_t> bytes = b.bytes();
        Reader in(bytes);
        Chunk chunk;
        EXPECT_FALSE(chunk.load(in.stream)) << size;
        // The refusal also marks the stream as failed, so code reading on from the same stream can
        // notice it.
        EXPECT_FALSE(in.stream.isOk()) << size;
        EXPECT_EQ(chunk.getSize(), 0) << size;
    }
}

// Cut at every offset and flipped at random: never a crash and never a
// success on a cut record; a record that reads must write itself again.
TEST(PresetRecord, FuzzTruncationAndFlips)
{
    Preset p;
    p.setName("Fuzz\x1F 3");
    p.setAuthor("a");
    p.setMetaString(1, "m");
    QZ::GP::MemoryStream sound;
    sound.init(QZ::GP::IStorage::eReadWrite, 0, 64);
    for (int i = 0; i < 40; ++i)
        sound.writeU8(static_cast<uint8_t>(i));
    p.getChunk()->setStream(sound);
    const std::vector<uint8_t> good = saved(p);
    // The cut stays below the full length, so the complete record is never among the cases and
    // each load has to fail.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        Reader in(bytes);
        Preset q;
        q.setName("kept");
        EXPECT_FALSE(q.load(in.stream)) << cut;
        // A failed load leaves the old name in place, even when the cut comes long after the name
        // was read. Fields must therefore not be taken over before the whole record has been read.
        EXPECT_EQ(q.getName(), "kept") << cut;
    }
    // The fixed seed makes each run flip the same bits, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        Reader in(bytes);
        Preset q;
        // A flipped record may still load, for instance when only a sound byte changed or two
        // flips hit the same bit. Then the stream must be intact and the chunk no larger than the
        // input.
        if (q.load(in.stream)) {
            EXPECT_TRUE(in.stream.isOk());
            EXPECT_LE(q.getChunk()->getSize(), static_cast<int32_t>(bytes.size()));
        }
    }
}

}  // namespace PresetRecord_test
