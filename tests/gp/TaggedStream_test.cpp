/*
 * Checks the chunk format from both sides: a writer and a reader walk a tree of tag-and-size
 * headers whose sizes count the bytes after each header. Calls follow a fixed order: attach, then
 * paired descend and ascend around the data, then detach, which completes the root. Errors stick,
 * and setStreamError(false) is used to query them without clearing. Later tests put a compressed
 * container under the writer, which then holds bytes in a ring until sizes are known, and check
 * both the resulting blocks and the recovered document.
 */
#include "gp/src/Common/CompressedStorage_GP.h"
#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/TaggedReadStream_GP.h"
#include "gp/src/Common/TaggedWriteStream_GP.h"

#include "StorageTestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace TaggedStream_test {

using QZ::GP::CompressedStorage;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::TaggedReadStream;
using QZ::GP::TaggedStream;
using QZ::GP::TaggedWriteStream;

using storage_test::Bytes;
using storage_test::le32;
using storage_test::written;

namespace {

// The top byte combines the variant with the data bit 0x01000000: 0x03 is variant 0x02 plus data,
// 0x05 is variant 0x04 plus data. Without the data bit the chunk is a container for other chunks.
constexpr uint32_t kContainerA = 0x02000101;
constexpr uint32_t kContainerB = 0x02000202;
constexpr uint32_t kDataX = 0x03000011; // data bit set
constexpr uint32_t kDataY = 0x03000022;
constexpr uint32_t kDataZ = 0x05000033; // another variant

// Assembles file images by hand, so the reader tests don't depend on the writer being right.
struct Builder {
    Builder& u32(uint32_t v)
    {
        // Low byte first: 0x029349BA becomes BA 49 93 02.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Builder& raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Bytes bytes;
};

// Member order matters: destruction runs backwards, so a reader still attached at the end of a
// test goes before its storage, and the storage before the bytes.
struct ReadFixture {
    explicit ReadFixture(Bytes data)
        : bytes(std::move(data))
    {
        // Uses the member, because the parameter has already been moved from.
        memory.init(IStorage::eRead, bytes.data(), bytes.size());
    }
    Bytes bytes;
    MemoryStorage memory;
    TaggedReadStream reader;
};

Bytes pattern(size_t n)
{
    // The size doubles as the seed, so equal sizes give equal bytes and a test can rebuild its
    // data at will.
    return storage_test::makeData(n, static_cast<unsigned>(n));
}

// The blocks of a container written by this machine: (method, uncompressed size).
std::vector<std::pair<uint32_t, uint32_t>> blocksOf(const Bytes& file)
{
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    // The walk starts behind 60 leading bytes. Each block has a 24-byte header with the method at
    // offset 12, the stored size at 16 and the uncompressed size at 20.
    size_t at = 60;
    while (at + 24 <= file.size()) {
        blocks.emplace_back(le32(file, at + 12), le32(file, at + 20));
        // Steps by the stored size, not the uncompressed one, as that is what the block occupies
        // in the file.
        at += 24 + le32(file, at + 16);
    }
    return blocks;
}

} // namespace

// The root's size is 12: an 8-byte chunk header plus 4 data bytes. With the root's own header that
// makes 20. The root needs no descend of its own, since attaching opens it.
TEST(TaggedWriteStream, RootWithOneDataChunkIsTwentyBytes)
{
    MemoryStorage memory;
    memory.init(IStorage::eWrite, 64, 64);
    TaggedWriteStream writer;
    ASSERT_TRUE(writer.attachStorage(&memory, false));
    EXPECT_TRUE(writer.descend(kDataX));
    EXPECT_TRUE(writer.write("abcd", 4));
    EXPECT_TRUE(writer.ascend());
    // Has to come before the comparison: the root's size is known only once the stream is
    // detached.
    writer.detachStorage();
    EXPECT_FALSE(writer.setStreamError(false));
    const Bytes expected = Builder().u32(0x029349BA).u32(12).u32(kDataX).u32(4).raw("abcd").bytes;
    EXPECT_EQ(written(memory), expected);
    EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 4), (Bytes{0xBA, 0x49, 0x93, 0x02}));
}

// Writes root { A { X, B { Y } }, Z }. Z follows the closed A at the top level, so it is found
// only if the sizes of all nested chunks add up.
TEST(TaggedWriteStream, NestedChunksAndTextRoundTrip)
{
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 64, 64);
    TaggedWriteStream writer;
    ASSERT_TRUE(writer.attachStorage(&memory, true));
    writer.descend(kContainerA);
    writer.descend(kDataX);
    writer.writeChars("amp", 3);
    writer.ascend();
    writer.descend(kContainerB);
    writer.descend(kDataY);
    writer.write("12345678", 8);
    // Three ascends in a row close Y, then B, then A.
    writer.ascend();
    writer.ascend();
    writer.ascend();
    writer.descend(kDataZ);
    writer.write("z", 1);
    writer.ascend();
    writer.detachStorage();
    ASSERT_FALSE(writer.setStreamError(false));

    // Reads from a separate storage over a copy of the output, so nothing of the writer's state
    // can help the reader.
    ReadFixture f(written(memory));
    ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
    EXPECT_EQ(f.reader.descend(kContainerA), kContainerA);
    EXPECT_EQ(f.reader.descend(kDataX), kDataX);
    // No room for a terminator: chunk text is stored without one, so the comparison passes the
    // length.
    char text[3];
    EXPECT_TRUE(f.reader.readChars(text, 3, TaggedReadStream::eNoConversion));
    EXPECT_EQ(std::string(text, 3), "amp");
    EXPECT_TRUE(f.reader.ascend());
    EXPECT_EQ(f.reader.descend(kContainerB), kContainerB);
    EXPECT_EQ(f.reader.descend(kDataY), kDataY);
    char digits[8];
    EXPECT_TRUE(f.reader.read(digits, 8));
    EXPECT_EQ(std::string(digits, 8), "12345678");
    EXPECT_TRUE(f.reader.ascend());
    EXPECT_TRUE(f.reader.ascend());
    EXPECT_TRUE(f.reader.ascend());
    EXPECT_EQ(f.reader.descend(kDataZ), kDataZ);
    EXPECT_TRUE(f.reader.ascend());
    f.reader.detachStorage();
    EXPECT_FALSE(f.reader.setStreamError(false));
}

// The root's size is 8 + 6 + 8 + 1 = 23. Ascending has to jump over the six unread bytes, or
// "skip" would be taken for the next tag.
TEST(TaggedReadStream, AscendSkipsWhatWasNotRead)
{
    ReadFixture f(Builder()
                      .u32(0x029349BA).u32(8 + 6 + 8 + 1)
                      .u32(kDataX).u32(6).raw("skipme")
                      .u32(kDataY).u32(1).raw("!")
                      .bytes);
    ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
    EXPECT_EQ(f.reader.descend(kDataX), kDataX);
    EXPECT_TRUE(f.reader.ascend());
    EXPECT_EQ(f.reader.descend(kDataY), kDataY);
    char c = 0;
    EXPECT_TRUE(f.reader.read(&c, 1));
    EXPECT_EQ(c, '!');
    f.reader.ascend();
    f.reader.detachStorage();
    EXPECT_FALSE(f.reader.setStreamError(false));
}

TEST(TaggedReadStream, ReadingPastADataChunkAndTheOptionalRest)
{
    const Bytes file = Builder().u32(0x029349BA).u32(12).u32(kDataX).u32(4).raw("wxyz").bytes;
    {
        ReadFixture f(file);
        ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
        f.reader.descend(kDataX);
        char out[8] = {};
        // Asking for 8 bytes of a 4-byte chunk is an error here, and it makes the later ascend
        // fail too.
        EXPECT_FALSE(f.reader.read(out, 8));
        EXPECT_TRUE(f.reader.setStreamError(false));
        EXPECT_FALSE(f.reader.ascend());
    }
    {
        ReadFixture f(file);
        ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
        f.reader.descend(kDataX);
        // From here on a short chunk is tolerated. The read still returns false, but it delivers
        // the four bytes present and leaves the stream usable, so newer readers can ask for fields
        // that older data lacks.
        f.reader.beginUnnecessary();
        char out[8] = {};
        EXPECT_FALSE(f.reader.read(out, 8));
        EXPECT_EQ(std::string(out, 4), "wxyz");
        EXPECT_FALSE(f.reader.setStreamError(false));
        EXPECT_TRUE(f.reader.ascend());
        f.reader.detachStorage();
        EXPECT_FALSE(f.reader.setStreamError(false));
    }
}

// A request of 0x01000011 has the data bit but no variant, so it accepts 0x7F000011, and the
// caller gets the tag from the file, not the one requested. A variant is optional in a request but
// required in the file.
TEST(TaggedReadStream, TagMatchingRules)
{
    struct Case {
        const char* name;
        uint32_t inFile;
        uint32_t requested;
        uint32_t result;
    };
    const Case cases[] = {
        {"exact", kDataX, kDataX, kDataX},
        {"wildcard takes anything", kDataZ, TaggedStream::kWildcardTag, kDataZ},
        {"no variant requested: any variant", 0x7F000011, 0x01000011, 0x7F000011},
        {"variant must match when requested", kDataX, 0x05000011, 0},
        {"identity differs", kDataX, 0x03000012, 0},
        {"data bit differs", kDataX, 0x02000011, 0},
        {"file tag without variant", 0x01000011, 0x01000011, 0},
        {"wildcard itself is never a chunk", TaggedStream::kWildcardTag, TaggedStream::kWildcardTag, 0},
    };
    for (const auto& c : cases) {
        ReadFixture f(Builder().u32(0x029349BA).u32(9).u32(c.inFile).u32(1).raw("q").bytes);
        ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
        EXPECT_EQ(f.reader.descend(c.requested), c.result) << c.name;
        // A mismatch isn't a quiet "not found": it puts the stream into the error state.
        EXPECT_EQ(f.reader.setStreamError(false), c.result == 0) << c.name;
    }
}

// The tag found in the file, not the wildcard passed in, decides that the chunk holds data and may
// be read.
TEST(TaggedReadStream, WildcardDataChunkIsReadAsData)
{
    ReadFixture f(Builder().u32(0x029349BA).u32(10).u32(kDataX).u32(2).raw("ok").bytes);
    ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
    EXPECT_EQ(f.reader.descend(TaggedStream::kWildcardTag), kDataX);
    char out[2];
    EXPECT_TRUE(f.reader.read(out, 2));
    // A data chunk has no chunks inside.
    EXPECT_EQ(f.reader.descend(TaggedStream::kWildcardTag), 0u);
}

TEST(TaggedReadStream, DetachWithAChunkOpenIsAnError)
{
    // The root's 16 bytes are A's header and, as A's content, the header of an empty X.
    ReadFixture f(Builder().u32(0x029349BA).u32(16).u32(kContainerA).u32(8).u32(kDataX).u32(0).bytes);
    ASSERT_TRUE(f.reader.attachStorage(&f.memory, false));
    f.reader.descend(kContainerA);
    // A is still open. The stream reports the error but lets go of the storage all the same.
    f.reader.detachStorage();
    EXPECT_TRUE(f.reader.setStreamError(false));
    EXPECT_FALSE(f.reader.isAttached());
}

TEST(TaggedReadStream, BadSizesAndDepthsFailCleanly)
{
    struct Case {
        const char* name;
        Bytes file;
        // How many descends to attempt, of which at least one must fail. Zero means that attaching
        // itself must be refused.
        int descends;
    };
    Builder deep;
    const int levels = 2000;
    deep.u32(0x029349BA).u32(8 * levels);
    // Each level's size covers the headers below it: 15992 for the outermost, 0 for the innermost,
    // under a root of 16000. All sizes agree, so only the depth can be the reason for failing.
    for (int i = 0; i < levels; ++i)
        deep.u32(kContainerA).u32(8 * (levels - 1 - i));
    // Sizes are signed, so 0xFFFFFFF8 is -8. In the fourth row the parent has 12 - 8 = 4 bytes
    // left for a chunk that claims 5; in the fifth the root's 4 bytes can't hold an 8-byte header.
    const Case cases[] = {
        {"root larger than the file", Builder().u32(0x029349BA).u32(0x7FFFFFF0).u32(kDataX).u32(0).bytes, 0},
        {"negative root", Builder().u32(0x029349BA).u32(0xFFFFFFF8).bytes, 0},
        {"negative chunk", Builder().u32(0x029349BA).u32(8).u32(kDataX).u32(0x80000000).bytes, 1},
        {"chunk larger than its parent", Builder().u32(0x029349BA).u32(12).u32(kDataX).u32(5).raw("abcd").bytes, 1},
        {"no room for a header", Builder().u32(0x029349BA).u32(4).u32(kDataX).u32(0).bytes, 1},
        {"absurd nesting", deep.bytes, levels},
    };
    for (const auto& c : cases) {
        ReadFixture f(c.file);
        bool attached = f.reader.attachStorage(&f.memory, false);
        if (c.descends == 0) {
            EXPECT_FALSE(attached) << c.name;
            EXPECT_FALSE(f.reader.isAttached()) << c.name;
            continue;
        }
        ASSERT_TRUE(attached) << c.name;
        int entered = 0;
        // The wildcard rules out a tag mismatch as the cause of a failed descend.
        while (entered < c.descends && f.reader.descend(TaggedStream::kWildcardTag) != 0)
            ++entered;
        EXPECT_LT(entered, c.descends) << c.name;
        EXPECT_TRUE(f.reader.setStreamError(false)) << c.name;
    }
}

TEST(TaggedWriteStream, ErrorsStopEverything)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*steps)(TaggedWriteStream&);
    };
    const Case cases[] = {
        {"tag without variant", [](TaggedWriteStream& w) { w.descend(0x01000011); }},
        {"low six bits all one", [](TaggedWriteStream& w) { w.descend(0x0200003F); }},
        {"wildcard", [](TaggedWriteStream& w) { w.descend(TaggedStream::kWildcardTag); }},
        {"descend inside data", [](TaggedWriteStream& w) {
             w.descend(kDataX);
             w.descend(kDataY);
         }},
        {"write outside data", [](TaggedWriteStream& w) { w.write("a", 1); }},
        {"ascend too often", [](TaggedWriteStream& w) {
             w.ascend();
             w.ascend();
         }},
        {"detach with a chunk open", [](TaggedWriteStream& w) {
             w.descend(kContainerA);
             w.detachStorage();
         }},
    };
    for (const auto& c : cases) {
        MemoryStorage memory;
        memory.init(IStorage::eWrite, 64, 64);
        TaggedWriteStream writer;
        ASSERT_TRUE(writer.attachStorage(&memory, false));
        c.steps(writer);
        EXPECT_TRUE(writer.setStreamError(false)) << c.name;
        // This descend would succeed on a fresh writer, so its failure shows that the earlier
        // error still blocks the stream.
        EXPECT_FALSE(writer.descend(kDataX)) << c.name;
    }
    // Attaching also checks the direction: a writer refuses a storage opened for reading, and a
    // reader one opened for writing.
    uint8_t buffer[8];
    MemoryStorage readOnly;
    readOnly.init(IStorage::eRead, buffer, sizeof buffer);
    TaggedWriteStream writer;
    EXPECT_FALSE(writer.attachStorage(&readOnly, false));
    TaggedReadStream reader;
    MemoryStorage writeOnly;
    writeOnly.init(IStorage::eWrite, 64, 64);
    EXPECT_FALSE(reader.attachStorage(&writeOnly, false));
}

namespace {

// Writes root { A { X(small) } , Y(big) } over a compressed container and
// returns the container bytes.
Bytes writeCompressed(int32_t ring, const Bytes& small, const Bytes& big)
{
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 65536, 65536);
    CompressedStorage container;
    container.init(&memory, "Korvane", 1, false);
    TaggedWriteStream writer;
    // A ring of 0 selects the plain attach with its default ring; other values set the ring size
    // explicitly.
    EXPECT_TRUE(ring == 0 ? writer.attachStorage(&container, false)
                          : writer.attachCompressedStorage(&container, ring, false));
    writer.descend(kContainerA);
    writer.descend(kDataX);
    writer.write(small.data(), static_cast<int32_t>(small.size()));
    writer.ascend();
    writer.ascend();
    writer.descend(kDataY);
    writer.write(big.data(), static_cast<int32_t>(big.size()));
    writer.ascend();
    // Detaching comes first, as it passes what the ring still holds on to the container. Only
    // after the container's deInit is the image in memory complete.
    writer.detachStorage();
    EXPECT_FALSE(writer.setStreamError(false));
    container.deInit();
    return written(memory);
}

void readCompressed(const Bytes& file, const Bytes& small, const Bytes& big)
{
    Bytes copy = file;
    MemoryStorage memory;
    memory.init(IStorage::eRead, copy.data(), copy.size());
    CompressedStorage container;
    container.init(&memory, "Korvane", 1, false);
    // The uncompressed document, byte for byte.
    Bytes doc(8 + 8 + 8 + small.size() + 8 + big.size());
    // First pass: the document is read as raw bytes, bypassing the tagged reader. The ASSERT
    // macros return on failure, which is why this function is void.
    ASSERT_EQ(container.read(doc.data(), doc.size()), doc.size());
    EXPECT_EQ(le32(doc, 0), TaggedStream::kRootTag);
    // Each size leaves out its own 8-byte header: the root holds the document less 8, and A holds
    // X's header plus the small data.
    EXPECT_EQ(le32(doc, 4), doc.size() - 8);
    EXPECT_EQ(le32(doc, 8), kContainerA);
    EXPECT_EQ(le32(doc, 12), 8 + small.size());
    EXPECT_EQ(le32(doc, 16), kDataX);
    EXPECT_EQ(le32(doc, 20), small.size());
    // Three headers of 8 bytes put the small data at offset 24, so Y's tag follows at 24 plus its
    // length and Y's size 4 bytes later.
    EXPECT_EQ(le32(doc, 24 + small.size()), kDataY);
    EXPECT_EQ(le32(doc, 28 + small.size()), big.size());

    // The first pass read to the end, so the tagged reader needs the container rewound.
    container.seek(0, IStorage::eFromBegin);
    TaggedReadStream reader;
    ASSERT_TRUE(reader.attachStorage(&container, false));
    reader.descend(kContainerA);
    reader.descend(kDataX);
    Bytes s(small.size());
    EXPECT_TRUE(reader.read(s.data(), static_cast<int32_t>(s.size())));
    EXPECT_EQ(s, small);
    reader.ascend();
    reader.ascend();
    reader.descend(kDataY);
    Bytes b(big.size());
    EXPECT_TRUE(reader.read(b.data(), static_cast<int32_t>(b.size())));
    EXPECT_EQ(b, big);
    reader.ascend();
    reader.detachStorage();
    EXPECT_FALSE(reader.setStreamError(false));
}

} // namespace

TEST(TaggedWriteStream, BufferedHeadersGroupIntoOneUncompressedBlock)
{
    // The root's size field is at offset 4 and Y's at 28 + 10 = 38, so they are 34 bytes apart.
    // The 1000-byte write can't fit the 256-byte ring and forces the flush.
    const Bytes small = pattern(10), big = pattern(1000);
    const Bytes file = writeCompressed(256, small, big);
    // The root tag went out compressed; everything after it is held while
    // headers are pending. The big write flushes the pending size fields of
    // root and Y (within 100 bytes of each other) and what lies between them
    // as one uncompressed block, then goes on compressed.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {CompressedStorage::eCompressionZLib, 4},
        {CompressedStorage::eCompressionNone, static_cast<uint32_t>(4 + 8 + 8 + small.size() + 8)},
        {CompressedStorage::eCompressionZLib, static_cast<uint32_t>(big.size())},
    };
    EXPECT_EQ(blocksOf(file), expected);
    readCompressed(file, small, big);
}

TEST(TaggedWriteStream, HeadersFarApartGetTheirOwnBlocks)
{
    // Y's size field now lies at 28 + 150 = 178, which is 174 bytes behind the root's.
    const Bytes small = pattern(150), big = pattern(1000);
    const Bytes file = writeCompressed(256, small, big);
    // X's data pushes Y's size field more than 100 bytes behind the root's:
    // the root's size field goes out alone, the bytes up to Y's size field
    // compressed, then Y's size field in a block of its own.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {CompressedStorage::eCompressionZLib, 4},
        {CompressedStorage::eCompressionNone, 4},
        {CompressedStorage::eCompressionZLib, static_cast<uint32_t>(8 + 8 + small.size() + 4)},
        {CompressedStorage::eCompressionNone, 4},
        {CompressedStorage::eCompressionZLib, static_cast<uint32_t>(big.size())},
    };
    EXPECT_EQ(blocksOf(file), expected);
    readCompressed(file, small, big);
}

// 300000 bytes exceed both the small and the default ring, so the data must pass through in parts
// while the pending sizes still end up in the right place.
TEST(TaggedWriteStream, WritesLargerThanTheRingNeverOverrunIt)
{
    const Bytes small = pattern(40), big = pattern(300000);
    readCompressed(writeCompressed(256, small, big), small, big);
    // The default ring (200000 bytes) with a write larger than it.
    readCompressed(writeCompressed(0, small, big), small, big);
    // Everything fits in the default ring: one compressed block after the
    // root tag.
    const Bytes fits = pattern(5000);
    const Bytes file = writeCompressed(0, small, fits);
    readCompressed(file, small, fits);
}

namespace {

// Drives one writer through a random document: nested containers and data
// chunks written in pieces of random sizes, some larger than a small ring.
void writeRandomDocument(TaggedWriteStream& writer, unsigned seed)
{
    // This generator makes each decision, so the same seed replays the same calls on another
    // writer. The comparison of two writers depends on that.
    std::mt19937 rng(seed);
    int depth = 0;
    for (int step = 0; step < 300; ++step) {
        const unsigned choice = rng() % 4;
        if (choice == 0 && depth < 6) {
            writer.descend(kContainerA);
            ++depth;
        } else if (choice == 1 && depth > 0) {
            writer.ascend();
            --depth;
        } else {
            // Also reached when a container can't be opened or closed: choice 0 at depth 6 and
            // choice 1 at depth 0 both write a Z chunk.
            writer.descend(choice == 2 ? kDataX : kDataZ);
            // Zero to three pieces, so empty data chunks occur as well.
            const int pieces = static_cast<int>(rng() % 4);
            for (int p = 0; p < pieces; ++p) {
                // About one piece in eight has 300 to 999 bytes, more than a 256-byte ring holds;
                // the rest have 0 to 59, which includes empty writes.
                const size_t n = (rng() % 8 == 0) ? 300 + rng() % 700 : rng() % 60;
                const Bytes data = storage_test::makeData(n, rng());
                writer.write(data.data(), static_cast<int32_t>(n));
            }
            writer.ascend();
        }
    }
    // Closes what is still open, because detaching inside a chunk is an error.
    while (depth-- > 0)
        writer.ascend();
}

} // namespace

// The directly written document serves as the reference: buffering and compression may change the
// blocks, but not the bytes that come out after decompression.
TEST(TaggedWriteStream, RingBufferedDocumentEqualsTheDirectlyWrittenOne)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        MemoryStorage plain;
        plain.init(IStorage::eWrite, 4096, 4096);
        TaggedWriteStream direct;
        ASSERT_TRUE(direct.attachStorage(&plain, false));
        writeRandomDocument(direct, seed);
        direct.detachStorage();
        ASSERT_FALSE(direct.setStreamError(false));
        // Taken after detaching, when the root's size is final.
        const Bytes expected = written(plain);

        MemoryStorage memory;
        memory.init(IStorage::eReadWrite, 4096, 4096);
        CompressedStorage container;
        container.init(&memory, "Korvane", 1, false);
        TaggedWriteStream buffered;
        // A ring this small is overrun often, so headers are flushed at many different points of
        // the document.
        ASSERT_TRUE(buffered.attachCompressedStorage(&container, 256, false));
        writeRandomDocument(buffered, seed);
        buffered.detachStorage();
        ASSERT_FALSE(buffered.setStreamError(false)) << seed;
        container.deInit();

        Bytes file = written(memory);
        MemoryStorage in;
        in.init(IStorage::eRead, file.data(), file.size());
        CompressedStorage reader;
        reader.init(&in, "Korvane", 1, false);
        Bytes doc(expected.size());
        EXPECT_EQ(reader.read(doc.data(), doc.size()), doc.size()) << seed;
        EXPECT_EQ(doc, expected) << seed;
        // One more read must return nothing; otherwise surplus bytes after a matching document
        // would go unnoticed.
        uint8_t more = 0;
        EXPECT_EQ(reader.read(&more, 1), 0u) << seed;
    }
}

}  // namespace TaggedStream_test
