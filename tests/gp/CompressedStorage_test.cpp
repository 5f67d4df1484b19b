/*
 * Checks a block container that sits on top of a memory storage, both the bytes it writes and how
 * it reads them back. Writing tests compare the result with bytes laid out by hand or read it
 * through a fresh storage; reading tests start from handmade files, including old, byte-swapped
 * and damaged ones. A file is a 60-byte main header followed by blocks, each with its own header
 * and data. A block reaches its final form when the storage is closed or the compression method
 * changes, so tests look at the memory after that.
 */
#include "gp/src/Common/CompressedStorage_GP.h"
#include "gp/src/Common/MemoryStorage_GP.h"

#include "StorageTestData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace CompressedStorage_test {

using QZ::GP::CompressedStorage;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
namespace Endian = QZ::GP::Endian;

using storage_test::Bytes;
using storage_test::le32;
using storage_test::makeData;
using storage_test::written;

namespace {

// Builds container bytes by hand in either byte order.
struct Builder {
    // The byte order applies to u32 values; raw and text bytes go in unchanged.
    explicit Builder(bool bigEndian = false)
        : big(bigEndian)
    {
    }
    Builder& u32(uint32_t v)
    {
        // For 0x11223344 the big-endian shifts of 24, 16, 8 and 0 give 11 22 33 44, and the
        // little-endian ones give 44 33 22 11.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(big ? v >> (24 - 8 * i) : v >> (8 * i)));
        return *this;
    }
    Builder& raw(const void* p, size_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    // Fills short strings with zero bytes up to the width and cuts longer ones, so the field size
    // is fixed either way.
    Builder& text(const std::string& s, size_t width)
    {
        std::string padded = s;
        padded.resize(width, '\0');
        return raw(padded.data(), width);
    }
    // Adds 4 + 4 + 16 + 32 + 4 = 60 bytes, so the first block of a file starts at offset 60.
    Builder& mainHeader(uint32_t headerVersion = 2, const std::string& app = "Korvane", uint32_t docVersion = 3,
                        const std::string& docMagic = "#QZ#CS#Document#")
    {
        return u32(0x2d717a2d).u32(headerVersion).text(docMagic, 16).text(app, 32).u32(docVersion);
    }
    // Writes a version 2 block header of six 32-bit values, 24 bytes, then the data. The
    // compressed and uncompressed sizes are equal because the data is stored as it is.
    Builder& noneBlock(const std::string& data, uint32_t chunkType = 0x676e7263)
    {
        u32(0x64617461).u32(2).u32(chunkType).u32(0x6e6f6e65);
        u32(static_cast<uint32_t>(data.size())).u32(static_cast<uint32_t>(data.size()));
        return raw(data.data(), data.size());
    }
    Bytes bytes;
    bool big;
};

// Reads a whole container through a fresh storage.
struct Reader {
    // The init results are not checked here, so that damaged files can be loaded too and the tests
    // can look at the status afterwards.
    explicit Reader(Bytes data, const char* app = "Korvane", unsigned version = 3)
        : bytes(std::move(data))
    {
        memory.init(IStorage::eRead, bytes.data(), bytes.size());
        storage.init(&memory, app, version, false);
    }
    // The member order matters: the storage is destroyed first, then the memory under it, and the
    // bytes last.
    Bytes bytes;
    MemoryStorage memory;
    CompressedStorage storage;
};

} // namespace

TEST(CompressedStorage, TenBytesMakeMainHeaderZlibBlockAndStream)
{
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 1024, 1024);
    CompressedStorage storage;
    ASSERT_TRUE(storage.init(&memory, "Korvane Test", 7, false));
    EXPECT_EQ(storage.getCapabilities() & IStorage::eCompressedContainer, 1u);
    EXPECT_EQ(storage.write("0123456789", 10), 10u);
    EXPECT_EQ(storage.getPos(), 10);
    // Closing finishes the block; its header must then hold the real compressed size, which is
    // checked at offset 76.
    storage.deInit();

    const Bytes file = written(memory);
    ASSERT_GT(file.size(), 84u);
    const Bytes expectedMain = Builder().mainHeader(2, "Korvane Test", 7).bytes;
    // The main header takes bytes 0 to 59 and the block header 60 to 83, so the zlib stream starts
    // at 84.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 60), expectedMain);
    EXPECT_EQ(le32(file, 60), 0x64617461u);
    EXPECT_EQ(le32(file, 64), 2u);
    EXPECT_EQ(le32(file, 68), 0x676e7263u);
    EXPECT_EQ(le32(file, 72), 0x7a6c6962u);
    EXPECT_EQ(le32(file, 76), file.size() - 84);
    EXPECT_EQ(le32(file, 80), 10u);
    char out[10];
    uLongf outSize = sizeof out;
    // Unpacking with plain zlib shows that the block data is an ordinary zlib stream with no
    // framing of its own.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out), &outSize, file.data() + 84, file.size() - 84), Z_OK);
    EXPECT_EQ(std::string(out, outSize), "0123456789");
}

TEST(CompressedStorage, NoneBlocksStoreTheBytesAsTheyAre)
{
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 1024, 1024);
    CompressedStorage storage;
    storage.init(&memory, "Korvane", 3, false);
    EXPECT_EQ(storage.setCompressionMethod(CompressedStorage::eCompressionNone), CompressedStorage::eCompressionNone);
    storage.write("abc", 3);
    // A second write with the same settings continues the open block: the expected file has one
    // block "abcde", not two.
    storage.write("de", 2);
    storage.deInit();
    EXPECT_EQ(written(memory), Builder().mainHeader().noneBlock("abcde").bytes);
}

TEST(CompressedStorage, ReadSpansBlocksOfBothMethodsAndSeeksAcrossThem)
{
    const Bytes a = makeData(300000, 1), b = makeData(5000, 2), c = makeData(200000, 3);
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 65536, 65536);
    {
        // There is no deInit in this scope, so the destructor has to finish the last block before
        // the memory is read.
        CompressedStorage storage;
        storage.init(&memory, "Korvane", 3, false);
        storage.write(a.data(), a.size());
        // Switching the method ends the zlib block, so the new data starts at offset 300000 in the
        // uncompressed stream; the switch back falls at 305000 and the data ends at 505000.
        storage.setCompressionMethod(CompressedStorage::eCompressionNone);
        storage.setWriteBlockChunkType(0x41424344);
        storage.write(b.data(), b.size());
        storage.setCompressionMethod(CompressedStorage::eCompressionZLib);
        storage.resetWriteBlockChunkTypeToDefault();
        storage.write(c.data(), c.size());
    }
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());

    Reader r(written(memory));
    Bytes back(all.size());
    EXPECT_EQ(r.storage.read(back.data(), back.size()), back.size());
    EXPECT_EQ(back, all);
    EXPECT_EQ(r.storage.getStatus(), IStorage::eEnd);

    // Seeks backwards, forwards within a block and across blocks.
    const int64_t targets[] = {299990, 10, 20, 305001, 304999, 0, 505000 - 1};
    // The positions count uncompressed bytes. Going from 305001 to 304999 steps back over the
    // boundary at 305000, and 504999 is the last byte.
    for (const int64_t t : targets) {
        r.storage.seek(t, IStorage::eFromBegin);
        EXPECT_EQ(r.storage.getPos(), t);
        uint8_t byte = 0;
        EXPECT_EQ(r.storage.read(&byte, 1), 1u) << t;
        EXPECT_EQ(byte, all[static_cast<size_t>(t)]) << t;
    }
    // Reading the byte at 504999 left the position at 505000, so two back is 504998.
    r.storage.seek(-2, IStorage::eFromCurrent);
    EXPECT_EQ(r.storage.getPos(), 505000 - 2);
    // Beyond the data: status 3.
    r.storage.seek(505001, IStorage::eFromBegin);
    EXPECT_EQ(r.storage.getStatus(), IStorage::eError);
}

TEST(CompressedStorage, BlockMagicsSizesAndSkipping)
{
    Reader r(Builder().mainHeader().noneBlock("xyz", 0x11223344).noneBlock("uvw").bytes);
    EXPECT_EQ(r.storage.getReadBlockMagic(), 0x11223344u);
    EXPECT_EQ(r.storage.getReadBlockSize(), 3u);
    r.storage.skipReadBlock();
    // Skipping moves the position by the block's uncompressed size, here from 0 to 3.
    EXPECT_EQ(r.storage.getPos(), 3);
    // After the skip no block is open, hence size 0; asking for the magic next opens the following
    // block.
    EXPECT_EQ(r.storage.getReadBlockSize(), 0u);
    EXPECT_EQ(r.storage.getReadBlockMagic(), 0x676e7263u);
    char two[2];
    EXPECT_TRUE(r.storage.readFromCurrentBlock(two, 2));
    EXPECT_EQ(std::string(two, 2), "uv");
    char four[4];
    // Just one byte of "uvw" is left. The call fails because it cannot deliver four, yet the byte
    // it did get is in the buffer.
    EXPECT_FALSE(r.storage.readFromCurrentBlock(four, 4));
    EXPECT_EQ(four[0], 'w');
    // At the end of the data.
    EXPECT_EQ(r.storage.getReadBlockMagic(), 0x6e6f6e65u);
}

TEST(CompressedStorage, ByteSwappedFilesAreReadWithByteOrderTwo)
{
    Builder big(true);
    big.mainHeader(2, "Korvane", 3).noneBlock("swapped");
    Reader r(big.bytes);
    EXPECT_EQ(r.storage.getByteOrder(), Endian::eBigEndian);
    char text[7];
    EXPECT_EQ(r.storage.read(text, 7), 7u);
    EXPECT_EQ(std::string(text, 7), "swapped");
    unsigned version = 0;
    EXPECT_EQ(r.storage.checkReadVersions(version), 1);
    EXPECT_EQ(version, 3u);

    Reader little(Builder().mainHeader().noneBlock("x").bytes);
    EXPECT_EQ(little.storage.getByteOrder(), Endian::eLittleEndian);
}

TEST(CompressedStorage, OlderBlockHeaderForms)
{
    // Both byte orders are tried because these headers mix single bytes, which are never swapped,
    // with 32-bit values, which are.
    for (bool bigEndian : {false, true}) {
        const std::string d1 = "old magic", d2 = "version one";
        Builder b(bigEndian);
        b.mainHeader();
        // Older magic: one-byte version 2 and three spare bytes, then the
        // version 2 fields.
        b.u32(0x2d5a512d);
        // The spare bytes are not zero, so a reader that took all four as one number would not see
        // version 2.
        const uint8_t version[4] = {2, 0xEE, 0xEE, 0xEE};
        b.raw(version, 4).u32(0x676e7263).u32(0x6e6f6e65).u32(static_cast<uint32_t>(d1.size()));
        b.u32(static_cast<uint32_t>(d1.size())).raw(d1.data(), d1.size());
        // Block header version 1: the method's first byte 0 (none).
        b.u32(0x64617461).u32(1);
        const uint8_t method[4] = {0, 0, 0, 0};
        b.raw(method, 4).u32(static_cast<uint32_t>(d2.size())).u32(static_cast<uint32_t>(d2.size()));
        b.raw(d2.data(), d2.size());
        Reader r(b.bytes);
        std::string out(d1.size() + d2.size(), '\0');
        // A single read runs through both old header forms, so the change from one to the other is
        // covered as well.
        EXPECT_EQ(r.storage.read(out.data(), out.size()), out.size()) << bigEndian;
        EXPECT_EQ(out, d1 + d2);
    }
}

TEST(CompressedStorage, VersionOneZlibBlock)
{
    const std::string text = "compressed in a version one block";
    Bytes packed(256);
    // Holds the buffer's capacity on entry to compress2 and the packed length after it.
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9), Z_OK);
    Builder b;
    b.mainHeader().u32(0x64617461).u32(1);
    const uint8_t method[4] = {1, 0, 0, 0};
    b.raw(method, 4).u32(static_cast<uint32_t>(packedSize)).u32(static_cast<uint32_t>(text.size()));
    b.raw(packed.data(), packedSize);
    Reader r(b.bytes);
    std::string out(text.size(), '\0');
    EXPECT_EQ(r.storage.read(out.data(), out.size()), out.size());
    EXPECT_EQ(out, text);
}

TEST(CompressedStorage, CheckReadVersions)
{
    struct Case {
        const char* name;
        Bytes file;
        int result;
        unsigned version;
    };
    // The reader expects "Korvane" version 3. Version 1 is accepted as older, while version 4
    // gives -4. The results -3 and -4 still report the document's version; -1 and -2 report 0.
    const Case cases[] = {
        {"fine", Builder().mainHeader(2, "Korvane", 3).noneBlock("a").bytes, 1, 3},
        {"older document", Builder().mainHeader(2, "Korvane", 1).noneBlock("a").bytes, 1, 1},
        {"no document information", Builder().mainHeader(1, "", 0, "").noneBlock("a").bytes, 0, 0},
        {"foreign document", Builder().mainHeader(2, "Korvane", 3, "#QZ#XX#Document#").noneBlock("a").bytes, -1, 0},
        {"unknown header version", Builder().mainHeader(3).noneBlock("a").bytes, -2, 0},
        {"other application", Builder().mainHeader(2, "Another App", 2).noneBlock("a").bytes, -3, 2},
        {"newer document", Builder().mainHeader(2, "Korvane", 4).noneBlock("a").bytes, -4, 4},
        {"not a container", Bytes(100, 0x42), -1, 0},
    };
    for (const auto& c : cases) {
        Reader r(c.file);
        // Starts at a value that no case expects, so a call that left it untouched would be
        // noticed.
        unsigned version = 99;
        EXPECT_EQ(r.storage.checkReadVersions(version), c.result) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
    }
}

TEST(CompressedStorage, BlocksThatCannotBeRealFailCleanly)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    // Builds a main header and one block with the given method and sizes, followed by nine bytes
    // of data whatever the sizes claim.
    const auto header = [](uint32_t method, uint32_t compressed, uint32_t uncompressed) {
        Builder b;
        b.mainHeader().u32(0x64617461).u32(2).u32(0x676e7263).u32(method).u32(compressed).u32(uncompressed);
        b.text("some data", 9);
        return b.bytes;
    };
    const Case cases[] = {
        {"compressed size past the end", header(0x7a6c6962, 0xFFFFFFF0, 0xFFFFFFF0)},
        {"stored size past the end", header(0x6e6f6e65, 4000000, 4000000)},
        {"stored sizes differ", header(0x6e6f6e65, 9, 4000000)},
        {"empty data yielding bytes", header(0x7a6c6962, 0, 100)},
        {"unknown method", header(0x6c7a3737, 9, 9)},
        {"zlib stream shorter than its size", header(0x7a6c6962, 9, 1000)},
        {"unknown block version", Builder().mainHeader().u32(0x64617461).u32(9).text("", 40).bytes},
        {"second main header", Builder().mainHeader().mainHeader().bytes},
    };
    for (const auto& c : cases) {
        Reader r(c.file);
        std::vector<uint8_t> out(64);
        // Some bytes may be delivered before the failure, so the test asks for fewer than 64
        // rather than for none.
        EXPECT_LT(r.storage.read(out.data(), out.size()), out.size()) << c.name;
        EXPECT_EQ(r.storage.getStatus(), IStorage::eError) << c.name;
        // Seeking must not clear the error or move past the bad block.
        r.storage.seek(500, IStorage::eFromBegin);
        EXPECT_EQ(r.storage.getStatus(), IStorage::eError) << c.name;
    }
}

TEST(CompressedStorage, OperationsOnAClosedStorage)
{
    CompressedStorage storage;
    uint8_t b = 0;
    EXPECT_EQ(storage.read(&b, 1), 0u);
    EXPECT_EQ(storage.write(&b, 1), 0u);
    EXPECT_EQ(storage.getPos(), -1);
    // The same value comes back at the end of the data, so it stands for having no block to read.
    EXPECT_EQ(storage.getReadBlockMagic(), 0x6e6f6e65u);
    EXPECT_FALSE(storage.init(nullptr, "x", 1, false));
}

TEST(CompressedStorage, LongApplicationIdentifiersAreCutToThirtyTwoCharacters)
{
    const std::string id = "Korvane Guitar Amp And Effects Modeller";
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 1024, 1024);
    {
        CompressedStorage storage;
        storage.init(&memory, id.c_str(), 5, false);
        storage.write("x", 1);
    }
    const Bytes file = written(memory);
    // The application field starts after 4 + 4 + 16 = 24 bytes and is 32 wide. The identifier has
    // 39 characters, so the last seven are lost.
    EXPECT_EQ(std::string(file.begin() + 24, file.begin() + 56), id.substr(0, 32));
    // The full identifier must still match, although the file holds just its first 32 characters.
    Reader same(file, id.c_str(), 5);
    unsigned version = 0;
    EXPECT_EQ(same.storage.checkReadVersions(version), 1);
    // With 31 characters the name is a true prefix of the stored one, and that must not count as a
    // match.
    Reader other(file, id.substr(0, 31).c_str(), 5);
    EXPECT_EQ(other.storage.checkReadVersions(version), -3);
}

TEST(CompressedStorage, ZlibStreamThatCannotBeFinishedFailsTheBlock)
{
    // Room for both headers and the start of the zlib stream, but not for
    // its end: finishing the block must report the failure and leave no
    // valid block header over the truncated stream.
    uint8_t buffer[88] = {};
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, buffer, sizeof buffer);
    CompressedStorage storage;
    storage.init(&memory, "Korvane", 3, false);
    // The write accepts all ten bytes although the 88-byte buffer leaves four for the stream after
    // 84 bytes of headers; the failure shows when the block is finished.
    ASSERT_EQ(storage.write("0123456789", 10), 10u);
    // The call returns the method in force, which stays zlib because the open block could not be
    // finished.
    EXPECT_EQ(storage.setCompressionMethod(CompressedStorage::eCompressionNone), CompressedStorage::eCompressionZLib);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    storage.deInit();

    Reader r(Bytes(buffer, buffer + sizeof buffer));
    char out[10];
    EXPECT_LT(r.storage.read(out, sizeof out), sizeof out);
    EXPECT_EQ(r.storage.getStatus(), IStorage::eError);
}

}  // namespace CompressedStorage_test
