/*
 * Builds small AIFF and AIFC files in memory and checks what the decoder reports and reads from
 * them, then drives the chunked stream's read converters directly over raw sample bytes. The file
 * helpers nest: comm and ssnd wrap their bodies through chunk, and form joins the results under
 * one header. Sample values encode their frame and channel, so a wrong offset, channel or byte
 * order shows up as a wrong number. The converter tests need no file header, because
 * TestChunkedStream sets the format fields itself and reads from byte 0 of the storage.
 */
#include "MediaTestSupport.h"

#include "media/src/Services/AIFFDecoderStream_MEDIA.h"
#include "media/src/Services/AIFFStream_MEDIA.h"

#include <gtest/gtest.h>

#include <tuple>

namespace AIFF_test {

using namespace media_test;
using namespace QZ::MEDIA;

namespace {

// An 80-bit extended float, big-endian: exponent 0x400E less the bias 16383 is 15, so the top 16
// bits of the mantissa, 0xAC44, read as the integer 44100.
const Bytes kRate44100 = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

// The size field holds the unpadded length, while an odd body is followed by one pad byte: a
// 3-byte body writes size 3 and takes 12 bytes in all.
Bytes chunk(const std::string& id, const Bytes& body)
{
    ByteWriter w;
    w.raw(id).be32(uint32_t(body.size())).raw(body);
    if (body.size() % 2 != 0)
        w.zeros(1);
    return w.bytes;
}

// The body is 18 bytes without a compression type, 22 with a four-letter one and 26 with the name
// added. withName has no effect when compression is empty.
Bytes comm(uint16_t channels, uint32_t frames, uint16_t bits, const Bytes& rate = kRate44100,
           const std::string& compression = "", bool withName = false)
{
    ByteWriter w;
    w.be16(channels).be32(frames).be16(bits).raw(rate);
    if (!compression.empty()) {
        w.raw(compression);
        if (withName)
            w.raw({3}).raw("raw");
    }
    return chunk("COMM", w.bytes);
}

// offset puts that many filler bytes between the two 4-byte header fields and the first frame, and
// they count in the chunk size.
Bytes ssnd(const Bytes& frames, uint32_t offset = 0)
{
    ByteWriter w;
    w.be32(offset).be32(0).zeros(offset).raw(frames);
    return chunk("SSND", w.bytes);
}

// The FORM size counts the type and the chunks with their pad bytes, but not its own 8-byte
// header.
Bytes form(const std::string& type, std::initializer_list<Bytes> chunks)
{
    ByteWriter body;
    body.raw(type);
    for (const Bytes& c : chunks)
        body.raw(c);
    return ByteWriter().raw("FORM").be32(uint32_t(body.bytes.size())).raw(body.bytes).bytes;
}

// Frames of 16-bit samples, value i*10 + c, big- or little-endian.
Bytes frames16(uint32_t count, uint16_t channels, bool little = false)
{
    ByteWriter w;
    for (uint32_t i = 0; i < count; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            little ? w.le16(i * 10 + c) : w.be16(i * 10 + c);
    return w.bytes;
}

// A power of two, so the small multiples used here are exact floats and can be compared with
// EXPECT_EQ.
constexpr float kStep16 = 1.0f / 32768.0f;

} // namespace

TEST(AIFF, ExtendedSampleRates)
{
    // The 22050 case keeps the mantissa of 44100 and lowers the exponent by one, which halves the
    // value. The last case has exponent 31 and 32 set bits, the largest value a uint32_t holds;
    // infinity gives that same limit, while negative, zero and not-a-number inputs give 0.
    struct Case {
        Bytes bytes;
        uint32_t rate;
    } cases[] = {
        {kRate44100, 44100},
        {{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050},
        {{0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0}, 44100}, // 44100.5
        {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 0},        // negative
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 4294967295u}, // infinite
        {{0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1}, 0},           // not a number
        {{0x40, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 4294967295u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIFF::sampleRateFromExtended(c.bytes.data()), c.rate);
}

TEST(AIFF, PlainSixteenBitStereo)
{
    bool ok = false;
    auto reader = open<AIFFDecoderStream>(form("AIFF", {comm(2, 100, 16), ssnd(frames16(100, 2))}), &ok);
    ASSERT_TRUE(ok);
    const auto& info = reader->getInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.numChannels, 2u);
    EXPECT_EQ(info.bitsPerSample, 16u);
    // 44100 frames * 2 channels * 16 bits.
    EXPECT_EQ(info.bitRate, 1411200u);
    EXPECT_EQ(info.numFrames, 100u);
    EXPECT_EQ(info.numPackets, 1u);
    EXPECT_FALSE(info.variableBitRate);
    EXPECT_TRUE(info.seekable);
    QZ::AB::AudioBlock block;
    // The block is smaller than the file's 100 frames, so successive reads return 64, then the
    // remaining 36, then 0.
    block.allocateBuffers(2, 64);
    EXPECT_EQ(reader->implGetSamples(block), 64u);
    // Frame 63, channel 1: 63 * 10 + 1.
    EXPECT_EQ(block.getChannel(1)[63], 631 * kStep16);
    EXPECT_EQ(reader->implGetSamples(block), 36u);
    // The second read starts at frame 64, so index 35 is frame 99.
    EXPECT_EQ(block.getChannel(0)[35], 990 * kStep16);
    EXPECT_EQ(reader->implGetSamples(block), 0u);
    EXPECT_TRUE(reader->seekToSample(10));
    EXPECT_EQ(reader->implGetSamples(block), 64u);
    EXPECT_EQ(block.getChannel(0)[0], 100 * kStep16);
    // A seek past the end still succeeds; it is the read after it that returns no frames.
    EXPECT_TRUE(reader->seekToSample(500));
    EXPECT_EQ(reader->implGetSamples(block), 0u);
}

TEST(AIFF, AifcCompressionTypesAndCommSizes)
{
    struct Case {
        Bytes file;
        bool ok;
    } cases[] = {
        {form("AIFC", {comm(1, 4, 16, kRate44100, "NONE"), ssnd(frames16(4, 1))}), true}, // COMM of 22 bytes
        {form("AIFC", {comm(1, 4, 16, kRate44100, "NONE", true), ssnd(frames16(4, 1))}), true},
        {form("AIFC", {comm(1, 4, 16, kRate44100, "sowt"), ssnd(frames16(4, 1, true))}), true},
        {form("AIFC", {comm(1, 4, 16, kRate44100, "ima4"), ssnd(frames16(4, 1))}), false},
        {form("AIFC", {comm(1, 4, 16), ssnd(frames16(4, 1))}), false}, // no compression type
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Starts as the opposite of the expected result, so the check passes only if open sets it.
        bool ok = !cases[i].ok;
        auto reader = open<AIFFDecoderStream>(cases[i].file, &ok);
        EXPECT_EQ(ok, cases[i].ok) << i;
        if (ok)
            EXPECT_EQ(readAll(*reader, 1)[0], (std::vector<float>{0, 10 * kStep16, 20 * kStep16, 30 * kStep16})) << i;
        else
            EXPECT_EQ(readAll(*reader, 1)[0].size(), 0u);
    }
}

TEST(AIFF, RefusedFormats)
{
    // 64 bytes cover the 4 frames of even the largest format below, 2 channels of 32 bits (32
    // bytes), so a refusal can't be blamed on short data.
    const Bytes data(64, 0);
    // The 17-byte COMM is one byte short of the plain 18-byte form, and the FORM size of 2 in the
    // last file doesn't even cover its 4-byte type.
    const Bytes files[] = {
        form("AIFF", {comm(2, 4, 32), ssnd(data)}),
        form("AIFF", {comm(2, 4, 12), ssnd(data)}),
        form("AIFF", {comm(3, 4, 16), ssnd(data)}),
        form("AIFF", {comm(0, 4, 16), ssnd(data)}),
        form("AIFF", {comm(2, 4, 16, Bytes(10, 0)), ssnd(data)}), // rate 0
        form("AIFF", {ssnd(data)}),
        form("AIFF", {comm(2, 4, 16)}),
        form("WAVE", {comm(2, 4, 16), ssnd(data)}),
        form("AIFF", {chunk("COMM", Bytes(17, 0)), ssnd(data)}),
        Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 2, 'A', 'I', 'F', 'F'},
    };
    for (size_t i = 0; i < std::size(files); ++i) {
        bool ok = true;
        auto reader = open<AIFFDecoderStream>(files[i], &ok);
        EXPECT_FALSE(ok) << i;
        EXPECT_EQ(reader->getInfo().numFrames, 0u) << i;
        EXPECT_EQ(readAll(*reader, 2)[0].size(), 0u) << i;
    }
}

TEST(AIFF, OffsetsChunkOrderAndTheMonoBlock)
{
    // SSND before COMM, an odd-sized chunk with its pad byte between, and an
    // SSND offset of 4.
    const Bytes file =
        form("AIFF", {chunk("NAME", {'a', 'b', 'c'}), ssnd(frames16(6, 2), 4), chunk("ANNO", {1}), comm(2, 6, 16)});
    bool ok = false;
    auto reader = open<AIFFDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    // A two-channel file into a one-channel block: the right channel.
    QZ::AB::AudioBlock mono;
    mono.allocateBuffers(1, 8);
    EXPECT_EQ(reader->implGetSamples(mono), 6u);
    // The left channel holds i * 10 and the right i * 10 + 1, so 1 and 51 can only be frames 0 and
    // 5 of the right one.
    EXPECT_EQ(mono.getChannel(0)[0], 1 * kStep16);
    EXPECT_EQ(mono.getChannel(0)[5], 51 * kStep16);
}

TEST(AIFF, TheLengthIsLimitedToWhatSsndAndTheStorageHold)
{
    // COMM claims 1000 frames; SSND holds 10, and a chunk follows it.
    const Bytes file = form("AIFF", {comm(1, 1000, 16), ssnd(frames16(10, 1)), chunk("APPL", Bytes(40, 0x7F))});
    bool ok = false;
    auto reader = open<AIFFDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    // Ten mono frames are the 20 bytes SSND holds. Going by COMM instead would turn the APPL bytes
    // into samples.
    EXPECT_EQ(reader->getInfo().numFrames, 10u);
    EXPECT_EQ(readAll(*reader, 1)[0].size(), 10u);
    // A file cut inside SSND.
    Bytes cut = form("AIFF", {comm(2, 50, 16), ssnd(frames16(50, 2))});
    // Drops 82 of the 200 sample bytes. The 118 left hold 29 whole frames of 4 bytes, and the 2
    // bytes over must not count as a frame.
    cut.resize(cut.size() - 4 * 20 - 2);
    auto shortened = open<AIFFDecoderStream>(cut, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(shortened->getInfo().numFrames, 29u);
    EXPECT_EQ(readAll(*shortened, 2)[1].size(), 29u);
}

// ---- The chunked stream's 60 read converters

namespace {

// The order matters: the value indexes the widths table in TestChunkedStream.
enum class Src { S8, U8, S16, S24, F32 };
enum class Dst { F32, F64, I32 };

class TestChunkedStream : public ChunkedAudioStream {
public:
    TestChunkedStream(QZ::GP::IStorage* storage, int order, Src src, uint32_t channels) : ChunkedAudioStream(storage)
    {
        // 1 means little-endian and any other value big-endian; the tests pass 1 and 2.
        setByteOrder(order == 1 ? QZ::GP::Endian::eLittleEndian : QZ::GP::Endian::eBigEndian);
        static const uint32_t widths[] = {8, 8, 16, 24, 32};
        // S8 and U8 share the width 8, so this flag is what tells them apart.
        m_bUnsigned8 = src == Src::U8;
        Info info;
        info.numChannels = channels;
        info.bitsPerSample = widths[int(src)];
        info.framesPerPacket = 2; // several packets per read
        m_nFrameBytes = channels * info.bitsPerSample / 8;
        m_nDataStart = 0;
        setInfo(info);
    }
};

// -0.5 and 0.25 in each source format, least significant byte first.
Bytes sampleBytes(Src src, bool negativeHalf)
{
    // The signed integer formats are fractions of half their range: for S16, 0xC000 is -16384 /
    // 32768 = -0.5. U8 is centred on 128, so 0x40 is (64 - 128) / 128 = -0.5 and 0xA0 is (160 -
    // 128) / 128 = 0.25.
    switch (src) {
    case Src::S8:
        return {uint8_t(negativeHalf ? 0xC0 : 0x20)};
    case Src::U8:
        return {uint8_t(negativeHalf ? 0x40 : 0xA0)};
    case Src::S16:
        return negativeHalf ? Bytes{0x00, 0xC0} : Bytes{0x00, 0x20};
    case Src::S24:
        return negativeHalf ? Bytes{0x00, 0x00, 0xC0} : Bytes{0x00, 0x00, 0x20};
    case Src::F32:
        return negativeHalf ? Bytes{0x00, 0x00, 0x00, 0xBF} : Bytes{0x00, 0x00, 0x80, 0x3E};
    }
    return {};
}

using ConverterCase = std::tuple<Src, Dst, int, uint32_t>;

class ReadConverters : public ::testing::TestWithParam<ConverterCase> {};

// Taking the converter as a member pointer lets one check serve the three output types. A mono
// source must fill both outputs with the same value.
template <typename T>
void expectConverted(TestChunkedStream& stream, void (TestChunkedStream::*read)(T*, T*, unsigned long), T low, T high,
                     uint32_t channels)
{
    // Five frames at two per packet span three packets, so the read has to cross packet ends and
    // stop in the middle of the last one.
    std::vector<T> left(5), right(5);
    (stream.*read)(left.data(), right.data(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(left[i], low) << i;
        EXPECT_EQ(right[i], channels == 2 ? high : low) << i;
    }
    // Both outputs in one array: it ends with the right channel.
    stream.seekToSample(0);
    std::vector<T> both(5);
    (stream.*read)(both.data(), both.data(), 5);
    EXPECT_EQ(both[4], channels == 2 ? high : low);
}

} // namespace

TEST_P(ReadConverters, DecodeScaleAndLayout)
{
    const auto [src, dst, order, channels] = GetParam();
    Bytes data;
    for (int i = 0; i < 5; ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            // Channel 0 gets -0.5 and channel 1 gets 0.25, so swapped channels fail.
            Bytes s = sampleBytes(src, c == 0);
            // Reversing each sample by itself makes it big-endian while the channels keep their
            // order.
            if (order == 2)
                std::reverse(s.begin(), s.end());
            data.insert(data.end(), s.begin(), s.end());
        }
    TestStorage storage(data);
    TestChunkedStream stream(&storage, order, src, channels);
    switch (dst) {
    case Dst::F32:
        expectConverted<float>(stream, &TestChunkedStream::readSamplesF32, -0.5f, 0.25f, channels);
        break;
    case Dst::F64:
        expectConverted<double>(stream, &TestChunkedStream::readSamplesF64, -0.5, 0.25, channels);
        break;
    // Full scale is 2^31 here, so -0.5 becomes -1073741824 and 0.25 becomes 536870912.
    case Dst::I32:
        expectConverted<int>(stream, &TestChunkedStream::readSamplesI32, -1073741824, 536870912, channels);
        break;
    }
}

// 5 source formats * 3 output types * 2 byte orders * 2 channel counts = 60 cases.
INSTANTIATE_TEST_SUITE_P(AllSixty, ReadConverters,
                         ::testing::Combine(::testing::Values(Src::S8, Src::U8, Src::S16, Src::S24, Src::F32),
                                            ::testing::Values(Dst::F32, Dst::F64, Dst::I32), ::testing::Values(1, 2),
                                            ::testing::Values(1u, 2u)));

TEST(ChunkedAudioStream, TheTellingValuesPositionsAndUnsupportedWidths)
{
    // The ends of the ranges: the lowest code is exactly -1, the highest stays one step below 1.
    // For S24, 0x7FFFFF is scaled as 0x7FFFFF00, which is 2^31 - 256.
    struct Case {
        Bytes bytes;
        Src src;
        int order;
        float expected;
    } cases[] = {
        {{0x80, 0x00}, Src::S16, 2, -1.0f},
        {{0x7F, 0xFF}, Src::S16, 2, 32767.0f / 32768.0f},
        {{0x7F, 0xFF, 0xFF}, Src::S24, 2, float((2147483648.0 - 256) / 2147483648.0)},
        {{0x80, 0x00, 0x00}, Src::S24, 2, -1.0f},
        {{0x00, 0x00, 0x80}, Src::S24, 1, -1.0f},
    };
    for (const Case& c : cases) {
        TestStorage storage(c.bytes);
        TestChunkedStream stream(&storage, c.order, c.src, 1);
        float l = 0, r = 0;
        stream.readSamplesF32(&l, &r, 1);
        EXPECT_EQ(l, c.expected);
    }
    TestStorage storage(Bytes(20000, 0));
    TestChunkedStream stream(&storage, 2, Src::S16, 2);
    ChunkedAudioStream::Info info = stream.getInfo();
    info.framesPerPacket = 1024;
    stream.setInfo(info);
    stream.seekToSample(7);
    EXPECT_EQ(stream.getSamplePos(), 7u);
    // seekToFrame counts packets, not sample frames: a 16-bit stereo frame is 4 bytes, so 1024 of
    // them make 4096 bytes and packet 2 starts at byte 8192.
    stream.seekToFrame(2);
    EXPECT_EQ(storage.getPos(), 8192);
    info.bitsPerSample = 12;
    stream.setInfo(info);
    // No converter handles 12 bits, so the read must leave its output alone; the preset 0.5 would
    // show a write, even of silence.
    float l = 0.5f, r = 0.5f;
    stream.readSamplesF32(&l, &r, 1);
    EXPECT_EQ(l, 0.5f);
}

}  // namespace AIFF_test
