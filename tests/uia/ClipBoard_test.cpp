/*
 * Checks the clipboard's round trip: data goes in under a registered format, from a stream, raw
 * bytes or text, and is read back into a stream or string. Each write replaces everything that was
 * there, and a failed read leaves the target as it was. Text is normalised on the way, which the
 * table of cases shows for both raw bytes and setText.
 */
#include "gp/src/Common/MemoryStream_GP.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/ClipBoard_UIA.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ClipBoard_test {

using namespace QZ::UIA;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::MemoryStream;

namespace {

const ClipBoardFormat kRack = ClipBoard::registerFormat("rack components", long(fourCC("KvRC")));

// The content belongs to the ClipBoard class, not to an object, so it is cleared on both sides of
// each test to keep one from seeing another's data.
struct ClipBoardTest : ::testing::Test {
    ClipBoardTest() { ClipBoard::clear(); }
    ~ClipBoardTest() override { ClipBoard::clear(); }
};

} // namespace

TEST_F(ClipBoardTest, StreamPutsExactlyTheBytesWrittenSoFar)
{
    MemoryStream out;
    ASSERT_TRUE(out.init(IStorage::eWrite, 64, 64));
    out.writeRaw("\x01\x02\x03\x04\x05", 5);
    // The stream was set up with 64 bytes, but what counts is its write position, here 5.
    ClipBoard::setData(kRack, out);
    EXPECT_TRUE(ClipBoard::containsFormat(kRack));
    EXPECT_FALSE(ClipBoard::containsText());

    MemoryStorage in;
    ASSERT_TRUE(ClipBoard::getData(kRack, in));
    EXPECT_EQ(in.getPos(), 0);
    // The size includes spare bytes after the content, so it must not be taken as the length of
    // what was put.
    EXPECT_EQ(in.getSize(), 5u + ClipBoard::kSpareBytes);
    EXPECT_EQ(std::memcmp(in.getBuffer(), "\x01\x02\x03\x04\x05", 5), 0);
    EXPECT_EQ(in.getAccessMode(), IStorage::eReadWrite);
}

TEST_F(ClipBoardTest, ReadingAMissingFormatLeavesTheTargetAlone)
{
    MemoryStream target;
    ASSERT_TRUE(target.init(IStorage::eWrite, 8, 8));
    target.writeRaw("keep", 4);
    EXPECT_FALSE(ClipBoard::getData(kRack, target));
    EXPECT_EQ(target.getPos(), 4);
    std::string text = "unchanged";
    EXPECT_FALSE(ClipBoard::getText(text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(ClipBoardTest, WritingReplacesTheWholeContent)
{
    ClipBoard::setText("words");
    ClipBoard::setData(kRack, "x", 1);
    EXPECT_FALSE(ClipBoard::containsText());
    EXPECT_TRUE(ClipBoard::containsFormat(kRack));
    // A format is recognised by its code: another name with the same code finds the same data.
    EXPECT_TRUE(ClipBoard::containsFormat(ClipBoard::registerFormat("anything", long(fourCC("KvRC")))));
}

TEST_F(ClipBoardTest, TextIsCutAtZeroAndCarriageReturnsBecomeLineFeeds)
{
    struct Case {
        std::string put;
        bool raw; // put as bytes, as another program might
        std::string got;
    };
    const Case cases[] = {
        {"line\nnext", false, "line\nnext"},
        {"line\r\nnext\r", true, "line\n\nnext\n"},
        {std::string("cut\0here", 8), false, "cut"},
        {std::string("raw\0tail", 8), true, "raw"},
    };
    // Registering this code gives the format that getText reads, which lets the raw cases bypass
    // setText.
    const ClipBoardFormat text = ClipBoard::registerFormat("text", long(fourCC("TEXT")));
    for (const Case& c : cases) {
        if (c.raw)
            ClipBoard::setData(text, c.put.data(), uint32_t(c.put.size()));
        else
            ClipBoard::setText(c.put);
        // Filled beforehand, so a result appended to the old text would be noticed.
        std::string out = "old";
        ASSERT_TRUE(ClipBoard::getText(out));
        EXPECT_EQ(out, c.got);
    }
    ClipBoard::setText("");
    // Empty text still counts as present, so containsText being true does not promise that getText
    // succeeds.
    EXPECT_TRUE(ClipBoard::containsText());
    std::string out = "old";
    EXPECT_FALSE(ClipBoard::getText(out)); // nothing to read
}

}  // namespace ClipBoard_test
