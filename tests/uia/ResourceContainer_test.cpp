/*
 * Checks that resource containers are written, appended to and read back byte for byte, and that
 * damaged ones are refused with a reason. Expected files are assembled in memory by handMade, so
 * the writer is compared with an independent layout and the reader can be fed bytes the writer
 * would not produce. The fixture puts those bytes in a fresh folder and loads them into its
 * ResourceMap, which keeps the records of earlier loads until it is cleared. A writer has to be
 * closed before its file is compared or loaded.
 */
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "support/TestSupport.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/ResourceContainer_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ResourceContainer_test {

using QZ::UIA::fourCC;
using QZ::UIA::ResourceContainer;
using QZ::UIA::ResourceMap;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

QZ::GP::FileName fileName(const fs::path& p)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(p.string());
    return name;
}

std::string text(const ResourceMap::Bytes* b)
{
    // The marker keeps an absent record apart from an empty one, which gives an empty string.
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

Bytes readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // Stream buffer iterators take the raw bytes without skipping white space; the empty braces
    // become the end-of-stream iterator. A file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& p, const Bytes& b)
{
    // The temporary stream is flushed and closed at the end of this statement, so a reader that
    // opens the file next sees all the bytes. Earlier content is replaced.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void put32(Bytes& b, uint32_t v, bool big)
{
    // The shifts run 24, 16, 8, 0 for big endian and 0, 8, 16, 24 for little endian. The value 1
    // becomes 00 00 00 01 or 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
}

// A container built byte by byte, independent of the writer.
Bytes handMade(bool big, uint32_t version, const std::vector<std::tuple<const char*, uint32_t, std::string>>& records)
{
    // The header takes 24 bytes: 16 of magic, then the byte order word and the version. Each
    // record adds 12 bytes of type, id and size in the same byte order, then its data without
    // padding.
    Bytes b(QZ::UIA::s_arrMagic, QZ::UIA::s_arrMagic + 16);
    put32(b, ResourceContainer::kByteOrderWord, big);
    put32(b, version, big);
    for (const auto& [type, id, data] : records) {
        // The first letter goes into the highest byte, so "FRM " is 0x46524D20 and a little-endian
        // file holds 20 4D 52 46. The casts to uint8_t stop a negative char from spreading its
        // sign over the other letters.
        uint32_t t = uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                     uint32_t(uint8_t(type[2])) << 8 | uint8_t(type[3]);
        put32(b, t, big);
        put32(b, id, big);
        put32(b, uint32_t(data.size()), big);
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

struct ContainerFile : ::testing::Test {
    ContainerFile()
    {
        // The type table is static, so a later fixture in the same process finds it filled and
        // skips init.
        if (!QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eUnknown))
            QZ::GP::FileTypeManager::init();
    }

    // Must stay declared before path, whose initialiser uses it.
    fs::path folder = korvane_test::freshFolder("rsrc");
    fs::path path = folder / "skin.zrc";
    ResourceMap map;

    // Replaces the file but not the map's content: records from an earlier call remain and win
    // over new ones with the same type and id.
    bool load(const Bytes& bytes)
    {
        writeAll(path, bytes);
        return map.addResourcesFromContainerPath(path.string());
    }
};

} // namespace

TEST_F(ContainerFile, WriterProducesTheFormatAndEveryRecordKindReadsBack)
{
    const std::vector<std::tuple<const char*, uint32_t, std::string>> records = {
        {"FRM ", 128, "form"}, {"PM  ", 1, "pictures"}, {"FM  ", 1, "fonts"}, {"XTGA", 1000, "tga"},
        {"FNT ", 3, "font"},   {"TTFd", 1, std::string("\0ttf\xff", 5)},    {"TTFs", 1, ""},
    };
    ResourceContainer writer;
    ASSERT_TRUE(writer.openWrite(fileName(path), false)) << writer.getLastError();
    // The tuple reduces the tag to a plain pointer, so the cast gives fourCC back its array of
    // five chars. This holds only while every tag is four characters plus the terminator.
    for (const auto& [type, id, data] : records)
        ASSERT_TRUE(writer.addResource(fourCC(*reinterpret_cast<const char(*)[5]>(type)), id, data.data(),
                                       uint32_t(data.size())));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(readAll(path), handMade(false, 1, records));

    ASSERT_TRUE(map.addResourcesFromContainerPath(path.string())) << map.getLastContainerError();
    for (const auto& [type, id, data] : records)
        EXPECT_EQ(text(map.find(fourCC(*reinterpret_cast<const char(*)[5]>(type)), id)), data) << type;
}

TEST_F(ContainerFile, BigEndianHeadersAreReadAndPayloadsStayRaw)
{
    ASSERT_TRUE(load(handMade(true, 1, {{"XTGA", 0x01020304, "\x01\x02"}})));
    EXPECT_EQ(text(map.find(fourCC("XTGA"), 0x01020304)), "\x01\x02");
}

TEST_F(ContainerFile, HeaderOnlyDuplicatesAndEmptyRecords)
{
    EXPECT_TRUE(load(handMade(false, 1, {})));
    EXPECT_TRUE(map.isEmpty());
    // A repeated type and id does not make the load fail; the later record is dropped and the
    // first one stays.
    EXPECT_TRUE(load(handMade(false, 1, {{"FNT ", 1, "first"}, {"FNT ", 1, "second"}, {"FNT ", 2, ""}})));
    EXPECT_EQ(text(map.find(fourCC("FNT "), 1)), "first");
    EXPECT_EQ(text(map.find(fourCC("FNT "), 2)), "");
}

TEST_F(ContainerFile, DamagedContainersAreRefusedWithAReason)
{
    const Bytes good = handMade(false, 1, {{"FRM ", 1, "abc"}, {"FRM ", 2, "defg"}});
    Bytes badOrder = good;
    // Offset 16 is the first byte after the magic, where the byte order word starts.
    badOrder[16] ^= 0xff;
    Bytes badMagic = good;
    badMagic[3] = 'x';
    Bytes oversized = handMade(false, 1, {{"FRM ", 1, "abc"}});
    put32(oversized, fourCC("FRM "), false);
    put32(oversized, 2, false);
    // The data would start at offset 51 of a 52-byte file. Added in 32 bits, 51 + 0xfffffff0 wraps
    // to 35, which looks like a position inside the file, so the bounds check has to withstand
    // overflow.
    put32(oversized, 0xfffffff0u, false); // size far past the end
    oversized.push_back('z');
    Bytes stray = good;
    stray.insert(stray.end(), {1, 2, 3, 4, 5});
    struct Case {
        const char* what;
        Bytes bytes;
        // Records that were complete before the damage stay in the map even though the load
        // reports failure. Cutting the last byte of good spoils record 2 and leaves record 1.
        int recordsKept;
        const char* reason;
    } cases[] = {
        {"15-byte file", Bytes(good.begin(), good.begin() + 15), 0, "not a resource container"},
        {"wrong magic", badMagic, 0, "not a resource container"},
        {"unknown byte order", badOrder, 0, "not a resource container"},
        {"version 2", handMade(false, 2, {}), 0, "not a resource container"},
        {"data cut off", Bytes(good.begin(), good.end() - 1), 1, "run past the end"},
        {"size past the end", oversized, 1, "run past the end"},
        {"stray bytes", stray, 2, "record header is cut off"},
        {"empty file", Bytes{}, 0, "empty"},
    };
    for (const Case& c : cases) {
        // Without this, records kept from the previous case would satisfy the lookups below.
        map.clear();
        EXPECT_FALSE(load(c.bytes)) << c.what;
        EXPECT_NE(map.getLastContainerError().find(c.reason), std::string::npos)
            << c.what << ": " << map.getLastContainerError();
        EXPECT_EQ(map.find(fourCC("FRM "), 1) != nullptr, c.recordsKept >= 1) << c.what;
        EXPECT_EQ(map.find(fourCC("FRM "), 2) != nullptr, c.recordsKept >= 2) << c.what;
    }
    EXPECT_FALSE(map.addResourcesFromContainerPath((folder / "missing.zrc").string()));
}

TEST_F(ContainerFile, AppendingAddsRecordsAndRefusesAForeignFile)
{
    writeAll(path, {}); // an empty file gets the header first
    {
        ResourceContainer writer;
        ASSERT_TRUE(writer.openWrite(fileName(path), true)) << writer.getLastError();
        ASSERT_TRUE(writer.addResource(fourCC("PM  "), 1, "one", 3));
        ASSERT_TRUE(writer.close());
    }
    {
        ResourceContainer writer;
        ASSERT_TRUE(writer.openWrite(fileName(path), true));
        ASSERT_TRUE(writer.addResource(fourCC("PM  "), 2, "two", 3));
        ASSERT_TRUE(writer.close());
    }
    // The header appears once, although the file was opened for appending twice.
    EXPECT_EQ(readAll(path), handMade(false, 1, {{"PM  ", 1, "one"}, {"PM  ", 2, "two"}}));

    // These 25 bytes are longer than the 24-byte header, so the refusal must come from the content
    // and not from the length. The file has to stay untouched.
    const Bytes foreign = {'n', 'o', 't', ' ', 'a', ' ', 'c', 'o', 'n', 't', 'a', 'i', 'n', 'e', 'r',
                           '!', 0,   0,   0,   0,   0,   0,   0,   0,   0};
    writeAll(path, foreign);
    ResourceContainer writer;
    EXPECT_FALSE(writer.openWrite(fileName(path), true));
    EXPECT_EQ(readAll(path), foreign);
}

TEST_F(ContainerFile, FilesAreCopiedInAsRecordsAndEmptyOrMissingSourcesRefused)
{
    // Two full chunks and a rest of 77 bytes make the copy loop pass a chunk boundary and end on a
    // partial chunk.
    Bytes big(ResourceContainer::kCopyChunk * 2 + 77);
    // The pattern starts 7, 138, 13 and repeats only after 256 bytes, so lost or shifted bytes
    // show up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 131 + 7);
    writeAll(folder / "big.bin", big);
    writeAll(folder / "empty.bin", {});
    ResourceContainer writer;
    ASSERT_TRUE(writer.openWrite(fileName(path), false));
    ASSERT_TRUE(writer.addResource(fourCC("TTFd"), 1, fileName((folder / "big.bin"))))
        << writer.getLastError();
    EXPECT_TRUE(writer.close());
    ASSERT_TRUE(map.addResourcesFromContainerPath(path.string()));
    ASSERT_NE(map.find(fourCC("TTFd"), 1), nullptr);
    EXPECT_EQ(*map.find(fourCC("TTFd"), 1), big);

    // A refused source writes nothing.
    ResourceContainer second;
    // Opening without append drops the large record written above, which is why a bare header is
    // expected at the end.
    ASSERT_TRUE(second.openWrite(fileName(path), false));
    EXPECT_FALSE(second.addResource(fourCC("TTFd"), 2, fileName((folder / "empty.bin"))));
    EXPECT_FALSE(second.addResource(fourCC("TTFd"), 3, fileName((folder / "none.bin"))));
    EXPECT_TRUE(second.close());
    EXPECT_EQ(readAll(path), handMade(false, 1, {}));
}

}  // namespace ResourceContainer_test
