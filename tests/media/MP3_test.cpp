#include "MediaTestSupport.h"

#include "media/src/Services/MP3DecoderStream_MEDIA.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MP3_test {

using namespace media_test;
using QZ::MEDIA::MP3DecoderStream;

namespace {

using FrameInfo = MP3DecoderStream::MPEGFrameInfo;

FrameInfo decoded(uint32_t header, bool* ok)
{
    FrameInfo info;
    info.header = header;
    *ok = MP3DecoderStream::decodeHeader(info);
    return info;
}

// Frames of one header and a zero payload (silence to the decoder).
Bytes frames(uint32_t header, int count, const Bytes& before = {})
{
    bool ok = false;
    const FrameInfo info = decoded(header, &ok);
    ByteWriter w;
    w.raw(before);
    for (int i = 0; i < count; ++i)
        w.be32(header).zeros(info.payloadSize);
    return w.bytes;
}

constexpr uint32_t kMpeg1 = 0xFFFB9064; // 128 kbit/s, 44100 Hz, joint stereo

double rms(const std::vector<float>& v)
{
    double sum = 0;
    for (float x : v)
        sum += double(x) * x;
    return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

} // namespace

TEST(MP3, TheHeaderTable)
{
    bool ok = false;
    FrameInfo f = decoded(kMpeg1, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.samplesPerFrame, 1152u);
    EXPECT_EQ(f.numChannels, 2u);
    EXPECT_EQ(f.sampleRate, 44100u);
    EXPECT_EQ(f.bitRate, 128000u);
    EXPECT_EQ(f.frameSize, 417u);
    EXPECT_EQ(f.payloadSize, 413u);
    EXPECT_EQ(decoded(kMpeg1 | 0x200, &ok).frameSize, 418u);
    f = decoded(0xFFF38064, &ok); // MPEG-2, 64 kbit/s, 22050 Hz
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.samplesPerFrame, 576u);
    EXPECT_EQ(f.sampleRate, 22050u);
    EXPECT_EQ(f.frameSize, 208u);
    f = decoded(0xFFE388C4, &ok); // MPEG-2.5, 64 kbit/s, 8000 Hz, single channel
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.sampleRate, 8000u);
    EXPECT_EQ(f.numChannels, 1u);
    EXPECT_EQ(f.frameSize, 576u);
    for (uint32_t bad : {0xFFFF9064u /* layer I */, 0xFFFD9064u /* layer II */, 0xFFFB0064u /* free format */,
                         0xFFFBF064u /* index 15 */, 0xFFFB9C64u /* rate index 3 */, 0xFFEB9064u /* reserved */})
        EXPECT_FALSE(MP3DecoderStream::decodeHeader(*new (&f) FrameInfo{bad})) << std::hex << bad;
}

TEST(MP3, TheFirstFrameNeedsAFollowingHeader)
{
    bool ok = true;
    auto single = open<MP3DecoderStream>(frames(kMpeg1, 1), &ok);
    EXPECT_FALSE(ok);
    auto two = open<MP3DecoderStream>(frames(kMpeg1, 2, Bytes(100, 0xFF)), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(two->getInfo().numPackets, 2u);
    EXPECT_EQ(two->getInfo().numFrames, 2304u);
    EXPECT_EQ(two->getFramePositions(), (std::vector<uint32_t>{100, 517}));
    // Five frames or fewer: no average, reported as a variable bit rate of 0.
    EXPECT_TRUE(two->getInfo().variableBitRate);
    EXPECT_EQ(two->getInfo().bitRate, 0u);
    const Channels out = readAll(*two, 2);
    EXPECT_EQ(out[0].size(), 2304u);
    EXPECT_EQ(rms(out[0]), 0.0);
    auto none = open<MP3DecoderStream>(Bytes(5000, 0x55), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(*none, 2)[0].size(), 0u);
}

TEST(MP3, WithoutRandomAccessTheFirstHeaderIsTakenAndAnalyseRefuses)
{
    bool ok = true;
    auto stream = open<MP3DecoderStream>(frames(kMpeg1, 1), &ok, false);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(*stream, 2)[0].size(), 1152u);
    EXPECT_TRUE(stream->getInfo().valid);
    EXPECT_EQ(stream->getInfo().numFrames, 0u);
    EXPECT_FALSE(stream->getInfo().seekable);
    EXPECT_FALSE(stream->seekToSample(0));
}

TEST(MP3, AnId3v2TagIsSkippedEvenWhenItHoldsAFalseSync)
{
    ByteWriter tag;
    tag.raw("ID3").raw({3, 0, 0}).raw({0, 0, 0, 20});
    tag.be32(kMpeg1).zeros(16); // a frame header inside the tag's 20 bytes
    bool ok = false;
    auto stream = open<MP3DecoderStream>(frames(kMpeg1, 8, tag.bytes), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(stream->getFramePositions().front(), 30u);
    EXPECT_EQ(stream->getInfo().numPackets, 8u);
    EXPECT_FALSE(stream->getInfo().variableBitRate);
    EXPECT_EQ(stream->getInfo().bitRate, 128000u);
    EXPECT_EQ(readAll(*stream, 2)[0].size(), 8u * 1152);

    auto file = open<MP3DecoderStream>(loadFile("id3v2-mono-44k.mp3"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_GT(file->getFramePositions().front(), 10u);
    EXPECT_EQ(file->getInfo().numChannels, 1u);
}

TEST(MP3, EncodedFilesReportTheirRatesAndDecode)
{
    struct Case {
        const char* file;
        uint32_t rate, channels, samplesPerFrame;
        bool variable;
        uint32_t bitRate; // 0: do not check
    } cases[] = {
        {"cbr64-stereo-44k.mp3", 44100, 2, 1152, false, 64000},
        {"cbr48-mono-44k.mp3", 44100, 1, 1152, false, 48000},
        {"cbr32-stereo-22k.mp3", 22050, 2, 576, false, 32000},
        {"vbr-stereo-44k.mp3", 44100, 2, 1152, true, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto stream = open<MP3DecoderStream>(loadFile(c.file), &ok);
        ASSERT_TRUE(ok) << c.file;
        const auto& info = stream->getInfo();
        EXPECT_EQ(info.sampleRate, c.rate) << c.file;
        EXPECT_EQ(info.numChannels, c.channels) << c.file;
        EXPECT_EQ(info.framesPerPacket, c.samplesPerFrame) << c.file;
        EXPECT_EQ(info.variableBitRate, c.variable) << c.file;
        if (c.bitRate != 0) {
            EXPECT_EQ(info.bitRate, c.bitRate) << c.file;
        }
        EXPECT_EQ(info.numFrames, info.numPackets * c.samplesPerFrame) << c.file;
        EXPECT_TRUE(info.seekable);
        const Channels out = readAll(*stream, 2, 700);
        EXPECT_EQ(out[0].size(), info.numFrames) << c.file;
        EXPECT_GT(rms(out[0]), 0.1) << c.file; // tones at -6 dBFS
        EXPECT_LT(rms(out[0]), 0.6) << c.file;
        for (float x : out[0])
            ASSERT_TRUE(std::isfinite(x));
    }
}

TEST(MP3, AMonoFileFillsChannelZeroOnly)
{
    bool ok = false;
    auto stream = open<MP3DecoderStream>(loadFile("cbr48-mono-44k.mp3"), &ok);
    ASSERT_TRUE(ok);
    expectSecondChannelUntouched(*stream, 4000);
}

TEST(MP3, AfterAnySeekTheSamplesEqualAContinuousDecode)
{
    const Bytes file = loadFile("cbr64-stereo-44k.mp3");
    bool ok = false;
    auto whole = open<MP3DecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    const Channels reference = readAll(*whole, 2, 1000);
    ASSERT_GE(reference[0].size(), 11u * 1152 + 2000);

    auto stream = open<MP3DecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    // 2000 is in frame 1: decoding restarts at frame 0; 11520 is frame 10:
    // it restarts four frames earlier, at frame 6.
    ASSERT_TRUE(stream->seekToSample(2000));
    EXPECT_EQ(stream->getStorage()->getPos(), stream->getFramePositions()[0]);
    ASSERT_TRUE(stream->seekToSample(11520));
    EXPECT_EQ(stream->getStorage()->getPos(), stream->getFramePositions()[6]);
    for (uint32_t target : {11520u, 2000u, 0u, 1151u, 1152u, 5000u, uint32_t(reference[0].size()) - 10}) {
        ASSERT_TRUE(stream->seekToSample(target)) << target;
        const Channels got = readAll(*stream, 2, 333, 3000);
        const size_t n = std::min<size_t>(3000, reference[0].size() - target);
        ASSERT_EQ(got[0].size(), n) << target;
        for (uint32_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(got[c][i], reference[c][target + i]) << "target " << target << " channel " << c << " at " << i;
    }
    // Beyond the last frame: refused, and reading goes on where it was.
    ASSERT_TRUE(stream->seekToSample(1000));
    EXPECT_FALSE(stream->seekToSample(uint32_t(reference[0].size()) + 5000));
    const Channels after = readAll(*stream, 2, 100, 100);
    EXPECT_EQ(after[0][0], reference[0][1000]);
}

TEST(MP3, SeekingExtendsTheFrameTableOfAStreamThatWasNotAnalysed)
{
    const Bytes file = frames(kMpeg1, 12);
    auto stream = open<MP3DecoderStream>(file);
    const size_t known = stream->getFramePositions().size();
    EXPECT_EQ(known, 12u);
    MP3DecoderStream fresh;
    fresh.init(new TestStorage(file), true, true);
    // Not analysed: the Info is not seekable yet; one decoded frame makes it.
    EXPECT_FALSE(fresh.seekToSample(5000));
    EXPECT_EQ(readAll(fresh, 2, 1152, 1152)[0].size(), 1152u);
    EXPECT_TRUE(fresh.getInfo().seekable);
    EXPECT_TRUE(fresh.seekToSample(11 * 1152));
    EXPECT_EQ(fresh.getFramePositions().size(), 12u);
    EXPECT_EQ(readAll(fresh, 2)[0].size(), 1152u);
    fresh.deInit();
}

}  // namespace MP3_test
