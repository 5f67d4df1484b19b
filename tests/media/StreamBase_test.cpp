/*
 * Covers what the streams share below any file format: default info, storage ownership and the
 * metadata store. A wave decoder stands in as the concrete stream, and a counter passed to the
 * test storage shows when it is deleted. The metadata tests work on one store in sequence, so
 * later checks depend on the values that earlier steps left behind.
 */
#include "MediaTestSupport.h"

#include "media/src/Services/Metadata_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"

#include <gtest/gtest.h>

namespace StreamBase_test {

using namespace media_test;
using QZ::MEDIA::Metadata;
using QZ::MEDIA::WaveDecoderStream;

TEST(StreamBase, ANewStreamHasTheDefaultInfo)
{
    WaveDecoderStream stream;
    const auto& info = stream.getInfo();
    EXPECT_FALSE(info.valid);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.numChannels, 2u);
    EXPECT_EQ(info.bitsPerSample, 16u);
    EXPECT_EQ(info.bitRate, 705600u);
    EXPECT_EQ(info.framesPerPacket, 1024u);
    EXPECT_EQ(info.numFrames, 0u);
    EXPECT_EQ(info.numPackets, 0u);
    EXPECT_FALSE(info.variableBitRate);
    EXPECT_FALSE(info.seekable);
}

TEST(StreamBase, SetInfoCopiesTheFlagsToo)
{
    WaveDecoderStream stream;
    QZ::MEDIA::AudioStream::Info info;
    // The three flags are set to the opposite of what a new stream reports, so a flag left out of
    // the copy shows up.
    info.valid = true;
    info.variableBitRate = true;
    info.seekable = true;
    info.sampleRate = 8000;
    stream.setInfo(info);
    EXPECT_TRUE(stream.getInfo().valid);
    EXPECT_TRUE(stream.getInfo().variableBitRate);
    EXPECT_TRUE(stream.getInfo().seekable);
    EXPECT_EQ(stream.getInfo().sampleRate, 8000u);
}

TEST(StreamBase, DeInitDeletesAnOwnedStorageOnceAndNeverABorrowedOne)
{
    int deletions = 0;
    {
        WaveDecoderStream owner;
        // The last argument hands the storage over to the stream, so nothing here deletes it.
        owner.init(new TestStorage(Bytes(8), &deletions), true, true);
        owner.deInit();
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(owner.getStorage(), nullptr);
        // The first deInit() cleared the pointer, so a second one finds nothing to delete.
        owner.deInit();
        EXPECT_EQ(deletions, 1);
    }
    TestStorage borrowed(Bytes{1, 2, 3}, &deletions);
    {
        WaveDecoderStream stream;
        stream.init(&borrowed, true, false);
        stream.deInit();
    }
    // Checked after both streams have been destroyed, so this covers their destructors as well as
    // deInit().
    EXPECT_EQ(deletions, 1);
    uint8_t b = 0;
    EXPECT_EQ(borrowed.read(&b, 1), 1u); // still usable by its owner
    // deInit() without a preceding init() is allowed.
    WaveDecoderStream never;
    never.deInit();
    EXPECT_EQ(never.getStorage(), nullptr);
}

TEST(Metadata, KeysIgnoreCaseAndAddingReplacesAcrossTypes)
{
    Metadata m;
    m.addMetadata("QZ-TrackName", std::string("Song"));
    std::string text;
    EXPECT_TRUE(m.getMetadata("qz-trackname", text));
    EXPECT_EQ(text, "Song");
    EXPECT_TRUE(m.getMetadata("QZ-TRACKNAME", text));

    // A key has one value whatever its type: the int takes the place of the string, and a lookup
    // as string fails from here on.
    m.addMetadata("qz-TRACKname", 7);
    // A failed lookup must leave the caller's variable as it was, so defaults can be set
    // beforehand.
    text = "unchanged";
    EXPECT_FALSE(m.getMetadata("QZ-TrackName", text));
    EXPECT_EQ(text, "unchanged");
    int i = 0;
    EXPECT_TRUE(m.getMetadata("QZ-TrackName", i));
    EXPECT_EQ(i, 7);

    m.addMetadata("rate", 48000u);
    float f = -1.0f;
    EXPECT_FALSE(m.getMetadata("rate", f)); // a float is not an unsigned
    EXPECT_EQ(f, -1.0f);
    unsigned u = 0;
    EXPECT_TRUE(m.getMetadata("rate", u));
    EXPECT_EQ(u, 48000u);

    m.addMetadata("empty", std::string());
    EXPECT_TRUE(m.getMetadata("empty", text));
    EXPECT_EQ(text, "");

    // Clearing also frees the key for another type: "rate" was unsigned before and is stored as a
    // float next.
    m.clearMetadata();
    EXPECT_FALSE(m.getMetadata("rate", u));
    m.addMetadata("rate", 1.5f);
    EXPECT_TRUE(m.getMetadata("rate", f));
    EXPECT_EQ(f, 1.5f);
}

TEST(Metadata, TheBlockGetterCopiesWhatFitsAndReportsTheFullSize)
{
    Metadata m;
    const uint8_t stored[6] = {1, 2, 3, 4, 5, 6};
    m.addMetadata("blob", stored, sizeof stored);
    uint8_t out[4] = {};
    // The size works both ways: it goes in as the room in the buffer and comes back as the stored
    // size. Here 4 bytes are copied and 6 reported, which tells the caller that the value was cut.
    unsigned long size = sizeof out;
    EXPECT_EQ(m.getMetadata("blob", out, size), 4u);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(out[3], 4);
    uint8_t big[10] = {};
    // Has to be set again before each call, because the call before overwrote it with the stored
    // size.
    size = sizeof big;
    EXPECT_EQ(m.getMetadata("BLOB", big, size), 6u);
    EXPECT_EQ(big[5], 6);
    size = sizeof big;
    EXPECT_EQ(m.getMetadata("missing", big, size), 0u);
    EXPECT_EQ(size, 0u);
}

}  // namespace StreamBase_test
