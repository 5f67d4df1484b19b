/*
 * Pins the byte layout and failure behaviour of Stream's typed reads and writes by running them
 * over in-memory storages. Output is captured in a growing storage and compared with literal
 * bytes; input comes from small byte vectors opened for reading. Success and failure are judged
 * from the storage, through getStatus and getPos, as well as from the values returned. Two storage
 * subclasses expose what the plain one can't: how many calls reach it, and how strings are read
 * when the remaining size is unknown.
 */
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Stream_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Stream_test {

using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::MemoryStream;
using QZ::GP::Stream;
namespace Endian = QZ::GP::Endian;

namespace {

using Bytes = std::vector<uint8_t>;

// Counts storage calls and records what reaches the storage.
class RecordingStorage : public MemoryStorage {
public:
    // Open from construction, so a test can hand it straight to a Stream. The casts select the
    // size overload of init: a bare 0 would convert to a buffer pointer just as well.
    RecordingStorage() { init(eReadWrite, uint64_t(0), uint64_t(64)); }
    uint64_t read(void* b, uint64_t n) override
    {
        // Counted before forwarding, so a call that transfers nothing still shows up in the total.
        ++reads;
        return MemoryStorage::read(b, n);
    }
    uint64_t write(const void* b, uint64_t n) override
    {
        ++writes;
        return MemoryStorage::write(b, n);
    }
    // Copies up to the current position, not up to the end of the data, so call it before seeking
    // back. The storage must be open, since a closed one reports position -1.
    Bytes written() const { return Bytes(getBuffer(), getBuffer() + getPos()); }
    int reads = 0;
    int writes = 0;
};

// A storage that cannot tell how much it holds (like a decompressor).
class OpaqueStorage : public MemoryStorage {
public:
    // With -1 a string length can't be compared with what is left; only reading on shows whether
    // the bytes exist. Everything else, the end of the data included, still comes from
    // MemoryStorage.
    int64_t getRemaining() const override { return -1; }
};

// Sets the order before fn runs, though fn may change it again midway. The result is a copy and
// outlives the local storage.
Bytes writeWith(Endian::eByteOrder order, const std::function<void(Stream&)>& fn)
{
    RecordingStorage storage;
    Stream stream(&storage);
    stream.setByteOrder(order);
    fn(stream);
    return storage.written();
}

// readBack returns the outcome of its comparison instead of the value, which lets rows of
// different types share one signature.
struct PrimitiveCase {
    const char* name;
    std::function<void(Stream&)> write;
    std::function<bool(Stream&)> readBack;
    Bytes little;
    Bytes big;
};

} // namespace

// Reading starts from the literal bytes, not from what the write produced, so an error made
// symmetrically in both directions can't cancel itself out.
TEST(Stream, EveryPrimitiveInBothByteOrdersByteForByte)
{
    // Values are chosen so that a swap shows: 258 is 0x0102 and -257 is 0xFEFF, giving FF FE in
    // little-endian order. In String the 32-bit length follows the byte order and the characters
    // don't; ShortCString has a one-byte length, so both its images are equal.
    const std::vector<PrimitiveCase> cases = {
        {"U8", [](Stream& s) { s.writeU8(0xAB); }, [](Stream& s) { return s.readU8() == 0xAB; }, {0xAB}, {0xAB}},
        {"S8", [](Stream& s) { s.writeS8(-128); }, [](Stream& s) { return s.readS8() == -128; }, {0x80}, {0x80}},
        {"Bool", [](Stream& s) { s.writeBoolean(true); }, [](Stream& s) { return s.readBoolean(); }, {0x01}, {0x01}},
        {"U16", [](Stream& s) { s.writeU16(258); }, [](Stream& s) { return s.readU16() == 258; }, {0x02, 0x01}, {0x01, 0x02}},
        {"S16", [](Stream& s) { s.writeS16(-257); }, [](Stream& s) { return s.readS16() == -257; }, {0xFF, 0xFE}, {0xFE, 0xFF}},
        {"U32", [](Stream& s) { s.writeU32(1); }, [](Stream& s) { return s.readU32() == 1; }, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"S32", [](Stream& s) { s.writeS32(-2); }, [](Stream& s) { return s.readS32() == -2; },
         {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"F32", [](Stream& s) { s.writeF32(1.0f); }, [](Stream& s) { return s.readF32() == 1.0f; },
         {0, 0, 0x80, 0x3F}, {0x3F, 0x80, 0, 0}},
        {"F64", [](Stream& s) { s.writeF64(1.0); }, [](Stream& s) { return s.readF64() == 1.0; },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"F64 pattern", [](Stream& s) { s.writeF64(-1.0 / 3.0); }, [](Stream& s) { return s.readF64() == -1.0 / 3.0; },
         {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xD5, 0xBF}, {0xBF, 0xD5, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}},
        {"Raw never swapped", [](Stream& s) { s.writeRaw("\x01\x02\x03", 3); },
         [](Stream& s) {
             char b[3];
             return s.readRaw(b, 3) == 3 && std::memcmp(b, "\x01\x02\x03", 3) == 0;
         },
         {1, 2, 3}, {1, 2, 3}},
        {"String", [](Stream& s) { s.writeString("ab"); }, [](Stream& s) { return s.readString() == "ab"; },
         {2, 0, 0, 0, 'a', 'b'}, {0, 0, 0, 2, 'a', 'b'}},
        {"ShortCString", [](Stream& s) { s.writeShortCString("xyz"); },
         [](Stream& s) {
             // The caller owns the returned array, hence the array form of unique_ptr. strcmp
             // relies on a terminator that the reader adds, as the stored bytes have none.
             std::unique_ptr<char[]> p(s.readShortCString());
             return std::strcmp(p.get(), "xyz") == 0;
         },
         {3, 'x', 'y', 'z'}, {3, 'x', 'y', 'z'}},
    };
    for (const auto& c : cases) {
        for (auto order : {Endian::eLittleEndian, Endian::eBigEndian}) {
            const Bytes expected = order == Endian::eLittleEndian ? c.little : c.big;
            EXPECT_EQ(writeWith(order, c.write), expected) << c.name << " order " << order;
            Bytes data = expected;
            MemoryStorage storage;
            storage.init(IStorage::eRead, data.data(), data.size());
            Stream stream(&storage);
            stream.setByteOrder(order);
            EXPECT_TRUE(c.readBack(stream)) << c.name << " order " << order;
            // eEnd shows that the read consumed the whole image, which the returned value alone
            // would not prove.
            EXPECT_EQ(storage.getStatus(), IStorage::eEnd) << c.name;
        }
    }
}

// No order is set, so the little-endian default applies: 0x02 counts as true although writing true
// gives 0x01, 0x80 becomes -128, and FF FE is 0xFEFF, or -257.
TEST(Stream, ReadsSignExtendAndBooleanAcceptsAnyNonZero)
{
    Bytes data = {0x02, 0x80, 0xFF, 0xFE};
    MemoryStorage storage;
    storage.init(IStorage::eRead, data.data(), data.size());
    Stream stream(&storage);
    EXPECT_TRUE(stream.readBoolean());
    EXPECT_EQ(stream.readS8(), -128);
    EXPECT_EQ(stream.readS16(), -257);
}

// The order is applied at each transfer: the first value stays 02 01 after the switch, and the
// second comes out as 01 02.
TEST(Stream, ByteOrderMayChangeBetweenTransfers)
{
    const Bytes bytes = writeWith(Endian::eLittleEndian, [](Stream& s) {
        s.writeU16(0x0102);
        s.setByteOrder(Endian::eBigEndian);
        s.writeU16(0x0102);
    });
    EXPECT_EQ(bytes, (Bytes{0x02, 0x01, 0x01, 0x02}));
}

TEST(Stream, StorageSetLaterIsUsedAndNotOwned)
{
    // Declared outside the inner block so that it is still there to inspect once the stream has
    // been destroyed.
    RecordingStorage storage;
    {
        Stream stream;
        EXPECT_EQ(stream.getStorage(), nullptr);
        EXPECT_EQ(stream.getByteOrder(), Endian::eLittleEndian);
        stream.setStorage(&storage);
        EXPECT_EQ(stream.writeU32(7), 4u);
    }
    // The stream's destruction left the storage open and intact.
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    EXPECT_EQ(storage.written(), (Bytes{7, 0, 0, 0}));
}

// An empty string is just its length field. A further zero-length call for the characters would
// raise either counter to 2.
TEST(Stream, EmptyStringIsOneStorageCallEachWay)
{
    RecordingStorage storage;
    Stream stream(&storage);
    stream.writeString(std::string());
    EXPECT_EQ(storage.writes, 1);
    EXPECT_EQ(storage.written(), (Bytes{0, 0, 0, 0}));
    storage.seek(0, IStorage::eFromBegin);
    EXPECT_EQ(stream.readString(), "");
    EXPECT_EQ(storage.reads, 1);
}

TEST(Stream, StringBytesAreKeptAsTheyAre)
{
    // The explicit length keeps the embedded NUL; without it the string would end after "a". The
    // byte 0xA5 must come back without any text conversion.
    const std::string text("a\0\xA5z", 4);
    RecordingStorage storage;
    Stream stream(&storage);
    stream.writeString(text);
    storage.seek(0, IStorage::eFromBegin);
    EXPECT_EQ(stream.readString(), text);
}

// The length byte can hold at most 255, so 300 characters give 1 + 255 bytes and the last 45 are
// dropped. Null is written like an empty string, and reading that back yields an allocated empty
// string, not null.
TEST(Stream, ShortCStringCutsAt255AndNullWritesZero)
{
    const std::string longText(300, 'q');
    const Bytes cut = writeWith(Endian::eLittleEndian, [&](Stream& s) { s.writeShortCString(longText.c_str()); });
    ASSERT_EQ(cut.size(), 256u);
    EXPECT_EQ(cut[0], 255);
    EXPECT_EQ(std::string(cut.begin() + 1, cut.end()), std::string(255, 'q'));

    EXPECT_EQ(writeWith(Endian::eLittleEndian, [](Stream& s) { s.writeShortCString(nullptr); }), Bytes{0});

    Bytes zero = {0};
    MemoryStorage storage;
    storage.init(IStorage::eRead, zero.data(), zero.size());
    Stream stream(&storage);
    std::unique_ptr<char[]> p(stream.readShortCString());
    EXPECT_EQ(p[0], '\0');
}

// Two bytes can't fill a 32-bit value, and the result is 0 rather than 0x0201 built from the part
// that was there.
TEST(Stream, ShortReadSetsErrorAndYieldsZero)
{
    Bytes two = {1, 2};
    MemoryStorage storage;
    storage.init(IStorage::eRead, two.data(), two.size());
    Stream stream(&storage);
    EXPECT_EQ(stream.readU32(), 0u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    // A failed storage transfers nothing further.
    EXPECT_EQ(stream.readU8(), 0u);
}

// As signed values the lengths are -1, 5 with two bytes left, and 2147483647. A known remaining
// size lets the first three be refused at once; with an unknown size the oversized one has to fail
// when the data runs out.
TEST(Stream, CorruptStringLengthsFailWithoutAllocating)
{
    struct Case {
        const char* name;
        Bytes data;
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false},
        {"past the end", {5, 0, 0, 0, 'a', 'b'}, false},
        {"near 2^31", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false},
        {"negative, unknown size", {0x00, 0x00, 0x00, 0x80}, true},
        {"near 2^31, unknown size", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, true},
    };
    for (const auto& c : cases) {
        Bytes data = c.data;
        std::unique_ptr<MemoryStorage> storage(c.opaque ? new OpaqueStorage : new MemoryStorage);
        storage->init(IStorage::eRead, data.data(), data.size());
        Stream stream(storage.get());
        EXPECT_EQ(stream.readString(), "") << c.name;
        EXPECT_EQ(storage->getStatus(), IStorage::eError) << c.name;
        // Position 4 is just behind the length field. It is checked only for a known size, because
        // otherwise characters may be consumed before the shortage is noticed.
        if (!c.opaque) {
            EXPECT_EQ(storage->getPos(), 4) << c.name << ": nothing consumed past the length";
        }
    }
}

// The valid counterpart of the unknown-size failures above: a long string must arrive whole, and
// eEnd shows that all 4 + 200000 bytes were used.
TEST(Stream, StringFromStorageOfUnknownSizeReadsInPieces)
{
    const std::string text(200000, 'k');
    MemoryStream out;
    out.init(IStorage::eWrite, 0, 4096);
    out.writeString(text);
    OpaqueStorage storage;
    storage.init(IStorage::eRead, out.getBuffer(), static_cast<uint64_t>(out.getPos()));
    Stream in(&storage);
    EXPECT_EQ(in.readString(), text);
    EXPECT_EQ(storage.getStatus(), IStorage::eEnd);
}

// The storage is never initialised. Its status has to stay eClosed instead of turning into eError,
// so callers can tell the two apart.
TEST(Stream, OperationsOnAClosedStorageTransferNothing)
{
    MemoryStorage storage;
    Stream stream(&storage);
    EXPECT_EQ(stream.writeU32(1), 0u);
    EXPECT_EQ(stream.readString(), "");
    EXPECT_EQ(storage.getStatus(), IStorage::eClosed);
    EXPECT_EQ(storage.getPos(), -1);
}

}  // namespace Stream_test
