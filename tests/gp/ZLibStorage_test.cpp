/*
 * Exercises ZLibStorage, which deflates what is written to it into another storage and inflates
 * what is read, over MemoryStorage buffers. The tests compress known data, read it back through a
 * second ZLibStorage and check bytes, positions and status together, since a short read shows in
 * all three. Positions count uncompressed bytes. Seeking is emulated by reading forward or by
 * starting over, and the last test checks that logic alone with a small storage that counts its
 * rewinds.
 */
#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/ZLibStorage_GP.h"

#include "StorageTestData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace ZLibStorage_test {

using QZ::GP::EmulatedSeekingStorage;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::ZLibStorage;

using storage_test::Bytes;
using storage_test::makeData;

namespace {

// Compresses data through a ZLibStorage into the returned bytes, written in
// pieces of the given size.
Bytes compress(const Bytes& data, size_t piece)
{
    MemoryStorage out;
    out.init(IStorage::eWrite, 4096, 4096);
    ZLibStorage zlib;
    EXPECT_TRUE(zlib.init(&out));
    for (size_t at = 0; at < data.size(); at += piece) {
        // The last piece may be shorter: 1048576 bytes in pieces of 70001 make 14 full pieces and
        // one of 68562.
        const size_t n = std::min(piece, data.size() - at);
        EXPECT_EQ(zlib.write(data.data() + at, n), n);
    }
    EXPECT_EQ(zlib.getPos(), static_cast<int64_t>(data.size()));
    // Finishing the stream writes its last bytes into out, so the buffer and its length may be
    // taken only after this.
    zlib.deInit();
    return Bytes(out.getBuffer(), out.getBuffer() + out.getPos());
}

} // namespace

TEST(ZLibStorage, DeInitLeavesOneCompleteZlibStream)
{
    const Bytes data = makeData(100000, 1);
    const Bytes packed = compress(data, 100000);
    ASSERT_LT(packed.size(), data.size());
    // Any zlib reader takes it.
    Bytes check(data.size());
    // In: the room in the buffer. Out: the number of bytes inflated.
    uLongf checkSize = check.size();
    ASSERT_EQ(uncompress(check.data(), &checkSize, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(checkSize, data.size());
    EXPECT_EQ(check, data);

    Bytes copy = packed;
    MemoryStorage in;
    in.init(IStorage::eRead, copy.data(), copy.size());
    ZLibStorage reader;
    ASSERT_TRUE(reader.init(&in));
    Bytes back(data.size());
    EXPECT_EQ(reader.read(back.data(), back.size()), back.size());
    EXPECT_EQ(back, data);
}

TEST(ZLibStorage, LargeDataWithBackwardAndForwardSeeks)
{
    const Bytes data = makeData(1 << 20, 2);
    Bytes packed = compress(data, 70001);
    MemoryStorage in;
    in.init(IStorage::eRead, packed.data(), packed.size());
    ZLibStorage reader;
    ASSERT_TRUE(reader.init(&in));

    Bytes buffer(1000);
    EXPECT_EQ(reader.read(buffer.data(), 1000), 1000u);
    // The reader stands at 1000, so this already goes backward.
    reader.seek(10, IStorage::eFromBegin);
    EXPECT_EQ(reader.getPos(), 10);
    EXPECT_EQ(reader.read(buffer.data(), 100), 100u);
    EXPECT_EQ(std::memcmp(buffer.data(), data.data() + 10, 100), 0);

    // Forward far, then back again (restarting the inflater), then relative.
    const int64_t far = 900000;
    reader.seek(far, IStorage::eFromBegin);
    EXPECT_EQ(reader.getPos(), far);
    EXPECT_EQ(reader.read(buffer.data(), 1000), 1000u);
    EXPECT_EQ(std::memcmp(buffer.data(), data.data() + far, 1000), 0);
    // From 901000 back to 301000.
    reader.seek(-600000, IStorage::eFromCurrent);
    EXPECT_EQ(reader.getPos(), far + 1000 - 600000);
    EXPECT_EQ(reader.read(buffer.data(), 1000), 1000u);
    EXPECT_EQ(std::memcmp(buffer.data(), data.data() + far + 1000 - 600000, 1000), 0);
    EXPECT_EQ(reader.getStatus(), IStorage::eOk);

    // Reading the rest ends exactly at the stream's end: status 2.
    const int64_t rest = static_cast<int64_t>(data.size()) - reader.getPos();
    // The reader stands at 302000, which leaves 746576 bytes. Asking for exactly that many gives
    // eEnd; asking for more than is left would give eError.
    Bytes tail(static_cast<size_t>(rest));
    EXPECT_EQ(reader.read(tail.data(), tail.size()), tail.size());
    EXPECT_EQ(reader.getStatus(), IStorage::eEnd);
    EXPECT_EQ(std::memcmp(tail.data(), data.data() + data.size() - tail.size(), tail.size()), 0);
    // Past the end: nothing, status 3.
    EXPECT_EQ(reader.read(buffer.data(), 1), 0u);
    EXPECT_EQ(reader.getStatus(), IStorage::eError);
}

TEST(ZLibStorage, SeekFromTheEndIsImpossible)
{
    Bytes packed = compress(makeData(100, 3), 100);
    MemoryStorage in;
    in.init(IStorage::eRead, packed.data(), packed.size());
    ZLibStorage reader;
    ASSERT_TRUE(reader.init(&in));
    // The uncompressed length is not known before everything is inflated, so there is no end to
    // count from.
    reader.seek(0, IStorage::eFromEnd);
    EXPECT_EQ(reader.getStatus(), IStorage::eError);
    // A relative seek is refused in error, an absolute one recovers.
    reader.seek(1, IStorage::eFromCurrent);
    EXPECT_EQ(reader.getStatus(), IStorage::eError);
    reader.seek(5, IStorage::eFromBegin);
    EXPECT_EQ(reader.getStatus(), IStorage::eOk);
    EXPECT_EQ(reader.getPos(), 5);
    // Beyond the data: status 3.
    reader.seek(101, IStorage::eFromBegin);
    EXPECT_EQ(reader.getStatus(), IStorage::eError);
}

TEST(ZLibStorage, StreamEndingEarlyEndsTheRead)
{
    const Bytes data = makeData(50000, 4);
    const Bytes packed = compress(data, 50000);
    struct Case {
        const char* name;
        Bytes input;
    };
    Bytes truncated(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    Bytes corrupt = packed;
    // XOR with a nonzero mask is sure to change the byte, whatever it was. The damage lies inside
    // the compressed data, behind the intact stream header.
    corrupt[corrupt.size() / 3] ^= 0x55;
    corrupt[corrupt.size() / 3 + 1] ^= 0xAA;
    Bytes garbage(1000, 0xFF);
    const Case cases[] = {
        {"truncated", truncated},
        {"corrupt", corrupt},
        {"not zlib", garbage},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        Bytes input = c.input;
        MemoryStorage in;
        in.init(IStorage::eRead, input.data(), input.size());
        ZLibStorage reader;
        // Init succeeds even for garbage and empty input; bad data shows only when it is read.
        ASSERT_TRUE(reader.init(&in));
        // Twice the size of the data, so no case can fill the request and the count must come back
        // short.
        Bytes out(data.size() * 2);
        const uint64_t got = reader.read(out.data(), out.size());
        EXPECT_LT(got, out.size()) << c.name;
        EXPECT_EQ(reader.getStatus(), IStorage::eError) << c.name;
        // The position moves only by the bytes delivered, also when the read fails.
        EXPECT_EQ(reader.getPos(), static_cast<int64_t>(got)) << c.name;
    }
    // A complete stream read with a larger request ends at its end too.
    Bytes input = packed;
    MemoryStorage in;
    in.init(IStorage::eRead, input.data(), input.size());
    ZLibStorage reader;
    ASSERT_TRUE(reader.init(&in));
    Bytes out(data.size() + 10);
    // All 50000 bytes arrive, but the request was 10 larger, so the status is eError and not eEnd.
    EXPECT_EQ(reader.read(out.data(), out.size()), data.size());
    EXPECT_EQ(reader.getStatus(), IStorage::eError);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);
}

TEST(ZLibStorage, StartsWhereTheUnderlyingStorageStoodAndRefusesWritesAfterFinishing)
{
    MemoryStorage out;
    out.init(IStorage::eReadWrite, 256, 256);
    out.write("head", 4);
    ZLibStorage writer;
    ASSERT_TRUE(writer.init(&out));
    EXPECT_EQ(writer.write("hello hello hello", 17), 17u);
    // A write of no bytes finishes the stream: the status stays eOk, but the next write is
    // refused.
    EXPECT_EQ(writer.write(nullptr, 0), 0u);
    EXPECT_EQ(writer.getStatus(), IStorage::eOk);
    EXPECT_EQ(writer.write("x", 1), 0u);
    EXPECT_EQ(writer.getStatus(), IStorage::eError);
    writer.deInit();
    // This length includes the four bytes of "head" before the stream.
    const int64_t end = out.getPos();

    MemoryStorage in;
    in.init(IStorage::eRead, out.getBuffer(), static_cast<uint64_t>(end));
    in.seek(4, IStorage::eFromBegin);
    ZLibStorage reader;
    ASSERT_TRUE(reader.init(&in));
    char text[18] = {};
    EXPECT_EQ(reader.read(text, 17), 17u);
    EXPECT_STREQ(text, "hello hello hello");
    // Going back from 17 to 6 restarts the stream, which must begin again at offset 4 of the
    // underlying storage. A restart at 0 would feed "head" to the inflater.
    reader.seek(6, IStorage::eFromBegin);
    EXPECT_EQ(reader.read(text, 5), 5u);
    EXPECT_EQ(std::string(text, 5), "hello");
}

namespace {

// Serves the bytes 0, 1, 2, ... forward only, counting rewinds.
class ForwardOnly : public EmulatedSeekingStorage {
public:
    explicit ForwardOnly(int64_t size)
        : m_size(size)
    {
        m_eStatus = eOk;
        m_eAccessMode = eRead;
    }
    uint64_t read(void* buffer, uint64_t count) override
    {
        if (!isOk())
            return 0;
        // The position never passes m_size, so the difference is not negative. With 10 bytes left,
        // a request for 100 yields 10 and sets eError; a request for exactly 10 leaves the status
        // at eOk.
        const uint64_t n = std::min<uint64_t>(count, static_cast<uint64_t>(m_size - m_pos));
        // Each byte is its own position modulo 256, so one byte read shows where the storage
        // stands.
        for (uint64_t i = 0; i < n; ++i)
            static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>(m_pos + static_cast<int64_t>(i));
        m_pos += static_cast<int64_t>(n);
        if (n < count)
            m_eStatus = eError;
        return n;
    }
    uint64_t write(const void*, uint64_t) override { return 0; }
    int64_t getPos() const override { return m_pos; }
    // Clears an error as well, so a seek that starts over can recover from a failed read.
    bool rewind() override
    {
        ++rewinds;
        m_pos = 0;
        m_eStatus = eOk;
        return true;
    }
    int rewinds = 0;

private:
    int64_t m_size;
    int64_t m_pos = 0;
};

} // namespace

TEST(EmulatedSeekingStorage, ForwardSkipsAndBackwardRewinds)
{
    ForwardOnly storage(1000000);
    storage.seek(300000, IStorage::eFromBegin);
    EXPECT_EQ(storage.getPos(), 300000);
    // A forward seek reads and discards the bytes between, without starting over.
    EXPECT_EQ(storage.rewinds, 0);
    storage.seek(1000, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getPos(), 301000);
    EXPECT_EQ(storage.rewinds, 0);
    storage.seek(7, IStorage::eFromBegin);
    // One rewind, then seven bytes skipped.
    EXPECT_EQ(storage.rewinds, 1);
    uint8_t b = 0;
    storage.read(&b, 1);
    EXPECT_EQ(b, 7);
    // The position is 8 after the read, so the target would be -92, before the beginning.
    storage.seek(-100, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    // The skip stops where the data ends, which leaves the position at 1000000.
    storage.seek(2000000, IStorage::eFromBegin);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.getPos(), 1000000);
    storage.seek(0, IStorage::eFromEnd);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
}

}  // namespace ZLibStorage_test
