/*
 * Pins the exact numeric mapping between packed sample bytes and floats, for reading and for
 * writing. Two helpers push a single sample through the converter that the lookup functions return
 * for a width, a float flag and a byte order. The tables state bytes in little-endian order and
 * are reversed for the other order, so one table serves both. The last test calls the converter
 * directly to check how it steps through frames when stream and block have different channel
 * counts.
 */
#include "MediaTestSupport.h"

#include "media/src/Services/SampleConverter_MEDIA.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SampleConverter_test {

using namespace media_test;
using namespace QZ::MEDIA::DETAIL;

namespace {

// One mono sample through a converter, in the given byte order.
float readOne(uint32_t bits, bool isFloat, int order, Bytes bytes)
{
    QZ::AB::AudioBlock block;
    block.allocateBuffers(1, 1);
    // The function found is called at once, so this helper is only for formats that have a reader;
    // an unsupported width gives a null pointer.
    findSampleReader(bits, isFloat, order)(bytes.data(), block, 1);
    return block.getChannel(0)[0];
}

Bytes writeOne(uint32_t bits, bool isFloat, int order, float x)
{
    QZ::AB::AudioBlock block;
    block.allocateBuffers(1, 1);
    block.getChannel(0)[0] = x;
    // Rounds the width up to whole bytes, 24 bits to 3. The 0xEE filling makes a byte the writer
    // skipped visible.
    Bytes out((bits + 7) / 8, 0xEE);
    findSampleWriter(bits, isFloat, order)(out.data(), block, 1);
    return out;
}

Bytes inOrder(Bytes little, int order)
{
    // Order 1 is the tables' own little-endian order and order 2 its reverse. For 8-bit samples
    // the reversal changes nothing.
    if (order == 2)
        std::reverse(little.begin(), little.end());
    return little;
}

} // namespace

TEST(SampleConverter, ReadsInBothByteOrders)
{
    // The 8-bit scale is 1/127 around a centre of 127, so 254 gives 1.0 and 255 lands slightly
    // above it. The 16-bit scale is 1/32767, so 32767 is exactly 1.0 and -32768 falls just below
    // -1.0. Reading does not clip either of them.
    struct Case {
        uint32_t bits;
        bool isFloat;
        Bytes little;
        float expected;
    } cases[] = {
        {8, false, {0}, -1.0f},
        {8, false, {127}, 0.0f},
        {8, false, {254}, 1.0f},
        {8, false, {255}, 255 * 0.0078740157f - 1.0f},
        {16, false, {0x00, 0x80}, -32768 * 3.0518509e-05f},
        {16, false, {0xFF, 0x7F}, 1.0f},
        {24, false, {0x00, 0x00, 0x80}, -1.0f},
        {24, false, {0xFF, 0xFF, 0x7F}, 0.99999988f},
        {32, false, {0x00, 0x00, 0x00, 0x80}, -1.0f},
        {32, true, {0x00, 0x00, 0x80, 0x3E}, 0.25f},
    };
    for (int order : {1, 2})
        for (const Case& c : cases)
            EXPECT_EQ(readOne(c.bits, c.isFloat, order, inOrder(c.little, order)), c.expected)
                << c.bits << " order " << order;
    EXPECT_NEAR(readOne(16, false, 1, {0x00, 0x80}), -1.0000305, 1e-7);
    // The 24-bit scale is the reciprocal of 2147483640.
    EXPECT_DOUBLE_EQ(kScale32, 4.656612890424627e-10);
}

TEST(SampleConverter, WritesClipRoundAndOrderTheBytes)
{
    // Input is clipped to -1..1 before scaling, so -1.5 in 16 bits becomes -32767 (01 80), not
    // -32768. NaN ends at the lower limit in the integer widths listed. In 24 bits, 1.0 scales to
    // 0x7FFFFFF8, whose top three bytes are 7F FF FF.
    struct Case {
        uint32_t bits;
        bool isFloat;
        float x;
        Bytes little;
    } cases[] = {
        {8, false, 0.0f, {127}},
        {8, false, -1.0f, {0}},
        {8, false, 2.0f, {254}},
        {8, false, NAN, {0}},
        {16, false, 0.5f, {0x00, 0x40}}, // 16383.5 to the even 16384
        {16, false, 1.5f, {0xFF, 0x7F}},
        {16, false, -1.5f, {0x01, 0x80}},
        {24, false, 1.0f, {0xFF, 0xFF, 0x7F}},
        {24, false, -1.0f, {0x00, 0x00, 0x80}},
        {24, false, NAN, {0x00, 0x00, 0x80}},
        {24, false, 0.0f, {0x00, 0x00, 0x00}},
        {32, true, 3.0f, {0x00, 0x00, 0x80, 0x3F}},
        {32, true, -0.25f, {0x00, 0x00, 0x80, 0xBE}},
    };
    for (int order : {1, 2})
        for (const Case& c : cases)
            EXPECT_EQ(writeOne(c.bits, c.isFloat, order, c.x), inOrder(c.little, order))
                << c.bits << " " << c.x << " order " << order;
    // 32-bit samples are written as floats only, although 32-bit integers can be read. Callers
    // have to test for null before they call the result.
    EXPECT_EQ(findSampleWriter(32, false, 1), nullptr);
    EXPECT_EQ(findSampleWriter(12, false, 1), nullptr);
    EXPECT_EQ(findSampleReader(12, false, 1), nullptr);
}

TEST(SampleConverter, RoundTripsWithinOneStep)
{
    for (uint32_t bits : {16u, 24u}) {
        // One step is the distance between neighbouring codes: 1/32767 in 16 bits, 1/2^23 in 24
        // bits.
        const double step = bits == 16 ? 1.0 / 32767 : 1.0 / 8388608;
        for (float x : {1.0f, -1.0f, 0.3f, -0.7f, 1e-6f}) {
            const float back = readOne(bits, false, 1, writeOne(bits, false, 1, x));
            EXPECT_NEAR(back, x, step) << bits << " " << x;
        }
    }
    EXPECT_EQ(readOne(16, false, 1, writeOne(16, false, 1, 1.0f)), 1.0f);
}

TEST(SampleConverter, ChannelCountsOfBlockAndStreamDiffer)
{
    // Three-channel frames read into a two-channel block: the third sample
    // of each frame is skipped.
    Bytes data = ByteWriter().le16(100).le16(200).le16(300).le16(400).le16(500).le16(600).bytes;
    QZ::AB::AudioBlock two;
    two.allocateBuffers(2, 2);
    SampleConverter<short, 1>::read(data.data(), two, 3);
    // Frame 1 starts at the fourth value, 400, so its second channel is 500. Stepping by the
    // block's two channels instead would give 400 here.
    EXPECT_FLOAT_EQ(two.getChannel(1)[1], 500 * 3.0518509e-05f);
    // A mono stream into a two-channel block leaves the second channel alone.
    two.getChannel(1)[0] = 0.75f;
    SampleConverter<short, 1>::read(data.data(), two, 1);
    EXPECT_FLOAT_EQ(two.getChannel(0)[1], 200 * 3.0518509e-05f);
    EXPECT_EQ(two.getChannel(1)[0], 0.75f);
    // Writing: channels the block lacks keep what the buffer held.
    Bytes out(12, 0xAA);
    // Two frames of three 16-bit samples fill the 12 bytes. The third channel lies at bytes 4-5
    // and 10-11, which must keep 0xAA.
    SampleConverter<short, 1>::write(out.data(), two, 3);
    EXPECT_EQ(out[4], 0xAA);
    EXPECT_EQ(out[10], 0xAA);
    // A block of 0 frames converts nothing.
    QZ::AB::AudioBlock empty;
    empty.allocateBuffers(2, 0);
    SampleConverter<short, 1>::read(data.data(), empty, 2);
}

}  // namespace SampleConverter_test
