#include "src/database/ChunkBlock_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/MemoryStorage_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ChunkBlock_test {

using namespace QZ::VANE::DB;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;

namespace {

// Writes into a growing memory stream; bytes() gives what was written.
struct Writer {
    MemoryStream stream;
    Writer() { stream.init(IStorage::eReadWrite, 0, 256); }
    std::vector<uint8_t> bytes() const
    {
        return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
    }
};

// Reads a fixed copy of bytes.
struct Reader {
    std::vector<uint8_t> data;
    MemoryStream stream;
    explicit Reader(std::vector<uint8_t> d) : data(std::move(d))
    {
        stream.init(IStorage::eRead, static_cast<void*>(data.data()), data.size());
    }
    int64_t pos() const { return stream.getPos(); }
};

int32_t wordAt(const std::vector<uint8_t>& b, size_t offset)
{
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

std::vector<uint8_t> words(std::initializer_list<uint32_t> ws)
{
    std::vector<uint8_t> out;
    for (uint32_t w : ws)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

} // namespace

TEST(ChunkBlock, HeaderWordsAndPatchedCountAndEnd)
{
    Writer w;
    w.stream.writeU8(0xAA); // the block does not start at 0: the end is absolute
    {
        ChunkBlockWrite b(&w.stream, 7);
        b << int32_t(-3) << uint32_t(9) << 1.5f << std::string("amp");
        w.stream.writeS32(1234); // uncounted contents
    }
    const auto bytes = w.bytes();
    ASSERT_EQ(bytes.size(), 1u + 20 + 4 + 4 + 4 + 7 + 4);
    EXPECT_EQ(bytes[1], 0x62);
    EXPECT_EQ(bytes[2], 0x63);
    EXPECT_EQ(bytes[3], 0x56);
    EXPECT_EQ(bytes[4], 0xCB);
    EXPECT_EQ(wordAt(bytes, 5), 2);                                  // block format
    EXPECT_EQ(wordAt(bytes, 9), 7);                                  // item version
    EXPECT_EQ(wordAt(bytes, 13), 4);                                 // counted values
    EXPECT_EQ(wordAt(bytes, 17), static_cast<int32_t>(bytes.size())); // absolute end
    EXPECT_EQ(w.stream.getPos(), static_cast<int64_t>(bytes.size()));

    Reader r(bytes);
    r.stream.readU8();
    ChunkBlockRead rb(&r.stream);
    EXPECT_EQ(rb.getItemVersion(), 7);
    EXPECT_EQ(rb.getItemCount(), 4);
    EXPECT_EQ(rb.getStartPos(), 21);
    EXPECT_EQ(rb.getEndPos(), static_cast<int64_t>(bytes.size()));
    int32_t a = 0;
    uint32_t u = 0;
    float f = 0;
    std::string s;
    EXPECT_TRUE(rb >> a);
    EXPECT_TRUE(rb >> u);
    EXPECT_TRUE(rb >> f);
    EXPECT_TRUE(rb >> s);
    EXPECT_EQ(a, -3);
    EXPECT_EQ(u, 9u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, "amp");
    EXPECT_EQ(r.stream.readS32(), 1234);
    int32_t extra = 42;
    EXPECT_FALSE(rb >> extra);
    EXPECT_EQ(extra, 42);
    rb.endBlockRead();
    EXPECT_EQ(r.pos(), static_cast<int64_t>(bytes.size()));
}

TEST(ChunkBlock, EmptyBlock)
{
    Writer w;
    { ChunkBlockWrite b(&w.stream, 1); }
    const auto bytes = w.bytes();
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(wordAt(bytes, 12), 0);
    EXPECT_EQ(wordAt(bytes, 16), 20);
    Reader r(bytes);
    ChunkBlockRead rb(&r.stream);
    EXPECT_TRUE(rb.isEmpty());
    EXPECT_EQ(rb.getStartPos(), 20);
    EXPECT_EQ(rb.getEndPos(), 20);
}

TEST(ChunkBlock, ReaderThatWantsMoreKeepsDefaults)
{
    Writer w;
    {
        ChunkBlockWrite b(&w.stream, 1);
        b << int32_t(1) << int32_t(2) << int32_t(3);
    }
    w.stream.writeS32(99); // data behind the block
    Reader r(w.bytes());
    int32_t v[4] = {-1, -1, -1, -1};
    {
        ChunkBlockRead rb(&r.stream);
        for (auto& x : v)
            rb >> x;
    }
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[3], -1);
    EXPECT_EQ(r.stream.readS32(), 99);
}

TEST(ChunkBlock, ReaderThatKnowsLessSkipsTheRest)
{
    Writer w;
    {
        ChunkBlockWrite b(&w.stream, 2);
        b << int32_t(1) << int32_t(2) << std::string("new") << 3.0f;
    }
    {
        ChunkBlockWrite b(&w.stream, 1);
        b << int32_t(77);
    }
    Reader r(w.bytes());
    int32_t a = 0, b2 = 0, next = 0;
    {
        ChunkBlockRead rb(&r.stream);
        EXPECT_TRUE(rb >> a);
        EXPECT_TRUE(rb >> b2);
    }
    {
        ChunkBlockRead rb(&r.stream);
        EXPECT_EQ(rb.getItemVersion(), 1);
        EXPECT_TRUE(rb >> next);
    }
    EXPECT_EQ(a, 1);
    EXPECT_EQ(next, 77);
}

TEST(ChunkBlock, BothMagicsAndTheLegacyLayout)
{
    struct Case {
        uint32_t first;
        int32_t version;
        int32_t count;
        int64_t start;
    };
    // end position 40 in every case; the contents are two S32.
    const Case cases[] = {
        {0xCB566362u, 3, 2, 20},
        {0x4B566362u, 3, 2, 20},
        {2u, 0, 2, 8}, // legacy: the first word is the count
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        if (c.start == 20)
            bytes = words({c.first, 2, 3, 2, 28});
        else
            bytes = words({c.first, 16});
        auto tail = words({11, 22, 0xDEAD});
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        Reader r(bytes);
        ChunkBlockRead rb(&r.stream);
        EXPECT_EQ(rb.getItemVersion(), c.version);
        EXPECT_EQ(rb.getItemCount(), c.count);
        EXPECT_EQ(rb.getStartPos(), c.start);
        int32_t x = 0, y = 0, z = 5;
        EXPECT_TRUE(rb >> x);
        EXPECT_TRUE(rb >> y);
        EXPECT_FALSE(rb >> z);
        EXPECT_EQ(x, 11);
        EXPECT_EQ(y, 22);
        rb.endBlockRead();
        EXPECT_EQ(static_cast<uint32_t>(r.stream.readS32()), 0xDEADu);
    }
}

TEST(ChunkBlock, LegacyCountFive)
{
    Reader r(words({5, 8}));
    ChunkBlockRead rb(&r.stream);
    EXPECT_EQ(rb.getItemCount(), 5);
    EXPECT_EQ(rb.getItemVersion(), 0);
    EXPECT_TRUE(rb.isEmpty());
    int32_t v = 9;
    EXPECT_FALSE(rb >> v); // count says five, but nothing of the block is left
    EXPECT_EQ(v, 9);
}

TEST(ChunkBlock, InconsistentHeadersAreRejected)
{
    const std::vector<uint8_t> cases[] = {
        words({0xFFFFFFFFu, 8}),                // legacy, negative count
        words({1, 4}),                          // legacy, end before start
        words({0xCB566362u, 2, 1, 0, 0xFFFFFFF0u}), // negative end
        words({0xCB566362u, 2, 1, 0}),          // header cut short
        {},                                     // nothing at all
    };
    for (const auto& bytes : cases) {
        Reader r(bytes);
        EXPECT_THROW(ChunkBlockRead rb(&r.stream), ChunkBlockError);
    }
}

TEST(ChunkBlock, NestedBlocksCloseAtTheOuterEnd)
{
    Writer w;
    {
        ChunkBlockWrite outer(&w.stream, 1);
        outer << int32_t(1);
        {
            ChunkBlockWrite inner(&w.stream, 5);
            inner << int32_t(2) << int32_t(3) << std::string("inner");
            ChunkBlockWrite deepest(&w.stream, 9);
            deepest << 4.0f;
        }
        outer << int32_t(6);
        w.stream.writeS32(7); // uncounted tail the old reader never sees
    }
    w.stream.writeS32(8);
    Reader r(w.bytes());
    {
        ChunkBlockRead outer(&r.stream);
        int32_t v = 0;
        EXPECT_TRUE(outer >> v);
        EXPECT_EQ(v, 1);
        {
            ChunkBlockRead inner(&r.stream);
            EXPECT_EQ(inner.getItemVersion(), 5);
            EXPECT_LE(inner.getEndPos(), outer.getEndPos());
            inner >> v; // reads one of three, skips the rest and the nested block
        }
        EXPECT_TRUE(outer >> v);
        EXPECT_EQ(v, 6);
    }
    EXPECT_EQ(r.stream.readS32(), 8);
}

TEST(ChunkBlock, TruncatedBlockFailsOnRead)
{
    Writer w;
    {
        ChunkBlockWrite b(&w.stream, 1);
        b << int32_t(1) << int32_t(2) << int32_t(3);
    }
    auto bytes = w.bytes();
    bytes.erase(bytes.end() - 6, bytes.end()); // cut in the middle of the second value
    Reader r(bytes);
    ChunkBlockRead rb(&r.stream);
    int32_t v = 0;
    EXPECT_TRUE(rb >> v);
    EXPECT_THROW(rb >> v, ChunkBlockError);
    EXPECT_EQ(v, 1);
}

TEST(ChunkBlock, ValueRunningPastTheEndIsAnError)
{
    // Count 1, but the end position leaves room for only two bytes.
    auto bytes = words({0xCB566362u, 2, 1, 1, 22, 0x11111111, 0x22222222});
    Reader r(bytes);
    ChunkBlockRead rb(&r.stream);
    int32_t v = 0;
    EXPECT_THROW(rb >> v, ChunkBlockError);
}

TEST(ChunkBlock, ShortCStringsAreCounted)
{
    Writer w;
    {
        ChunkBlockWrite b(&w.stream, 1);
        b << "Tube" << static_cast<const char*>(nullptr);
    }
    Reader r(w.bytes());
    ChunkBlockRead rb(&r.stream);
    EXPECT_EQ(rb.getItemCount(), 2);
    std::string a = "x", b = "x";
    EXPECT_TRUE(rb.readShortCString(a));
    EXPECT_TRUE(rb.readShortCString(b));
    EXPECT_EQ(a, "Tube");
    EXPECT_EQ(b, "");
}

TEST(ChunkBlock, ClosedOrFailedStorageFailsEveryOperation)
{
    MemoryStream closed; // never initialised: status 0
    EXPECT_THROW(ChunkBlockWrite b(&closed, 1), ChunkBlockError);
    EXPECT_THROW(ChunkBlockRead b(&closed), ChunkBlockError);
    QZ::GP::Stream noStorage;
    EXPECT_THROW(ChunkBlockWrite b(&noStorage, 1), ChunkBlockError);
    EXPECT_THROW(ChunkBlockRead b(&noStorage), ChunkBlockError);

    // A fixed buffer too small for the contents: the counted write fails.
    std::vector<uint8_t> small(22);
    MemoryStream s;
    s.init(IStorage::eWrite, static_cast<void*>(small.data()), small.size());
    ChunkBlockWrite b(&s, 1);
    EXPECT_THROW(b << int32_t(1), ChunkBlockError);
}

// The scoped close never throws; the checked close does, and a failure that
// the destructor met is still reported by the next checked operation.
TEST(ChunkBlock, ScopedCloseNeverThrowsAndFirstFailureWins)
{
    Writer w;
    {
        ChunkBlockWrite outer(&w.stream, 1);
        ChunkBlockWrite inner(&w.stream, 1);
        inner << int32_t(1);
    }
    auto bytes = w.bytes();
    bytes.erase(bytes.end() - 2, bytes.end());
    Reader r(bytes);
    ChunkBlockRead outer(&r.stream);
    {
        ChunkBlockRead inner(&r.stream); // its end lies beyond the data
    } // the destructor's seek fails silently, leaving the storage in error
    EXPECT_EQ(r.stream.getMemoryStorage().getStatus(), IStorage::eError);
    EXPECT_THROW(outer.endBlockRead(), ChunkBlockError);

    // Unwinding through open readers does not end the program, and the
    // exception that reaches the loader is the first one.
    Reader r2(bytes);
    struct First {};
    EXPECT_THROW(
        {
            ChunkBlockRead o(&r2.stream);
            ChunkBlockRead i(&r2.stream);
            throw First();
        },
        First);

    // An error raised inside a block is not cleared by the close's seek.
    Writer w3;
    {
        ChunkBlockWrite b(&w3.stream, 1);
        w3.stream.writeS32(5);
    }
    Reader r3(w3.bytes());
    ChunkBlockRead rb(&r3.stream);
    r3.stream.readS32();
    r3.stream.readS32(); // past the data: storage in error
    EXPECT_THROW(rb.checkReadState(), ChunkBlockError);
    EXPECT_THROW(rb.endBlockRead(), ChunkBlockError);
}

TEST(ChunkBlock, CheckedWriteCloseReportsFailure)
{
    std::vector<uint8_t> small(24);
    MemoryStream s;
    s.init(IStorage::eWrite, static_cast<void*>(small.data()), small.size());
    ChunkBlockWrite b(&s, 1);
    s.writeS32(1);
    s.writeS32(2); // does not fit: storage in error
    EXPECT_THROW(b.endBlockWrite(), ChunkBlockError);
}

// A header patch that cannot be written is a failed close, even though the
// seek back behind the block succeeds.
TEST(ChunkBlock, FailedHeaderPatchIsAFailedClose)
{
    // Refuses writes before the given position (as a medium that cannot be
    // rewritten would).
    struct AppendOnly : QZ::GP::MemoryStorage {
        int64_t firstWritable = 0;
        uint64_t write(const void* buffer, uint64_t count) override
        {
            if (getPos() < firstWritable) {
                setStatus(eError);
                return 0;
            }
            return MemoryStorage::write(buffer, count);
        }
    };
    for (bool checked : {true, false}) {
        AppendOnly storage;
        storage.init(IStorage::eReadWrite, 0, 256);
        QZ::GP::Stream stream(&storage);
        {
            ChunkBlockWrite b(&stream, 1);
            b << int32_t(7);
            storage.firstWritable = storage.getPos();
            if (checked) {
                EXPECT_THROW(b.endBlockWrite(), ChunkBlockError);
            }
        }
        EXPECT_EQ(storage.getStatus(), IStorage::eError);
    }
}

}  // namespace ChunkBlock_test
