/*
 * Checks the Ogg Vorbis decoder stream from the outside: format info, tags, seeking, chained files
 * and input that is not Ogg. Sample files are loaded into memory and opened, then frames are
 * pulled and compared with fixed counts or with a second decode of the same bytes. Tags are looked
 * up after reading, because they can change while a chained file plays. One storage class hands
 * out its bytes in stages, so that opening can fail first and succeed later on the same stream.
 */
#include "MediaTestSupport.h"

#include "media/src/Services/OggVorbisDecoderStream_MEDIA.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OggVorbis_test {

using namespace media_test;
using QZ::MEDIA::OggVorbisDecoderStream;

namespace {

std::string text(OggVorbisDecoderStream& stream, const char* key)
{
    std::string value = "<none>";
    stream.getMetadata(key, value);
    return value;
}

} // namespace

TEST(OggVorbis, InfoOfAStereoFileShorterThanTheOpeningBuffer)
{
    const Bytes file = loadFile("tagged-stereo-44k.ogg");
    // Precondition of the case: a larger sample file would no longer test an input that ends
    // inside the opening buffer.
    ASSERT_LT(file.size(), size_t(OggVorbisDecoderStream::kInitialBufferSize));
    bool ok = false;
    auto stream = open<OggVorbisDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    const auto& info = stream->getInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.numChannels, 2u);
    EXPECT_EQ(info.bitsPerSample, 16u);
    EXPECT_EQ(info.numFrames, 70560u); // 1.6 s
    EXPECT_GT(info.bitRate, 0u);
    EXPECT_FALSE(info.variableBitRate); // no bit-rate limits
    EXPECT_TRUE(info.seekable);
    const Channels out = readAll(*stream, 2);
    EXPECT_EQ(out[0].size(), 70560u);

    auto managed = open<OggVorbisDecoderStream>(loadFile("managed-stereo-44k.ogg"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(managed->getInfo().variableBitRate);
    EXPECT_EQ(managed->getInfo().bitRate, 64000u);
}

TEST(OggVorbis, TitleAndArtistByFieldNameInAnyCase)
{
    bool ok = false;
    auto stream = open<OggVorbisDecoderStream>(loadFile("tagged-stereo-44k.ogg"), &ok);
    ASSERT_TRUE(ok);
    readAll(*stream, 2, 512, 512);
    EXPECT_EQ(text(*stream, "QZ-TrackName"), "Song"); // TITLESORT follows TITLE and is not a title
    EXPECT_EQ(text(*stream, "qz-trackartist"), "Band");

    auto lower = open<OggVorbisDecoderStream>(loadFile("mono-44k.ogg"), &ok);
    ASSERT_TRUE(ok);
    readAll(*lower, 1, 512, 512);
    EXPECT_EQ(text(*lower, "QZ-TrackName"), "Quiet");
    EXPECT_EQ(text(*lower, "QZ-TrackArtist"), "Solo");
}

TEST(OggVorbis, AChainedFileRefreshesTheTags)
{
    bool ok = false;
    auto stream = open<OggVorbisDecoderStream>(loadFile("chained-mono-44k.ogg"), &ok);
    ASSERT_TRUE(ok);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(1, 256);
    std::vector<std::string> titles;
    uint32_t total = 0;
    // A return of 0 frames ends the loop. The title is looked up after each block of at most 256
    // frames, so a change shows up soon after the next link starts.
    while (unsigned n = stream->implGetSamples(block)) {
        total += n;
        const std::string title = text(*stream, "QZ-TrackName");
        // Only changes are recorded: many blocks titled "First" add one entry, and the first block
        // titled "Second" adds the other.
        if (titles.empty() || titles.back() != title)
            titles.push_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(text(*stream, "QZ-TrackArtist"), "Two");
    EXPECT_EQ(total, 17640u + 22050u);
}

TEST(OggVorbis, SeekingToOneSecondLandsOneSecondIn)
{
    const Bytes file = loadFile("tagged-stereo-44k.ogg");
    bool ok = false;
    auto whole = open<OggVorbisDecoderStream>(file, &ok);
    ASSERT_TRUE(ok);
    // The reference is decoded from the start without any seek, so frame 44100 of it is known to
    // be the right target.
    const Channels reference = readAll(*whole, 2);
    auto stream = open<OggVorbisDecoderStream>(file, &ok);
    ASSERT_TRUE(stream->seekToSample(44100));
    const Channels got = readAll(*stream, 2, 400, 2000);
    ASSERT_EQ(got[0].size(), 2000u);
    for (uint32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 2000; i += 7)
            ASSERT_NEAR(got[c][i], reference[c][44100 + i], 1e-6) << i;
}

TEST(OggVorbis, AMonoFileFillsChannelZeroOnly)
{
    bool ok = false;
    auto stream = open<OggVorbisDecoderStream>(loadFile("mono-44k.ogg"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(stream->getInfo().numChannels, 1u);
    expectSecondChannelUntouched(*stream, 4000);
}

TEST(OggVorbis, BytesThatAreNotOggNeverOpen)
{
    for (size_t size : {0u, 100u, 10240u, 30000u}) {
        // Starts as true so that the expected false has to come from open().
        bool ok = true;
        auto stream = open<OggVorbisDecoderStream>(Bytes(size, 0x4F), &ok);
        EXPECT_FALSE(ok) << size;
        // A stream that failed to open must still take calls: the seek is refused and reading
        // gives 0 frames.
        EXPECT_FALSE(stream->seekToSample(0));
        EXPECT_EQ(readAll(*stream, 2)[0].size(), 0u);
    }
}

namespace {

// Bytes that arrive over time: reads deliver what has arrived, without
// failing, and the storage cannot tell how much is still to come.
class ArrivingStorage : public QZ::GP::IStorage {
public:
    // No method here changes the status again, so a short read does not look like a storage error.
    explicit ArrivingStorage(Bytes bytes) : m_bytes(std::move(bytes)) { m_eStatus = eOk; }
    // The count is a total from the start, not an increment, and is capped at the size. It must
    // not fall below what was already read, since read() subtracts m_pos from it without a sign.
    void arrive(size_t count) { m_arrived = std::min(m_bytes.size(), count); }
    uint64_t read(void* buffer, uint64_t count) override
    {
        // With 6000 bytes arrived, a request for 10240 returns 6000 and the next one returns 0.
        const uint64_t n = std::min<uint64_t>(count, m_arrived - m_pos);
        std::copy_n(m_bytes.data() + m_pos, n, static_cast<uint8_t*>(buffer));
        m_pos += n;
        return n;
    }
    uint64_t write(const void*, uint64_t) override { return 0; }
    int64_t getPos() const override { return int64_t(m_pos); }
    // Nothing moves: the stream cannot go back, so bytes it took during a failed analyse() are not
    // delivered again.
    int64_t seek(int64_t, eSeekMode) override { return int64_t(m_pos); }

private:
    Bytes m_bytes;
    size_t m_arrived = 0;
    size_t m_pos = 0;
};

} // namespace

TEST(OggVorbis, AGrowingStorageOpensOnceTenKilobytesHaveArrived)
{
    Bytes file = loadFile("chained-mono-44k.ogg");
    const Bytes more = loadFile("mono-44k.ogg");
    file.insert(file.end(), more.begin(), more.end());
    ASSERT_GT(file.size(), 10240u);
    ArrivingStorage storage(file);
    OggVorbisDecoderStream stream;
    stream.init(&storage, false, false);
    storage.arrive(6000);
    EXPECT_FALSE(stream.analyse());
    storage.arrive(file.size());
    // The same stream is analysed again without a new init(), so the first false was not final.
    ASSERT_TRUE(stream.analyse());
    EXPECT_FALSE(stream.getInfo().seekable);
    EXPECT_EQ(readAll(stream, 1)[0].size(), 17640u + 22050u + 17640u);
    // The last link is the appended mono file, and its title replaces those of the two links
    // before it.
    EXPECT_EQ(text(stream, "QZ-TrackName"), "Quiet");
    stream.deInit();
}

}  // namespace OggVorbis_test
