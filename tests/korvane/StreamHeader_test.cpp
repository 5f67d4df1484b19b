/*
 * Checks the header that StreamHeaderWriter puts in front of a stream's data and that
 * StreamHeaderReader takes off again. writeHeader produces the bytes for most tests: one leading
 * byte, the header, then a 32-bit body in the byte order the header names. The tests compare those
 * bytes directly or read them back through a second MemoryStream. A rejected header must throw and
 * leave position and byte order as they were, so that the same data can still be read another way.
 */
#include "src/database/StreamHeader_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <vector>

namespace StreamHeader_test {

using namespace QZ::VANE::DB;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;
namespace Endian = QZ::GP::Endian;

namespace {

// The body goes through the same stream after the writer is built, so its bytes show the order
// that the writer's constructor set. The copy ends at the stream position, which keeps spare
// buffer capacity out of the result.
std::vector<uint8_t> writeHeader(const char* name, int32_t version, Endian::eByteOrder order, uint32_t body)
{
    MemoryStream s;
    s.init(IStorage::eReadWrite, 0, 64);
    s.writeU8(0x55); // something in front: positions are relative to here
    StreamHeaderWriter w(&s, name, version, order);
    EXPECT_EQ(s.getByteOrder(), order);
    s.writeU32(body);
    return std::vector<uint8_t>(s.getBuffer(), s.getBuffer() + s.getPos());
}

} // namespace

TEST(StreamHeader, BytesAndRoundTrip)
{
    const auto bytes = writeHeader("LoopMachine", 2, Endian::eLittleEndian, 0x01020304);
    // After the leading 0x55 come a 1, the byte-order flag 0, then version 2 and name length 11 as
    // four bytes each, lowest first. The length counts the 11 characters of "LoopMachine" and no
    // terminator.
    const std::vector<uint8_t> head = {0x55, 1, 0, 2, 0, 0, 0, 11, 0, 0, 0, 'L', 'o', 'o', 'p'};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);

    auto data = bytes;
    MemoryStream r;
    r.init(IStorage::eRead, static_cast<void*>(data.data()), data.size());
    // Steps over the leading 0x55; the reader expects the header at the current position, not at
    // the start of the storage.
    r.readU8();
    StreamHeaderReader h(&r, "LoopMachine", 2);
    EXPECT_EQ(h.getName(), "LoopMachine");
    EXPECT_EQ(h.getVersion(), 2);
    EXPECT_EQ(h.getByteOrder(), Endian::eLittleEndian);
    EXPECT_EQ(r.readU32(), 0x01020304u);
}

TEST(StreamHeader, BigEndianFlagSwapsWhatFollows)
{
    auto data = writeHeader("loopmachine loop", 1, Endian::eBigEndian, 0x01020304);
    // Index 0 is the leading byte and index 1 the header's first, so the flag sits at 2 and the
    // version at 3 to 6, here highest byte first.
    EXPECT_EQ(data[2], 1);                                     // flag
    EXPECT_EQ((std::vector<uint8_t>(data.begin() + 3, data.begin() + 7)), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(data[data.size() - 4], 0x01);                    // body big-endian
    MemoryStream r;
    r.init(IStorage::eRead, static_cast<void*>(data.data()), data.size());
    r.readU8();
    // A null name and a maximum version of 0 switch off both checks, so whatever was written is
    // accepted.
    StreamHeaderReader h(&r, nullptr, 0);
    EXPECT_EQ(h.getByteOrder(), Endian::eBigEndian);
    EXPECT_EQ(h.getName(), "loopmachine loop");
    EXPECT_EQ(r.getByteOrder(), Endian::eBigEndian);
    EXPECT_EQ(r.readU32(), 0x01020304u);
}

TEST(StreamHeader, RejectedHeadersLeaveTheStreamUnchanged)
{
    struct Case {
        const char* written;
        int32_t version;
        const char* expected;
        int32_t maxVersion;
        bool accepted;
    };
    // With a maximum of 2, versions 1 and 2 pass while 3, 0 and -4 fail. A maximum of 0 lets both
    // 3 and 0 through.
    const Case cases[] = {
        {"LoopMachine", 3, "LoopMachine", 2, false},
        {"LoopMachine", 0, "LoopMachine", 2, false},
        {"LoopMachine", -4, "LoopMachine", 2, false},
        {"LoopMachine", 2, "loopmachine", 2, false}, // case-sensitive
        {"LoopMachine", 2, "LoopMachine!", 2, false},
        {"LoopMachine", 1, "LoopMachine", 2, true},
        {"LoopMachine", 2, "LoopMachine", 2, true},
        {"LoopMachine", 3, "LoopMachine", 0, true},
        {"LoopMachine", 0, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        // With a little-endian header the stream starts in the opposite order, so an accepted read
        // has to switch it and a rejected one has to end on big-endian again.
        for (auto order : {Endian::eLittleEndian, Endian::eBigEndian}) {
            auto data = writeHeader(c.written, c.version, order, 7);
            MemoryStream r;
            r.init(IStorage::eRead, static_cast<void*>(data.data()), data.size());
            r.readU8();
            r.setByteOrder(Endian::eBigEndian); // the old order must come back
            if (c.accepted) {
                StreamHeaderReader h(&r, c.expected, c.maxVersion);
                EXPECT_EQ(h.getVersion(), c.version);
                EXPECT_EQ(r.getByteOrder(), order);
            } else {
                try {
                    StreamHeaderReader h(&r, c.expected, c.maxVersion);
                    ADD_FAILURE() << "accepted " << c.written << " v" << c.version;
                } catch (const StreamHeader::StreamHeaderException& e) {
                    EXPECT_EQ(e.getCode(), 0);
                }
                // Position 1 is where the header began, just behind the leading byte.
                EXPECT_EQ(r.getPos(), 1);
                EXPECT_EQ(r.getByteOrder(), Endian::eBigEndian);
                EXPECT_TRUE(r.getMemoryStorage().isOk());
            }
        }
    }
}

TEST(StreamHeader, HeaderlessAndCorruptDataIsRejected)
{
    // These start directly with the header. The length bytes are lowest first: FF FF FF 7F is
    // 2147483647 and F0 FF FF FF is -16. The name cut short promises 20 characters and brings two.
    const std::vector<uint8_t> cases[] = {
        {0x00, 0x00, 0x00, 0x00, 0x10},                         // an older header-less body
        {1, 0, 1, 0, 0, 0},                                     // cut in the version
        {1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},             // absurd name length
        {1, 0, 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF},             // negative name length
        {1, 0, 1, 0, 0, 0, 20, 0, 0, 0, 'L', 'o'},              // name cut short
        {},
    };
    for (auto bytes : cases) {
        MemoryStream r;
        r.init(IStorage::eRead, static_cast<void*>(bytes.data()), bytes.size());
        EXPECT_THROW(StreamHeaderReader h(&r, nullptr, 0), StreamHeader::StreamHeaderException);
        EXPECT_EQ(r.getPos(), 0);
        EXPECT_EQ(r.getByteOrder(), Endian::eLittleEndian);
    }
}

TEST(StreamHeader, DefaultsBeforeReading)
{
    // An empty derived type shows the base's starting values with neither a reader nor a writer
    // involved.
    struct Probe : StreamHeader {};
    Probe p;
    EXPECT_EQ(p.getName(), "???");
    EXPECT_EQ(p.getVersion(), -1);
    EXPECT_EQ(p.getByteOrder(), Endian::eLittleEndian);
}

}  // namespace StreamHeader_test
