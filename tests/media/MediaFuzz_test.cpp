// Every reader against damaged input: a small valid file cut at every
// offset, and the same file with random bytes changed (fixed seeds). The
// readers must refuse or deliver a bounded number of frames; AddressSanitizer
// catches any read outside the data.
#include "MediaTestSupport.h"

#include "media/src/Services/AIFFDecoderStream_MEDIA.h"
#include "media/src/Services/MP3DecoderStream_MEDIA.h"
#include "media/src/Services/OggVorbisDecoderStream_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace MediaFuzz_test {

using namespace media_test;
using namespace QZ::MEDIA;

namespace {

// More frames than any of the sources holds, with room for decoder slack.
constexpr uint32_t kFrameBudget = 1u << 17;

Bytes sineWav()
{
    ByteWriter data;
    for (int i = 0; i < 200; ++i) {
        const auto v = int16_t(std::lrint(8000 * std::sin(i * 0.1)));
        data.le16(uint16_t(v)).le16(uint16_t(-v));
    }
    Bytes file = makeWav(44100, 2, 16, data.bytes);
    ByteWriter list;
    list.raw("LIST").le32(5).raw("INFOx").zeros(1);
    file.insert(file.begin() + 36, list.bytes.begin(), list.bytes.end());
    file[4] = uint8_t(file.size() - 8);
    file[5] = uint8_t((file.size() - 8) >> 8);
    return file;
}

// sineWav as RF64: "ds64" first with the sizes, 0xFFFFFFFF in the 32-bit
// size fields.
Bytes sineRf64()
{
    const Bytes wav = sineWav();
    const Bytes chunks(wav.begin() + 12, wav.end() - 800 - 8);
    const uint64_t riffSize = 4 + 36 + chunks.size() + 8 + 800;
    ByteWriter w;
    w.raw("RF64").le32(0xFFFFFFFF).raw("WAVE").raw("ds64").le32(28);
    for (uint64_t v : {riffSize, uint64_t(800), uint64_t(200)})
        w.le32(uint32_t(v)).le32(uint32_t(v >> 32));
    w.le32(0).raw(chunks).raw("data").le32(0xFFFFFFFF).raw(Bytes(wav.end() - 800, wav.end()));
    return w.bytes;
}

Bytes sineAifc()
{
    ByteWriter comm;
    comm.be16(2).be32(150).be16(24).raw({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}).raw("sowt").raw({4}).raw("none");
    ByteWriter ssnd;
    ssnd.be32(0).be32(0);
    for (int i = 0; i < 150 * 2; ++i)
        ssnd.raw({uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)});
    ByteWriter body;
    body.raw("AIFC").raw("FVER").be32(4).be32(0xA2805140);
    body.raw("COMM").be32(uint32_t(comm.bytes.size())).raw(comm.bytes).zeros(comm.bytes.size() % 2);
    body.raw("SSND").be32(uint32_t(ssnd.bytes.size())).raw(ssnd.bytes);
    return ByteWriter().raw("FORM").be32(uint32_t(body.bytes.size())).raw(body.bytes).bytes;
}

// Opens, analyses, reads and seeks; checks what a damaged file may give.
// Returns whether the damaged file was accepted.
template <typename Reader>
bool exercise(const Bytes& bytes)
{
    bool analysed = false;
    auto reader = open<Reader>(bytes, &analysed);
    const uint32_t stated = reader->getInfo().numFrames;
    const Channels out = readAll(*reader, 2, 1000, kFrameBudget);
    EXPECT_LT(out[0].size(), kFrameBudget);
    if (!analysed)
        return false;
    for (float x : out[0])
        EXPECT_TRUE(std::isfinite(x));
    if constexpr (!std::is_same_v<Reader, OggVorbisDecoderStream>) {
        EXPECT_LE(out[0].size(), stated);
    }
    if (reader->seekToSample(stated / 2))
        readAll(*reader, 2, 700, 2000);
    reader->seekToSample(stated + 100000);
    readAll(*reader, 1, 700, 2000);
    return true;
}

// Cuts at every offset below 256 (the headers) and every stride-th above;
// returns how many of the cut files were accepted.
template <typename Reader>
int truncations(const Bytes& file, size_t stride)
{
    int accepted = 0;
    for (size_t size = 0; size < file.size(); size += size < 256 ? 1 : stride) {
        SCOPED_TRACE(size);
        accepted += exercise<Reader>(Bytes(file.begin(), file.begin() + ptrdiff_t(size)));
        if (::testing::Test::HasFailure())
            break;
    }
    return accepted;
}

// Rounds of 1 to 8 random bytes changed at or after `from`; returns how many
// of the damaged files were accepted.
template <typename Reader>
int flips(const Bytes& file, int rounds, uint32_t seed, size_t from = 0)
{
    std::mt19937 random(seed);
    int accepted = 0;
    for (int round = 0; round < rounds; ++round) {
        Bytes damaged = file;
        const int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i)
            damaged[from + random() % (damaged.size() - from)] = uint8_t(random());
        SCOPED_TRACE(round);
        accepted += exercise<Reader>(damaged);
        if (::testing::Test::HasFailure())
            break;
    }
    return accepted;
}

} // namespace

TEST(MediaFuzz, WavTruncatedAndFlipped)
{
    const Bytes file = sineWav();
    EXPECT_GT(truncations<WaveDecoderStream>(file, 1), 0);
    EXPECT_GT(flips<WaveDecoderStream>(file, 400, 11), 0);
}

TEST(MediaFuzz, Rf64TruncatedAndFlipped)
{
    const Bytes file = sineRf64();
    bool ok = false;
    EXPECT_EQ(open<WaveDecoderStream>(file, &ok)->getInfo().numFrames, 200u);
    EXPECT_TRUE(ok);
    // Cut short, its sizes reach past its end: refused.
    EXPECT_EQ(truncations<WaveDecoderStream>(file, 1), 0);
    EXPECT_GT(flips<WaveDecoderStream>(file, 400, 14), 0);
}

TEST(MediaFuzz, AifcTruncatedAndFlipped)
{
    const Bytes file = sineAifc();
    EXPECT_GT(truncations<AIFFDecoderStream>(file, 1), 0);
    EXPECT_GT(flips<AIFFDecoderStream>(file, 400, 12), 0);
}

TEST(MediaFuzz, Mp3Truncated)
{
    EXPECT_GT(truncations<MP3DecoderStream>(loadFile("cbr48-mono-44k.mp3"), 6), 0);
}

TEST(MediaFuzz, Mp3Flipped)
{
    EXPECT_GT(flips<MP3DecoderStream>(loadFile("cbr32-stereo-22k.mp3"), 150, 13), 0);
}

TEST(MediaFuzz, OggTruncated)
{
    EXPECT_GT(truncations<OggVorbisDecoderStream>(loadFile("tagged-stereo-44k.ogg"), 5), 0);
}

TEST(MediaFuzz, OggFlipped)
{
    // Changes in the audio pages (behind the headers) leave a file that opens.
    const Bytes file = loadFile("tagged-stereo-44k.ogg");
    EXPECT_GT(flips<OggVorbisDecoderStream>(file, 100, 14, file.size() * 2 / 3), 0);
    flips<OggVorbisDecoderStream>(file, 100, 15);
}

}  // namespace MediaFuzz_test
