/*
 * Builds RIFF images in memory, parses them into a ChunkList and checks the kinds, sizes and data
 * of the chunks found; other tests fill a list by hand, save it to a sink and compare the bytes.
 * The helpers fmtChunk and riff make the input, and Parsed runs the parse in its constructor, so a
 * test starts from a finished list. Two chunk classes are also driven without a list, through
 * read, write, load, save and createCopy.
 */
#include "MediaTestSupport.h"

#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/ChunkList_MEDIA.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace ChunkList_test {

using namespace media_test;
using namespace QZ::MEDIA;

namespace {

// Member order matters: stream points at storage, so storage has to be constructed before it and
// destroyed after it. Tests read chunk data after the parse, so both live as long as the list.
struct Parsed {
    explicit Parsed(const Bytes& bytes) : storage(bytes), stream(&storage)
    {
        ok = list.parseStream(&stream, ChunkList::eRIFF);
    }
    TestStorage storage;
    QZ::GP::Stream stream;
    ChunkList list;
    bool ok = false;
};

// The fixed fields fill 16 bytes, so size must be at least 16: below that, size - 16 wraps round
// as unsigned. With 18 the chunk takes 26 bytes, 8 of ID and size plus 18.
Bytes fmtChunk(uint32_t size)
{
    ByteWriter w;
    w.raw("fmt ").le32(size).le16(1).le16(2).le32(44100).le32(176400).le16(4).le16(16);
    w.zeros(size - 16);
    return w.bytes;
}

// Writes size as given, without checking it against chunks, so that a test can state a false one.
// The true value is 4 for "WAVE" plus the chunk bytes.
Bytes riff(const Bytes& chunks, uint32_t size)
{
    return ByteWriter().raw("RIFF").le32(size).raw("WAVE").raw(chunks).bytes;
}

// Puts the first character in the top byte, "LIST" giving 0x4C495354. The casts to uint8_t keep a
// character from 0x80 up from being sign-extended over the bytes above it. s needs four
// characters.
uint32_t id(const char* s)
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint8_t(s[3]);
}

std::vector<uint32_t> ids(const ChunkList& list)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < list.getNumChunks(); ++i)
        out.push_back(list.getChunk(i)->getChunkID());
    return out;
}

} // namespace

TEST(ChunkList, FmtAndEmptyDataParseIntoTheirKinds)
{
    // 36 is 4 for "WAVE", 24 for the format chunk and 8 for a data chunk that is a bare header.
    Parsed p(riff(ByteWriter().raw(fmtChunk(16)).raw("data").le32(0).bytes, 36));
    EXPECT_TRUE(p.ok);
    ASSERT_EQ(p.list.getNumChunks(), 2);
    EXPECT_NE(dynamic_cast<WaveFormatChunk*>(p.list.getChunk(0)), nullptr);
    EXPECT_NE(dynamic_cast<StreamedChunk*>(p.list.getChunk(1)), nullptr);
    EXPECT_EQ(p.list.getFileGroupID(), ChunkList::kRIFF);
    EXPECT_EQ(p.list.getFileTypeID(), ChunkList::kWAVE);
}

TEST(ChunkList, PadBytesLongFormatsHighIdsAndDuplicates)
{
    ByteWriter body;
    body.raw(fmtChunk(18));
    body.raw({0xC4, 0x80, 'x', 0xFF}).le32(3).raw({1, 2, 3}).raw({0}); // odd size, then its pad byte
    body.raw(fmtChunk(40));
    body.raw("data").le32(4).raw({9, 8, 7, 6});
    Parsed p(riff(body.bytes, uint32_t(4 + body.bytes.size())));
    ASSERT_EQ(p.list.getNumChunks(), 4);
    // High bytes must come through unsigned, and the size stays 3: the pad byte is skipped but not
    // counted.
    EXPECT_EQ(p.list.getChunk(1)->getChunkID(), 0xC48078FFu);
    EXPECT_EQ(p.list.getChunk(1)->getChunkSize(), 3u);
    uint8_t b[3] = {};
    EXPECT_EQ(p.list.getChunk(1)->read(b, 0, 3), 3u);
    EXPECT_EQ(b[2], 3);
    // The first of two "fmt " chunks is found; each loaded its first 16 bytes.
    EXPECT_EQ(p.list.findChunkByID(ChunkList::kFmt), p.list.getChunk(0));
    EXPECT_EQ(static_cast<WaveFormatChunk*>(p.list.getChunk(2))->getWaveFormatBlock().nSamplesPerSec, 44100u);
    uint8_t data[4] = {};
    EXPECT_EQ(p.list.findChunkByID(ChunkList::kData)->read(data, 0, 4), 4u);
    EXPECT_EQ(data[3], 6);

    // Written back: the high ID unchanged, the pad byte counted in the size.
    SinkStorage sink;
    QZ::GP::Stream out(&sink);
    p.list.save(&out);
    const Bytes saved = sink.written(size_t(sink.getPos()));
    // fmt 24 + odd chunk 11 + pad 1 + fmt 24 + data 12 + "WAVE" 4.
    EXPECT_EQ(saved[4], 76);
    // 84 is the 76 above plus 8 for "RIFF" and its size field. Both format chunks shrank to 16
    // data bytes, so the odd chunk starts at 12 + 24 = 36 and its pad byte is at 36 + 8 + 3 = 47.
    EXPECT_EQ(saved.size(), 84u);
    EXPECT_EQ(saved[36], 0xC4);
    EXPECT_EQ(saved[47], 0); // the pad byte
}

TEST(ChunkList, StatedSizesThatHoldNoChunksOrEndAtTheStoragesEnd)
{
    const Bytes chunks = ByteWriter().raw(fmtChunk(16)).raw("data").le32(0).bytes;
    // Size 0 leaves no room even for "WAVE", so the 32 bytes of chunks behind it are not listed.
    Parsed empty(riff(chunks, 0));
    EXPECT_EQ(empty.list.getNumChunks(), 0);
    // A stated size larger than the file ends at the storage's end: also
    // the sizes of files past 2 GiB, and the 0xFFFFFFFF of a writer that
    // could not tell the size.
    for (uint32_t size : {1000u, 0x7FFFFFF8u, 0xFFFFFFFFu}) {
        Parsed longer(riff(chunks, size));
        EXPECT_EQ(longer.list.getNumChunks(), 2) << size;
    }
}

TEST(ChunkList, ASizeBeyond32BitsIsSavedAsRf64AndBackAsRiff)
{
    ChunkList list;
    list.setFileGroupID(ChunkList::kRIFF);
    list.setFileTypeID(ChunkList::kWAVE);
    auto* format = new WaveFormatChunk;
    format->getWaveFormatBlock() = WaveFormatBlock{1, 2, 48000, 0, 6, 24};
    auto* data = new StreamedChunk(ChunkList::kData);
    list.insertChunk(0, new DataSize64Chunk);
    list.insertChunk(1, format);
    list.insertChunk(2, data);

    // Past the 32-bit limit of 4294967295. At 6 bytes a frame (two channels of 24 bits) it makes
    // 1000000000 frames.
    constexpr uint64_t kLarge = 6ull * 1'000'000'000;
    data->setChunkSize(kLarge);
    SinkStorage sink;
    QZ::GP::Stream out(&sink);
    list.save(&out);
    ByteWriter rf64;
    rf64.raw("RF64").le32(0xFFFFFFFF).raw("WAVE").raw("ds64").le32(28);
    // The whole size is "WAVE" 4, ds64 36, format 24, the data header 8 and the data; then come
    // the data size and the frame count, low half first.
    for (uint64_t v : {kLarge + 4 + 36 + 24 + 8, kLarge, kLarge / 6})
        rf64.le32(uint32_t(v)).le32(uint32_t(v >> 32));
    rf64.le32(0);
    EXPECT_EQ(sink.written(48), rf64.bytes);
    // The data chunk's own size field says "see ds64".
    const Bytes header = sink.written(80);
    EXPECT_EQ(Bytes(header.begin() + 72, header.end()), ByteWriter().raw("data").le32(0xFFFFFFFF).bytes);
    EXPECT_EQ(list.getFileGroupID(), ChunkList::kRF64);

    // Within 32 bits again: RIFF, and the sizes' room is "JUNK" of zeros.
    data->setChunkSize(600);
    // Rewinding makes the second save overwrite the first. The "JUNK" chunk keeps the 36 bytes of
    // ds64, so the data size is still at 72 + 4 = 76.
    sink.seek(0, QZ::GP::IStorage::eFromBegin);
    list.save(&out);
    EXPECT_EQ(sink.written(48), ByteWriter().raw("RIFF").le32(4 + 36 + 24 + 8 + 600).raw("WAVE").raw("JUNK").le32(28)
                                    .zeros(28).bytes);
    EXPECT_EQ(QZ::GP::Endian::getLittle32(sink.written(80).data() + 76), 600u);
    EXPECT_EQ(list.getFileGroupID(), ChunkList::kRIFF);
}

TEST(ChunkList, AMemoryChunkMayLackUpTo32Bytes)
{
    // 32 is the largest gap accepted and 33 the first refused. With 32 the chunk keeps its stated
    // 72 bytes though 40 are there.
    for (uint32_t missing : {32u, 33u}) {
        ByteWriter body;
        body.raw("junk").le32(40 + missing).zeros(40);
        Parsed p(riff(body.bytes, 4 + 48));
        // A refused chunk keeps size 0 and the parse goes on behind its size
        // field: the 40 zero bytes read as five empty chunks.
        ASSERT_EQ(p.list.getNumChunks(), missing <= 32 ? 1 : 6);
        EXPECT_EQ(p.list.getChunk(0)->getChunkSize(), missing <= 32 ? 72u : 0u) << missing;
    }
}

TEST(ChunkList, MoveInsertAndEraseChunks)
{
    ChunkList list;
    // Index 99 lies past the end and appends, so the chunks stand in the order of the names.
    for (const char* name : {"AAAA", "BBBB", "CCCC"})
        list.insertChunk(99, new UnknownChunk(id(name)));
    // The second index is where the chunk ends up; one past the end, such as 10 below, means the
    // last place.
    list.moveChunk(0, 2);
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{id("BBBB"), id("CCCC"), id("AAAA")}));
    list.moveChunk(2, 0);
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{id("AAAA"), id("BBBB"), id("CCCC")}));
    list.moveChunk(0, 10);
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{id("BBBB"), id("CCCC"), id("AAAA")}));
    list.insertChunk(1, new UnknownChunk(id("DDDD")));
    EXPECT_EQ(ids(list)[1], id("DDDD"));
    // Four chunks without data count 8 header bytes apiece.
    EXPECT_EQ(list.getAllChunksSize(), 32u);
    while (list.getNumChunks() > 0)
        list.eraseChunk(0);
    list.setFileGroupID(ChunkList::kRIFF);
    list.setFileTypeID(ChunkList::kWAVE);
    SinkStorage sink;
    QZ::GP::Stream out(&sink);
    list.save(&out);
    EXPECT_EQ(sink.written(12), riff({}, 4));
}

TEST(ChunkList, MemoryChunksCopyAndGrowOnWrite)
{
    UnknownChunk chunk(id("LIST"));
    const uint8_t a[3] = {1, 2, 3};
    // Three bytes at offset 2 of an empty chunk make it 5 long, and the skipped bytes 0 and 1
    // become zero. The read of 10 below stops at 5, so b is not overrun.
    chunk.write(a, 2, 3);
    EXPECT_EQ(chunk.getChunkSize(), 5u);
    std::unique_ptr<ChunkBase> copy(chunk.createCopy());
    uint8_t b[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(copy->read(b, 0, 10), 5u);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[4], 3);
}

TEST(ChunkList, ATemporaryFileChunkLoadsSavesAndCopiesItsData)
{
    QZ::GP::FileTypeManager::init();
    const auto folder = korvane_test::freshFolder("media-chunks");
    QZ::GP::FileName name(QZ::GP::FileName::POSIX2HFSPath((folder / "chunk.tmp").string()));
    name.setType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    CachedStreamedChunk chunk(id("bext"));
    ASSERT_TRUE(chunk.setTmpFileName(name));

    // Loaded from a stream standing at the size field.
    TestStorage source(ByteWriter().le32(5).raw({10, 20, 30, 40, 50}).bytes);
    QZ::GP::Stream in(&source);
    chunk.load(&in);
    EXPECT_EQ(chunk.getChunkSize(), 5u);
    uint8_t b[5] = {};
    // From offset 1 of five bytes four are left, so the 10 asked for are cut to 4.
    EXPECT_EQ(chunk.read(b, 1, 10), 4u);
    EXPECT_EQ(b[3], 50);
    const uint8_t more[2] = {60, 70};
    EXPECT_EQ(chunk.write(more, 5, 2), 2u);

    std::unique_ptr<ChunkBase> copy(chunk.createCopy());
    EXPECT_EQ(copy->getChunkSize(), 7u);
    SinkStorage sink;
    QZ::GP::Stream out(&sink);
    copy->save(&out);
    // save writes size and data but no ID, 4 + 7 = 11 bytes, the same layout that load reads.
    EXPECT_EQ(sink.written(11), ByteWriter().le32(7).raw({10, 20, 30, 40, 50, 60, 70}).bytes);
}

}  // namespace ChunkList_test
