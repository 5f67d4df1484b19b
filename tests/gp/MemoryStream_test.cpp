/*
 * Checks a memory buffer that behaves like a file, and the stream that reads and writes typed
 * values through it. The storage either works on a caller's buffer, which cannot grow, or owns one
 * that may grow by a step or a factor. Each read, write and seek leaves a status behind, and the
 * tests follow status, position and size together. An absolute seek to a valid place is what
 * brings a storage back from an error.
 */
#include "gp/src/Common/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace MemoryStream_test {

using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::MemoryStream;

TEST(MemoryStorage, ExternalBufferTakesWhatFitsAndNeverGrows)
{
    uint8_t buffer[10] = {};
    const uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    MemoryStorage storage;
    ASSERT_TRUE(storage.init(IStorage::eWrite, buffer, sizeof buffer));
    // A write that does not fit is not rejected whole: 10 of 12 bytes are stored, and the error
    // shows in the status.
    EXPECT_EQ(storage.write(src, 12), 10u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.getBuffer(), buffer);
    EXPECT_EQ(storage.getSize(), 10u);
    EXPECT_EQ(storage.getPos(), 10);
    EXPECT_EQ(std::memcmp(buffer, src, 10), 0);
}

TEST(MemoryStorage, GrowsToMultiplesOfTheStepKeepingTheData)
{
    MemoryStorage storage;
    ASSERT_TRUE(storage.init(IStorage::eReadWrite, 0, 128));
    EXPECT_EQ(storage.getSize(), 128u);
    std::vector<uint8_t> first(100), second(30);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(storage.write(first.data(), first.size()), 100u);
    EXPECT_EQ(storage.write(second.data(), second.size()), 30u);
    // 100 + 30 = 130 bytes exceed 128, so the size goes to the next multiple, 256.
    EXPECT_EQ(storage.getSize(), 256u);
    EXPECT_EQ(storage.getPos(), 130);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    // Growing may move the data, so the buffer is fetched again and the first block compared.
    EXPECT_EQ(std::memcmp(storage.getBuffer(), first.data(), 100), 0);
}

TEST(MemoryStorage, GrowsByFactor)
{
    struct Case {
        uint64_t initial;
        float factor;
        uint64_t write;
        uint64_t size;
    };
    // Each round adds size times factor until the write fits. When that adds nothing, as with 10
    // and 1e-9, repeating would never end, so the size jumps to the 50 bytes needed.
    const Case cases[] = {
        {262144, 1.0f, 300000, 524288},   // the session chunk: doubles
        {262144, 1.0f, 1100000, 2097152}, // doubles three times
        {1000, 0.5f, 2000, 2250},         // 1000 -> 1500 -> 2250
        {0, 1.0f, 77, 77},                // an empty buffer starts at what is needed
        {10, 1e-9f, 50, 50},              // a factor too small to add anything still ends
    };
    // Must be at least as long as the largest write in the table.
    std::vector<uint8_t> data(1100000, 0x5A);
    for (const auto& c : cases) {
        MemoryStorage storage;
        ASSERT_TRUE(storage.init(IStorage::eWrite, c.initial, c.factor));
        EXPECT_EQ(storage.write(data.data(), c.write), c.write);
        EXPECT_EQ(storage.getSize(), c.size) << c.initial << " x" << c.factor;
        EXPECT_EQ(storage.getPos(), static_cast<int64_t>(c.write));
    }
}

TEST(MemoryStorage, FixedOwnedBufferRefusesToGrow)
{
    MemoryStorage storage;
    // A step of 0 means the storage owns its buffer but may not enlarge it.
    ASSERT_TRUE(storage.init(IStorage::eWrite, 8, uint64_t(0)));
    const uint8_t src[12] = {};
    EXPECT_EQ(storage.write(src, 12), 8u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.getSize(), 8u);
}

TEST(MemoryStorage, StatusModelOfReadsAndSeeks)
{
    uint8_t buffer[4] = {1, 2, 3, 4};
    uint8_t out[4];
    MemoryStorage storage;
    EXPECT_EQ(storage.getStatus(), IStorage::eClosed);
    EXPECT_EQ(storage.getPos(), -1);
    EXPECT_EQ(storage.read(out, 1), 0u);

    storage.init(IStorage::eRead, buffer, 4);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    EXPECT_EQ(storage.read(out, 4), 4u);
    // The end is reported as soon as the last byte has been read, not on the first read beyond it.
    EXPECT_EQ(storage.getStatus(), IStorage::eEnd);
    EXPECT_EQ(storage.read(out, 1), 0u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    // A relative seek is refused on an error, an absolute one clears it.
    storage.seek(-1, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.getPos(), 4);
    storage.seek(0, IStorage::eFromBegin);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    EXPECT_EQ(storage.getPos(), 0);

    storage.seek(0, IStorage::eFromEnd);
    EXPECT_EQ(storage.getStatus(), IStorage::eEnd);
    EXPECT_EQ(storage.getPos(), 4);
    storage.seek(-1, IStorage::eFromBegin);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    // A refused seek sets the error but does not move the position.
    EXPECT_EQ(storage.getPos(), 4);
    storage.seek(2, IStorage::eFromBegin);
    storage.seek(1, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getPos(), 3);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    storage.seek(2, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    // 3 + 2 = 5 lies past the 4 bytes, so the position stays at 3.
    EXPECT_EQ(storage.getPos(), 3);

    // A short read delivers what is there.
    storage.seek(2, IStorage::eFromBegin);
    EXPECT_EQ(storage.read(out, 4), 2u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.getPos(), 4);
}

TEST(MemoryStorage, SeeksWith64BitOffsetsNeverWrap)
{
    uint8_t buffer[4] = {};
    MemoryStorage storage;
    storage.init(IStorage::eRead, buffer, 4);
    // The low 32 bits of this value are zero. An offset cut to 32 bits would become a valid seek
    // by 0, and the error expected below would not appear.
    const int64_t huge = int64_t(1) << 62;
    for (auto mode : {IStorage::eFromBegin, IStorage::eFromCurrent, IStorage::eFromEnd}) {
        // Clears the previous error first. Otherwise the relative mode would be refused for that
        // error and not for its offset.
        storage.seek(1, IStorage::eFromBegin);
        storage.seek(huge, mode);
        EXPECT_EQ(storage.getStatus(), IStorage::eError);
        storage.seek(1, IStorage::eFromBegin);
        storage.seek(-huge, mode);
        EXPECT_EQ(storage.getStatus(), IStorage::eError);
        EXPECT_EQ(storage.getPos(), 1);
    }
}

TEST(MemoryStorage, LockedAreaStaysInPlaceAndBlocksGrowth)
{
    MemoryStorage storage;
    ASSERT_TRUE(storage.init(IStorage::eReadWrite, 16, 16));
    storage.seek(8, IStorage::eFromBegin);
    uint8_t* area = storage.lockArea(20);
    ASSERT_NE(area, nullptr);
    // The area starts at 8 and needs 20 bytes, so 28 rounds up to 32.
    EXPECT_EQ(storage.getSize(), 32u);
    EXPECT_EQ(area, storage.getBuffer() + 8);
    // Locking does not advance the position.
    EXPECT_EQ(storage.getPos(), 8);
    std::memset(area, 0xEE, 20);

    // While locked, even a growing buffer refuses to move.
    storage.seek(30, IStorage::eFromBegin);
    const uint8_t src[8] = {};
    // Only bytes 30 and 31 are left in the 32, so 2 of 8 are taken.
    EXPECT_EQ(storage.write(src, 8), 2u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.getSize(), 32u);
    EXPECT_EQ(storage.lockArea(64), nullptr);

    storage.unlockArea();
    // The failed write left the position at 32 and an error, and this seek undoes both.
    storage.seek(30, IStorage::eFromBegin);
    EXPECT_EQ(storage.write(src, 8), 8u);
    // 30 + 8 = 38 rounds up to 48.
    EXPECT_EQ(storage.getSize(), 48u);
    EXPECT_EQ(storage.getBuffer()[8], 0xEE);
    // Bytes 8 and 27 are the first and last of the 20 filled through the lock, so the area
    // survived the growth.
    EXPECT_EQ(storage.getBuffer()[27], 0xEE);
}

TEST(MemoryStorage, LockAreaOnFixedBufferFails)
{
    uint8_t buffer[4];
    MemoryStorage storage;
    storage.init(IStorage::eWrite, buffer, 4);
    // Exactly the whole buffer still fits, and the area is the caller's memory itself.
    EXPECT_EQ(storage.lockArea(4), buffer);
    storage.unlockArea();
    EXPECT_EQ(storage.lockArea(5), nullptr);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
}

TEST(MemoryStorage, ReserveGrowsToTheRequestedSize)
{
    MemoryStorage storage;
    storage.init(IStorage::eWrite, 10, 10);
    EXPECT_TRUE(storage.reserve(5));
    // A request below the current size does not shrink the buffer.
    EXPECT_EQ(storage.getSize(), 10u);
    EXPECT_TRUE(storage.reserve(25));
    EXPECT_EQ(storage.getSize(), 30u);
    uint8_t buffer[4];
    MemoryStorage fixed;
    fixed.init(IStorage::eWrite, buffer, 4);
    EXPECT_FALSE(fixed.reserve(5));
}

TEST(MemoryStorage, DeInitClosesAndAllowsReuse)
{
    MemoryStorage storage;
    storage.init(IStorage::eWrite, 64, 64);
    storage.write("abc", 3);
    storage.deInit();
    EXPECT_EQ(storage.getStatus(), IStorage::eClosed);
    EXPECT_EQ(storage.getAccessMode(), IStorage::eNoAccess);
    EXPECT_EQ(storage.getBuffer(), nullptr);
    EXPECT_EQ(storage.getSize(), 0u);
    EXPECT_EQ(storage.getPos(), -1);
    EXPECT_EQ(storage.write("abc", 3), 0u);
    storage.init(IStorage::eRead, 4, 4);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
}

TEST(MemoryStream, WritesThenReadsBackThroughItsOwnStorage)
{
    MemoryStream stream;
    EXPECT_EQ(stream.getStorage(), &stream.getMemoryStorage());
    ASSERT_TRUE(stream.init(IStorage::eReadWrite, 128, 128));
    stream.writeS32(-5);
    stream.writeString("amp");
    stream.writeF64(0.25);
    const int64_t length = stream.getPos();
    // The string takes a 4-byte length plus its 3 characters, without a terminator, which makes 19
    // bytes in total.
    EXPECT_EQ(length, 4 + 4 + 3 + 8);

    MemoryStream reader;
    // The reader works directly on the writer's memory, so the writer must stay alive and must not
    // grow meanwhile.
    ASSERT_TRUE(reader.init(IStorage::eRead, stream.getBuffer(), static_cast<uint64_t>(length)));
    EXPECT_EQ(reader.readS32(), -5);
    EXPECT_EQ(reader.readString(), "amp");
    EXPECT_EQ(reader.readF64(), 0.25);
    // Having read exactly the written length, the reader stands at the end without an error.
    EXPECT_EQ(reader.getMemoryStorage().getStatus(), IStorage::eEnd);
    reader.deInit();
    EXPECT_EQ(reader.getMemoryStorage().getStatus(), IStorage::eClosed);
}

TEST(MemoryStorage, PositionsPastFourGiBOnAnExternalBuffer)
{
    // Address space only: pages are touched just where the test writes.
    const uint64_t size = (uint64_t(5) << 30);
    void* space = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED)
        GTEST_SKIP() << "no address space for the test";
    {
        // The inner block ends the stream before the memory under it is unmapped.
        QZ::GP::MemoryStream stream;
        stream.init(IStorage::eReadWrite, space, size);
        // Beyond 32 bits: cut to 32 bits, this position would land at 0.5 GiB.
        const int64_t far = (int64_t(9) << 29); // 4.5 GiB
        stream.getMemoryStorage().seek(far, IStorage::eFromBegin);
        EXPECT_EQ(stream.getPos(), far);
        stream.writeU32(0xA1B2C3D4);
        EXPECT_EQ(stream.getPos(), far + 4);
        stream.getMemoryStorage().seek(-4, IStorage::eFromCurrent);
        EXPECT_EQ(stream.readU32(), 0xA1B2C3D4u);
        // 5 GiB minus 4.5 GiB minus the 4 bytes just read leaves 536870908.
        EXPECT_EQ(stream.getMemoryStorage().getRemaining(), static_cast<int64_t>(size) - far - 4);
        stream.getMemoryStorage().seek(-1, IStorage::eFromEnd);
        EXPECT_EQ(stream.getPos(), static_cast<int64_t>(size) - 1);
    }
    ::munmap(space, size);
}

TEST(MemoryStorage, InitAgainReleasesTheOwnedBuffer)
{
    // Leak checking shows an owned buffer that a second init dropped.
    MemoryStorage storage;
    ASSERT_TRUE(storage.init(IStorage::eWrite, 128, 128));
    storage.write("abc", 3);
    // No deInit comes in between, so init itself has to free the 128 bytes and reset position and
    // status.
    ASSERT_TRUE(storage.init(IStorage::eRead, 64, 0.5f));
    EXPECT_EQ(storage.getSize(), 64u);
    EXPECT_EQ(storage.getPos(), 0);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    uint8_t external[4] = {9, 8, 7, 6};
    ASSERT_TRUE(storage.init(IStorage::eRead, external, sizeof external));
    // The external array is on the stack, so the storage must not treat it as its own and free it.
    EXPECT_FALSE(storage.ownsBuffer());
    EXPECT_EQ(storage.getBuffer(), external);
}

}  // namespace MemoryStream_test
