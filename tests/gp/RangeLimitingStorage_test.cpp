/*
 * Checks a storage wrapper that shows a window, given by start and size, of another storage.
 * Wrapper and wrapped storage share one position, so the tests move either of them and look at the
 * other. The wrapped storage has to stand inside the window when init is called, which is why the
 * tests seek it first. Reads are cut at the window's end, seeks report through the status, and
 * writes are not limited.
 */
#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/RangeLimitingStorage_GP.h"

#include <gtest/gtest.h>

#include <vector>

namespace RangeLimitingStorage_test {

using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::RangeLimitingStorage;

namespace {

// 300 bytes whose value is their own index modulo 256, so a byte read back tells which offset it
// came from.
struct Fixture {
    Fixture()
        : bytes(300)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i);
        memory.init(IStorage::eReadWrite, bytes.data(), bytes.size());
    }
    std::vector<uint8_t> bytes;
    MemoryStorage memory;
};

// Counts its own destruction in an int of the test, which must outlive the object.
class DeletionCounter : public MemoryStorage {
public:
    explicit DeletionCounter(int& count)
        : m_count(count)
    {
    }
    ~DeletionCounter() override { ++m_count; }

private:
    int& m_count;
};

} // namespace

TEST(RangeLimitingStorage, ReadsStopAtTheWindowEnd)
{
    Fixture f;
    f.memory.seek(100, IStorage::eFromBegin);
    RangeLimitingStorage range;
    ASSERT_TRUE(range.init(100, 50, &f.memory, false));
    EXPECT_EQ(range.getStatus(), IStorage::eOk);
    EXPECT_EQ(range.getAccessMode(), IStorage::eReadWrite);
    EXPECT_EQ(range.getPos(), 0);
    EXPECT_EQ(range.getRemaining(), 50);
    std::vector<uint8_t> out(80);
    // 80 bytes are asked for, but only 150 - 100 = 50 lie between the position and the window's
    // end.
    EXPECT_EQ(range.read(out.data(), 80), 50u);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[49], 149);
    EXPECT_EQ(range.getPos(), 50);
    // At the end a read delivers nothing; reads leave the window's status.
    EXPECT_EQ(range.read(out.data(), 1), 0u);
    EXPECT_EQ(range.getStatus(), IStorage::eOk);
}

// The steps build on each other: each seek starts from the position the one before left behind, so
// rows cannot be reordered freely.
TEST(RangeLimitingStorage, SeekStatusRules)
{
    Fixture f;
    f.memory.seek(100, IStorage::eFromBegin);
    RangeLimitingStorage range;
    ASSERT_TRUE(range.init(100, 50, &f.memory, false));

    struct Step {
        int64_t offset;
        IStorage::eSeekMode mode;
        IStorage::eStatus status;
        // Position in the wrapped storage, that is window start plus window position: 10 back from
        // the end is 150 - 10 = 140. An error does not tell whether it moved: 60 back from the end
        // stays at 150, while 51 from the start goes on to 151.
        int64_t underlying;
    };
    const Step steps[] = {
        {0, IStorage::eFromEnd, IStorage::eEnd, 150},    // offsets count back from the window's end
        {60, IStorage::eFromEnd, IStorage::eError, 150}, // beyond the window: refused
        {10, IStorage::eFromEnd, IStorage::eOk, 140},
        {5, IStorage::eFromBegin, IStorage::eOk, 105},
        {-5, IStorage::eFromCurrent, IStorage::eOk, 100},
        {-1, IStorage::eFromCurrent, IStorage::eError, 99}, // before the window
        {-1, IStorage::eFromBegin, IStorage::eError, 99},   // negative absolute: refused
        {50, IStorage::eFromBegin, IStorage::eEnd, 150},
        {51, IStorage::eFromBegin, IStorage::eError, 151},
        {0, IStorage::eFromBegin, IStorage::eOk, 100},
    };
    for (const auto& s : steps) {
        range.seek(s.offset, s.mode);
        EXPECT_EQ(range.getStatus(), s.status) << s.offset << " mode " << s.mode;
        EXPECT_EQ(f.memory.getPos(), s.underlying) << s.offset << " mode " << s.mode;
    }
}

TEST(RangeLimitingStorage, OutsideTheWindowNothingIsReadAndPosIsMinusOne)
{
    Fixture f;
    f.memory.seek(120, IStorage::eFromBegin);
    RangeLimitingStorage range;
    ASSERT_TRUE(range.init(100, 50, &f.memory, false));
    // Moves the wrapped storage behind the wrapper's back, past the window's end at 150.
    f.memory.seek(160, IStorage::eFromBegin);
    uint8_t out[4];
    EXPECT_EQ(range.getPos(), -1);
    EXPECT_EQ(range.read(out, 4), 0u);
    uint64_t position = 0;
    EXPECT_FALSE(range.getStoragePos(position));
    // On failure the position is still written, but as the raw one of the wrapped storage, not
    // relative to the window. Check the return value before using it.
    EXPECT_EQ(position, 160u);
    f.memory.seek(110, IStorage::eFromBegin);
    EXPECT_TRUE(range.getStoragePos(position));
    EXPECT_EQ(position, 10u);
}

TEST(RangeLimitingStorage, UnderlyingBeforeTheWindowFailsInitAndDeletesAnOwnedStorage)
{
    int deleted = 0;
    // The last argument of init hands this object over, and init deletes it even when it fails.
    // The caller must not touch or delete it afterwards.
    auto* memory = new DeletionCounter(deleted);
    uint8_t bytes[10] = {};
    memory->init(IStorage::eRead, bytes, sizeof bytes);
    RangeLimitingStorage range;
    // A new storage stands at 0, before the window start of 5.
    EXPECT_FALSE(range.init(5, 2, memory, true));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(range.getStatus(), IStorage::eClosed);
    EXPECT_EQ(range.getAccessMode(), IStorage::eNoAccess);
    EXPECT_EQ(range.getUnderlyingStorage(), nullptr);

    // Beyond a limited window's end fails as well.
    MemoryStorage other;
    other.init(IStorage::eRead, bytes, sizeof bytes);
    other.seek(8, IStorage::eFromBegin);
    // The window ends at 2 + 5 = 7 and the position is 8. With size 6 the end is 8, and standing
    // exactly on the end is accepted.
    EXPECT_FALSE(range.init(2, 5, &other, false));
    EXPECT_TRUE(range.init(2, 6, &other, false));
}

TEST(RangeLimitingStorage, UnlimitedWindowAndUnlimitedWrites)
{
    Fixture f;
    f.memory.seek(290, IStorage::eFromBegin);
    RangeLimitingStorage range;
    // Size 0 means no upper limit, so the read ends with the data: 300 - 290 = 10 bytes.
    ASSERT_TRUE(range.init(290, 0, &f.memory, false));
    std::vector<uint8_t> out(20);
    EXPECT_EQ(range.read(out.data(), 20), 10u);
    EXPECT_EQ(range.getPos(), 10);

    MemoryStorage grow;
    grow.init(IStorage::eWrite, 16, 16);
    RangeLimitingStorage writer;
    ASSERT_TRUE(writer.init(0, 4, &grow, false));
    // The window is 4 bytes long, yet all 10 bytes are written: the size does not hold back
    // writes.
    EXPECT_EQ(writer.write(out.data(), 10), 10u);
    EXPECT_EQ(grow.getPos(), 10);
}

}  // namespace RangeLimitingStorage_test
