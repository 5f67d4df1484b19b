/*
 * Tests the wave reader and writer against files built byte by byte in memory, and against each
 * other. Reader tests open a handmade file, check its info and compare decoded frames with the
 * values a ramp formula predicts. Writer tests send blocks to a memory sink, close the writer and
 * then inspect the bytes or read them back. The writer needs a fixed order: storage, format,
 * header, samples and finally deInit(), which completes the sizes in the header. Plain RIFF and
 * RF64 input follow different rules for sizes that do not match the file.
 */
#include "MediaTestSupport.h"

#include "gp/src/Common/Stream_GP.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace WaveStreams_test {

using namespace media_test;
using namespace QZ::MEDIA;

namespace {

// The writer's header: "RIFF" and "WAVE" (12), the "JUNK" room for the
// sizes of an RF64 file (36), "fmt " (24) and the data chunk's header (8).
constexpr size_t kHeader = 80;
// The "fmt " chunk starts after the first 12 + 36 bytes. Counted from here, the format tag is at
// 8, the byte rate at 16 and the block size at 20.
constexpr size_t kFmtAt = 48;

// Each sample tells its place: frame i of channel c holds i * 7 + c * 1000, so frame 3 of channel
// 1 is 1021. A read that is off by a frame or a channel therefore gives a wrong number. Values
// must stay within 32767 to avoid wrapping, which in stereo allows about 4500 frames.
Bytes ramp16(uint32_t frames, uint16_t channels)
{
    ByteWriter w;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            w.le16(uint16_t(int16_t(i * 7 + c * 1000)));
    return w.bytes;
}

AudioStream::Info writerInfo(uint32_t rate, uint32_t channels, uint32_t bits)
{
    AudioStream::Info info;
    info.valid = true;
    info.seekable = true;
    info.sampleRate = rate;
    info.numChannels = channels;
    info.bitsPerSample = bits;
    return info;
}

// The writer over the sink with its Info set and its header written.
bool startWriter(WaveEncoderStream& writer, SinkStorage& sink, uint32_t rate, uint32_t channels, uint32_t bits)
{
    // The storage has to be set first and the Info before analyse(), which writes the header from
    // it. The last argument keeps the sink in the caller's hands, so it can be inspected after
    // deInit().
    writer.init(&sink, true, false);
    writer.setInfo(writerInfo(rate, channels, bits));
    return writer.analyse();
}

// A 16-bit stereo RF64 file as writers make it: "ds64" first (ds64Size bytes
// of its 28 + a table of one 12-byte entry), the 32-bit size fields
// 0xFFFFFFFF. The ds64 chunk states dataSize and the RIFF size plus
// riffExcess; a ds64Size of 0 leaves the chunk out.
Bytes makeRf64(const Bytes& data, uint64_t dataSize, uint32_t ds64Size = 28, uint64_t riffExcess = 0)
{
    // Counts what follows the RIFF size field: "WAVE" (4), the ds64 chunk with its 8-byte header,
    // "fmt " (24), the data header (8) and the data. With 400 data bytes and a 28-byte ds64 this
    // is 4 + 36 + 24 + 8 + 400 = 472.
    const uint64_t riffSize = 4 + (ds64Size != 0 ? 8 + ds64Size : 0) + 24 + 8 + data.size() + riffExcess;
    ByteWriter sizes;
    // Three 64-bit values, low half first: RIFF size, data size and the frame count at 4 bytes a
    // frame.
    for (uint64_t v : {riffSize, dataSize, dataSize / 4})
        sizes.le32(uint32_t(v)).le32(uint32_t(v >> 32));
    // The table length, which completes the 28 bytes, then one entry: a chunk ID and its 64-bit
    // size.
    sizes.le32(1).raw("fact").le32(4).le32(0);
    // Cuts the contents to the size asked for: 40 keeps the table entry, 28 drops it although the
    // length still says 1, and 16 leaves only the RIFF and data sizes.
    sizes.bytes.resize(ds64Size);
    ByteWriter w;
    w.raw("RF64").le32(0xFFFFFFFF).raw("WAVE");
    if (ds64Size != 0)
        w.raw("ds64").le32(ds64Size).raw(sizes.bytes);
    w.raw("fmt ").le32(16).le16(1).le16(2).le32(48000).le32(192000).le16(4).le16(16);
    w.raw("data").le32(0xFFFFFFFF).raw(data);
    return w.bytes;
}

// Sets the block's size as well as its samples. A known value lets a test tell samples that were
// written from those left alone.
void fill(QZ::AB::AudioBlock& block, uint32_t channels, uint32_t frames, float value)
{
    block.allocateBuffers(channels, frames);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            block.getChannel(c)[i] = value;
}

} // namespace

TEST(WaveReader, The48kHz16BitExampleReadsInBlocksAndSeeks)
{
    // 4000 data bytes as the file's last chunk, after a chunk of another ID.
    Bytes file = makeWav(48000, 2, 16, ramp16(1000, 2));
    bool ok = false;
    auto reader = open<WaveDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    const auto& info = reader->getInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.sampleRate, 48000u);
    EXPECT_EQ(info.numChannels, 2u);
    EXPECT_EQ(info.bitsPerSample, 16u);
    EXPECT_EQ(info.numFrames, 1000u);
    // 48000 frames of 4 bytes are 192000 bytes a second, and the info states bits.
    EXPECT_EQ(info.bitRate, 192000u * 8);
    EXPECT_TRUE(info.seekable);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 512);
    EXPECT_EQ(reader->implGetSamples(block), 512u);
    // The 1000 frames split into 512 and 488; the last block is reported short and not padded to
    // 512.
    EXPECT_EQ(reader->implGetSamples(block), 488u);
    // The second block starts with frame 512, whose right sample is 512 * 7 + 1000 = 4584.
    EXPECT_FLOAT_EQ(block.getChannel(1)[0], float(512 * 7 + 1000) * 3.0518509e-05f);
    EXPECT_EQ(reader->implGetSamples(block), 0u);
    // Seeking works again after the end was reached. From frame 990 ten frames are left, so index
    // 9 of the block is frame 999.
    EXPECT_TRUE(reader->seekToSample(990));
    EXPECT_EQ(reader->implGetSamples(block), 10u);
    EXPECT_FLOAT_EQ(block.getChannel(0)[9], float(int16_t(999 * 7)) * 3.0518509e-05f);
}

TEST(WaveReader, WidthsAndTheirFrameSizes)
{
    // A width that is not a multiple of 8 takes the next whole byte count with its value at the
    // top: 20 bits are stored in 3 bytes, so 00 00 40 is 0x400000 and reads as 0.5. 32 bits under
    // the integer tag are read as integers.
    struct Case {
        uint16_t bits;
        Bytes frame; // one stereo frame, left then right
        float left, right;
    } cases[] = {
        {8, {127, 254}, 0.0f, 1.0f},
        {16, {0x00, 0x80, 0xFF, 0x7F}, -32768 * 3.0518509e-05f, 32767 * 3.0518509e-05f},
        {20, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}, -1.0f, 0.5f},
        {24, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00}, 1.0f - 1.0f / 8388608.0f, 0.0f},
        {32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, -1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        Bytes data;
        // Three equal frames make the frame size visible: a wrong one would change the count of 3
        // or shift the frame checked at index 2.
        for (int i = 0; i < 3; ++i)
            data.insert(data.end(), c.frame.begin(), c.frame.end());
        bool ok = false;
        auto reader = open<WaveDecoderStream>(makeWav(44100, 2, c.bits, data), &ok);
        ASSERT_TRUE(ok) << c.bits;
        EXPECT_EQ(reader->getInfo().numFrames, 3u) << c.bits;
        const Channels out = readAll(*reader, 2);
        ASSERT_EQ(out[0].size(), 3u);
        EXPECT_FLOAT_EQ(out[0][2], c.left) << c.bits;
        EXPECT_FLOAT_EQ(out[1][2], c.right) << c.bits;
    }
}

TEST(WaveReader, UnusableFormatsAreRefused)
{
    // The data is not empty, so a refusal comes from the format fields and not from a lack of
    // samples.
    const Bytes data(48, 0);
    // Each row breaks one rule: integer widths of 12 and 64 bits, 0 and 33 channels, a rate of 0,
    // an unsupported tag, and the float tag with 16 or 64 bits.
    struct Case {
        uint32_t rate;
        uint16_t channels, bits, tag;
    } cases[] = {{44100, 2, 12, 1}, {44100, 2, 64, 1}, {44100, 0, 16, 1}, {44100, 33, 16, 1},
                 {0, 2, 16, 1},     {44100, 2, 16, 2}, {44100, 2, 16, 3}, {44100, 2, 64, 3}};
    for (const Case& c : cases) {
        bool ok = true;
        auto reader = open<WaveDecoderStream>(makeWav(c.rate, c.channels, c.bits, data, c.tag), &ok);
        EXPECT_FALSE(ok) << c.rate << " " << c.channels << " " << c.bits << " " << c.tag;
        QZ::AB::AudioBlock block;
    fill(block, 2, 4, 0.25f);
        // A refused stream can still be asked for samples. It must answer 0 and leave the block
        // alone.
        EXPECT_EQ(reader->implGetSamples(block), 0u);
        EXPECT_EQ(block.getChannel(0)[0], 0.25f); // untouched
    }
    // Without a "data" chunk.
    Bytes noData = makeWav(44100, 2, 16, {});
    // Keeps the 12-byte RIFF header and the 24-byte "fmt " chunk, so the format is fine and only
    // the data chunk is absent.
    noData.resize(36);
    bool ok = true;
    auto reader = open<WaveDecoderStream>(noData, &ok);
    EXPECT_FALSE(ok);
}

TEST(WaveReader, SixChannelsIntoTwoAndMonoIntoTwo)
{
    bool ok = false;
    auto six = open<WaveDecoderStream>(makeWav(44100, 6, 16, ramp16(10, 6)), &ok);
    ASSERT_TRUE(ok);
    Channels out = readAll(*six, 2);
    // Frame 3 holds 21, 1021, 2021 and so on. The block takes the first two channels, and the
    // reader has to step over the other four to reach the next frame.
    EXPECT_FLOAT_EQ(out[0][3], float(int16_t(21)) * 3.0518509e-05f);
    EXPECT_FLOAT_EQ(out[1][3], float(int16_t(21 + 1000)) * 3.0518509e-05f);

    auto mono = open<WaveDecoderStream>(makeWav(44100, 1, 16, ramp16(10, 1)), &ok);
    QZ::AB::AudioBlock block;
    // Filled beforehand so that the second channel shows whether the mono read touched it.
    fill(block, 2, 10, 0.25f);
    EXPECT_EQ(mono->implGetSamples(block), 10u);
    EXPECT_FLOAT_EQ(block.getChannel(0)[1], 7 * 3.0518509e-05f);
    EXPECT_EQ(block.getChannel(1)[1], 0.25f);
}

TEST(WaveReader, ReadsStopAtTheEndOfDataAndTruncatedFilesAreShortened)
{
    // A chunk behind "data" is never played as samples.
    Bytes file = makeWav(44100, 1, 16, ramp16(10, 1));
    ByteWriter trailer;
    trailer.raw("LIST").le32(8).raw({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x7F});
    file.insert(file.end(), trailer.bytes.begin(), trailer.bytes.end());
    // Patching the lowest size byte is enough: the file is now 44 + 20 + 16 = 80 bytes and the
    // field becomes 72, so the upper bytes stay 0.
    file[4] = uint8_t(file.size() - 8);
    bool ok = false;
    auto reader = open<WaveDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readAll(*reader, 1, 64)[0].size(), 10u);

    // A data chunk that states more than the file holds: only whole frames
    // that are there count.
    Bytes cut = makeWav(44100, 2, 16, ramp16(100, 2));
    // Keeps the 44-byte header, 60 whole frames and 3 bytes of the next one, while the header
    // still states 400 data bytes.
    cut.resize(44 + 4 * 60 + 3);
    auto shortened = open<WaveDecoderStream>(cut, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(shortened->getInfo().numFrames, 60u);
    EXPECT_EQ(readAll(*shortened, 2, 64)[0].size(), 60u);
}

TEST(WaveReader, Rf64FilesReadTheirSizesFromDs64AndMalformedOnesAreRefused)
{
    const Bytes data = ramp16(100, 2);
    Bytes cutInDs64 = makeRf64(data, data.size());
    // Ends inside the chunk: of its 28 bytes 20 remain, so both sizes are complete but the frame
    // count is cut in half.
    cutInDs64.resize(12 + 8 + 20);
    // Unlike a plain RIFF file, which is shortened to what is there, an RF64 file that states more
    // than it holds is refused, even when only one frame of 4 bytes is missing. A rest smaller
    // than a frame is accepted: 398 data bytes give 99 frames and the last 2 bytes are ignored. A
    // size of 2^63 does not fit a signed 64-bit position.
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
        uint32_t frames;
    } cases[] = {
        {"whole", makeRf64(data, data.size()), true, 100},
        {"with a table", makeRf64(data, data.size(), 40), true, 100},
        {"not a whole number of frames", makeRf64(Bytes(data.begin(), data.end() - 2), data.size() - 2), true, 99},
        {"without ds64", makeRf64(data, data.size(), 0), false, 0},
        {"short ds64", makeRf64(data, data.size(), 16), false, 0},
        {"file ends in ds64", cutInDs64, false, 0},
        {"data past the end", makeRf64(data, data.size() + 4), false, 0},
        {"data size of 2^63", makeRf64(data, 1ull << 63), false, 0},
        {"RIFF size past the end", makeRf64(data, data.size(), 28, 8), false, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so open() has to set it in either case.
        bool ok = !c.ok;
        auto reader = open<WaveDecoderStream>(c.file, &ok);
        ASSERT_EQ(ok, c.ok) << c.what;
        QZ::AB::AudioBlock block;
        fill(block, 2, 128, 0.25f);
        if (!c.ok) {
            EXPECT_EQ(reader->implGetSamples(block), 0u) << c.what;
            EXPECT_EQ(block.getChannel(0)[0], 0.25f) << c.what;
            continue;
        }
        EXPECT_EQ(reader->getInfo().numFrames, c.frames) << c.what;
        // The last frames at their place, nothing behind them.
        reader->seekToSample(c.frames - 2);
        EXPECT_EQ(reader->implGetSamples(block), 2u) << c.what;
        // The right sample of the last frame: 99 * 7 + 1000 = 1693 for 100 frames, 1686 for 99. A
        // wrong data start or length would give another value.
        EXPECT_FLOAT_EQ(block.getChannel(1)[1], float(int16_t((c.frames - 1) * 7 + 1000)) * 3.0518509e-05f) << c.what;
        EXPECT_EQ(reader->implGetSamples(block), 0u) << c.what;
    }
}

TEST(WaveReader, FloatFilesReadAsFloats)
{
    ByteWriter data;
    for (float v : {0.25f, -0.5f, 1.5f, NAN})
        data.le32(std::bit_cast<uint32_t>(v));
    bool ok = false;
    auto tagged = open<WaveDecoderStream>(makeWav(44100, 1, 32, data.bytes, 3), &ok);
    ASSERT_TRUE(ok);
    Channels out = readAll(*tagged, 1);
    // Float samples are not clipped, so 1.5 stays, but NaN is replaced by silence.
    EXPECT_EQ(out[0], (std::vector<float>{0.25f, -0.5f, 1.5f, 0.0f}));

    // The extensible form with the float sub-format.
    ByteWriter ext;
    // The RIFF size covers "WAVE" (4), a "fmt " chunk of 8 + 40 bytes, the data header (8) and
    // four floats (16).
    ext.raw("RIFF").le32(4 + 48 + 8 + 16).raw("WAVE");
    ext.raw("fmt ").le32(40).le16(0xFFFE).le16(1).le32(44100).le32(176400).le16(4).le16(32);
    // The extension: its size of 22, the valid bits, the channel mask and the 16-byte sub-format,
    // whose first bytes hold the real format tag, 3 for float.
    ext.le16(22).le16(32).le32(4).raw({3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
    ext.raw("data").le32(16).raw(data.bytes);
    auto extensible = open<WaveDecoderStream>(ext.bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readAll(*extensible, 1)[0][1], -0.5f);
    // The extensible form with PCM reads integers.
    ext.bytes[44] = 1;
    auto pcm = open<WaveDecoderStream>(ext.bytes, &ok);
    ASSERT_TRUE(ok);
    // The same four bytes now count as an integer: 0.25f is 0x3E800000, which divided by 2^31 is
    // about 0.488.
    EXPECT_NEAR(readAll(*pcm, 1)[0][0], double(std::bit_cast<int32_t>(0.25f)) / 2147483648.0, 1e-6);
}

TEST(WaveWriter, TwentyFourBitStereoByteForByte)
{
    SinkStorage sink;
    WaveEncoderStream writer;
    ASSERT_TRUE(startWriter(writer, sink, 44100, 2, 24));
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 1000);
    for (uint32_t i = 0; i < 1000; ++i) {
        block.getChannel(0)[i] = std::sin(float(i) * 0.01f);
        block.getChannel(1)[i] = i == 0 ? 1.0f : -1.0f;
    }
    EXPECT_EQ(writer.implPutSamples(block), 1000u);
    // Before deInit: the provisional header counts only the chunks before
    // the data.
    Bytes early = sink.written(kHeader);
    EXPECT_EQ(early[4], 4 + 36 + 24);
    // The data chunk's ID and size are still zero at this point; they are filled in by deInit(),
    // so a file that is never closed has no data chunk.
    EXPECT_EQ(Bytes(early.begin() + 72, early.end()), Bytes(8, 0));
    writer.deInit();
    EXPECT_FALSE(writer.hasWriteFailed());
    // Completing the header moves the storage back to the start, and its position is left behind
    // the header, not at the end of the samples.
    EXPECT_EQ(sink.getPos(), int64_t(kHeader));

    // A plain RIFF WAVE file: the room for RF64 sizes is a "JUNK" chunk.
    const Bytes file = sink.written(kHeader + 6000);
    ByteWriter header;
    // 6072 is the whole file of 80 + 6000 bytes without the first 8.
    header.raw("RIFF").le32(6072).raw("WAVE").raw("JUNK").le32(28).zeros(28);
    header.raw("fmt ").le32(16).le16(1).le16(2).le32(44100).le32(264600).le16(6);
    header.le16(24).raw("data").le32(6000);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + kHeader), header.bytes);
    // Every sample: the top 24 bits of x * 2147483640, lowest byte first.
    ByteWriter samples;
    for (uint32_t i = 0; i < 1000; ++i)
        for (uint32_t c = 0; c < 2; ++c) {
            // The cast keeps the two's complement bits of negative values, and the lowest of the
            // four bytes is dropped. For -1.0 the number is 0x80000008, stored as 00 00 80.
            const auto v = static_cast<uint32_t>(std::lrint(double(block.getChannel(c)[i]) * 2147483640.0));
            samples.raw({uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        }
    EXPECT_EQ(Bytes(file.begin() + kHeader, file.end()), samples.bytes);
    const auto at = file.begin() + kHeader;
    // A frame has 6 bytes, so the right samples of frames 0 and 1 start at offsets 3 and 9.
    EXPECT_EQ(Bytes(at + 3, at + 6), (Bytes{0xFF, 0xFF, 0x7F})); // right of frame 0 is 1.0
    EXPECT_EQ(Bytes(at + 9, at + 12), (Bytes{0x00, 0x00, 0x80})); // then -1.0

    // Read back: within one 24-bit step.
    bool ok = false;
    auto reader = open<WaveDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    const Channels back = readAll(*reader, 2);
    ASSERT_EQ(back[0].size(), 1000u);
    for (uint32_t i = 0; i < 1000; i += 37)
        EXPECT_NEAR(back[0][i], block.getChannel(0)[i], 1.0 / 8388608.0);
}

TEST(WaveWriter, RewritingAfterASeekKeepsTheLengthAndAGapReadsAsSilence)
{
    SinkStorage sink;
    WaveEncoderStream writer;
    ASSERT_TRUE(startWriter(writer, sink, 44100, 2, 24));
    QZ::AB::AudioBlock loud;
    fill(loud, 2, 1000, 0.5f);
    EXPECT_EQ(writer.implPutSamples(loud), 1000u);
    // Moves the write position only; the frames already written stay until they are overwritten.
    writer.seekToSample(0);
    QZ::AB::AudioBlock quiet;
    fill(quiet, 2, 100, 0.0f);
    EXPECT_EQ(writer.implPutSamples(quiet), 100u);
    // The length is the furthest frame reached, not the sum of all writes: 100 frames rewritten at
    // the start leave it at 1000.
    EXPECT_EQ(writer.getInfo().numFrames, 1000u);
    // Starts 200 frames behind the end. Writing 100 more gives 1300, and frames 1000 to 1199 were
    // never put by the caller.
    writer.seekToSample(1200);
    EXPECT_EQ(writer.implPutSamples(quiet), 100u);
    EXPECT_EQ(writer.getInfo().numFrames, 1300u);
    writer.deInit();
    const Bytes file = sink.written(kHeader + 1300 * 6);
    // The last four header bytes hold the data size, which has to include the gap: 1300 * 6 =
    // 7800.
    EXPECT_EQ(QZ::GP::Endian::getLittle32(file.data() + kHeader - 4), 1300u * 6);
    bool ok = false;
    auto reader = open<WaveDecoderStream>(file, &ok);
    const Channels back = readAll(*reader, 2);
    ASSERT_EQ(back[0].size(), 1300u);
    // One frame from each part: 50 was rewritten with silence, 500 keeps the first pass, and 1100
    // lies in the gap.
    EXPECT_EQ(back[0][50], 0.0f);
    EXPECT_NEAR(back[0][500], 0.5f, 1e-6);
    EXPECT_EQ(back[1][1100], 0.0f);
}

TEST(WaveWriter, WidthsClipAndRefuse)
{
    // The block size is for two channels with the width rounded up to whole bytes, so 20 bits give
    // 2 * 3 = 6. For the refused 12 bits it is not used.
    struct Case {
        uint32_t bits;
        uint16_t blockAlign;
        bool ok;
    } cases[] = {{8, 2, true}, {16, 4, true}, {20, 6, true}, {24, 6, true}, {32, 8, true}, {12, 4, false}};
    for (const Case& c : cases) {
        SinkStorage sink;
        WaveEncoderStream writer;
        EXPECT_EQ(startWriter(writer, sink, 1000, 2, c.bits), c.ok) << c.bits;
        QZ::AB::AudioBlock block;
    fill(block, 2, 2, 1.5f);
        // Frame 0 now has 1.5 on the left and -1.5 on the right, so both limits are tested.
        block.getChannel(1)[0] = -1.5f;
        EXPECT_EQ(writer.implPutSamples(block), c.ok ? 2u : 0u);
        writer.deInit();
        if (!c.ok)
            continue;
        // Four samples, two frames of two channels, at half the block size each.
        const Bytes file = sink.written(kHeader + 4 * c.blockAlign / 2);
        EXPECT_EQ(file[kFmtAt + 20], c.blockAlign) << c.bits;
        EXPECT_EQ(QZ::GP::Endian::getLittle32(file.data() + kFmtAt + 16), 1000u * c.blockAlign) << c.bits;
        EXPECT_EQ(file[kFmtAt + 8], c.bits == 32 ? 3 : 1) << c.bits; // floats under their own tag
        if (c.bits == 16) {
            // Clipping is symmetrical: 1.5 becomes 32767 and -1.5 becomes -32767, so the code
            // -32768 does not appear here.
            EXPECT_EQ(file[kHeader] | file[kHeader + 1] << 8, 32767);
            EXPECT_EQ(int16_t(file[kHeader + 2] | file[kHeader + 3] << 8), -32767);
        }
        bool ok = false;
        auto reader = open<WaveDecoderStream>(file, &ok);
        ASSERT_TRUE(ok) << c.bits;
        const Channels back = readAll(*reader, 2);
        EXPECT_NEAR(back[0][0], 1.0, 1e-6) << c.bits;
        EXPECT_NEAR(back[1][0], -1.0, c.bits == 8 ? 1e-6 : 1e-4) << c.bits;
    }
}

TEST(WaveWriter, PrepareCopiesAReadersChunks)
{
    Bytes source = makeWav(32000, 1, 16, ramp16(4, 1));
    ByteWriter extra;
    extra.raw("cue ").le32(3).raw({1, 2, 3, 0}); // odd: the data chunk follows a pad byte
    // Offset 36 is the end of the "fmt " chunk, so the new chunk sits between the format and the
    // data. It takes 12 bytes with its pad byte, though its size field says 3.
    source.insert(source.begin() + 36, extra.bytes.begin(), extra.bytes.end());
    source[4] = uint8_t(source.size() - 8);
    bool ok = false;
    auto reader = open<WaveDecoderStream>(source, &ok);
    ASSERT_TRUE(ok);

    SinkStorage sink;
    WaveEncoderStream writer;
    writer.init(&sink, true, false);
    // Takes the place of setInfo(): the format comes from the reader together with its chunks. It
    // has to run before analyse(), which writes them out.
    ASSERT_TRUE(writer.prepare(reader.reader.get()));
    ASSERT_TRUE(writer.analyse());
    QZ::AB::AudioBlock block;
    fill(block, 1, 5, 0.5f);
    // Five frames although the source has four: the length comes from what is put into the writer,
    // not from the copied header.
    EXPECT_EQ(writer.implPutSamples(block), 5u);
    writer.deInit();
    // The room for RF64 sizes first, then the reader's chunks.
    const Bytes file = sink.written(12 + 36 + 24 + 12 + 8 + 10);
    auto copy = open<WaveDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->getInfo().sampleRate, 32000u);
    EXPECT_EQ(copy->getInfo().numFrames, 5u);
    // The order is the "JUNK" room, "fmt ", "cue " and "data". The copied chunk keeps its true
    // size of 3 without the pad byte.
    ASSERT_EQ(copy->getChunkList().getNumChunks(), 4);
    EXPECT_EQ(copy->getChunkList().getChunk(0)->getChunkID(), DataSize64Chunk::kJunk);
    EXPECT_EQ(copy->getChunkList().getChunk(2)->getChunkSize(), 3u);
    EXPECT_NEAR(readAll(*copy, 1)[0][4], 0.5f, 1e-4);
    EXPECT_EQ(file[4], 4 + 36 + 24 + 12 + 8 + 10);

    // Prepared from that copy: one room for the sizes, not two.
    SinkStorage again;
    WaveEncoderStream second;
    second.init(&again, true, false);
    ASSERT_TRUE(second.prepare(copy.reader.get()));
    ASSERT_TRUE(second.analyse());
    EXPECT_EQ(second.implPutSamples(block), 5u);
    second.deInit();
    // With the same five frames written, the second file must match the first byte for byte.
    // Another "JUNK" chunk would add 36 bytes.
    EXPECT_EQ(again.written(file.size()), file);
}

TEST(WaveWriter, StorageErrorsAreReported)
{
    // A storage with room for the header only.
    uint8_t room[kHeader + 6] = {};
    // Works on the array above, which has to outlive it. The 6 bytes behind the header hold one
    // 16-bit stereo frame and a half.
    QZ::GP::MemoryStorage storage;
    storage.init(QZ::GP::IStorage::eReadWrite, room, sizeof room);
    WaveEncoderStream writer;
    writer.init(&storage, true, false);
    writer.setInfo(writerInfo(44100, 2, 16));
    ASSERT_TRUE(writer.analyse());
    QZ::AB::AudioBlock block;
    fill(block, 2, 100, 0.1f);
    // The block needs 400 bytes. A write that does not fit counts as 0 frames, even though one
    // frame would have had room.
    EXPECT_EQ(writer.implPutSamples(block), 0u);
    EXPECT_TRUE(writer.hasWriteFailed());
    writer.deInit();
    // deInit() must not clear the failure, so a caller can check once after closing.
    EXPECT_TRUE(writer.hasWriteFailed());
}

}  // namespace WaveStreams_test
