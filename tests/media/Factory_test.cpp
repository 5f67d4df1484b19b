/*
 * Checks how AudioStreamFactory picks a reader or writer by extension, file type or MIME type,
 * mostly with real files in a fresh folder. The fixture's SetUp calls Lib::init, which fills the
 * registry, and TearDown empties it again, so the tests share no registrations. A stream is
 * created, analysed, used, then closed with deInit and deleted; a writer is given its info before
 * analyse. The later tests write a file and read it back, and open files that are cut short.
 */
#include "MediaTestSupport.h"

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Init_MEDIA.h"
#include "media/src/Services/AIFFDecoderStream_MEDIA.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "media/src/Services/MP3DecoderStream_MEDIA.h"
#include "media/src/Services/OggVorbisDecoderStream_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Factory_test {

using namespace media_test;
using namespace QZ::MEDIA;
using QZ::GP::FileName;

namespace {

// Readers that tell which create function made them.
int g_lastMaker = 0;
// Each N makes a separate function with its own address, which lets a test unregister one entry
// and leave the others. g_lastMaker records which one was called.
template <int N>
AudioDecoderStream* makeReader(const char*, bool, void*)
{
    g_lastMaker = N;
    return new WaveDecoderStream;
}

class Factory : public ::testing::Test {
protected:
    void SetUp() override
    {
        QZ::GP::FileTypeManager::init();
        m_root = korvane_test::freshFolder("media-factory");
        Lib::init(Lib::getCompiledVersion(), Lib::getCompiledFlavour());
    }
    void TearDown() override { Lib::deInit(); }

    // The ofstream is a temporary that closes at the end of the statement, so the bytes are
    // written out before the name is returned. No file type is set on the name; tests that need
    // one set it themselves.
    FileName put(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(m_root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            std::streamsize(bytes.size()));
        return nameOf(name);
    }
    // Makes the name without touching the disk, so it also serves for a file that is not there.
    FileName nameOf(const std::string& name) const
    {
        return FileName(FileName::POSIX2HFSPath((m_root / name).string()));
    }

    std::filesystem::path m_root;
};

void dispose(AudioStream* stream)
{
    stream->deInit();
    delete stream;
}

} // namespace

// The choice goes by extension and not by content: d.wave holds the same bytes and gets no reader.
// A missing file gives null too, though its extension is known. 40 data bytes at 4 per frame are
// 10 frames.
TEST_F(Factory, TheExtensionFindsTheWavReaderInAnyCaseButWaveFindsNothing)
{
    const Bytes wav = makeWav(44100, 2, 16, Bytes(40));
    for (const char* file : {"a.WAV", "b.wav", "c.Wav"}) {
        AudioDecoderStream* stream = AudioStreamFactory::createDecoderStream(put(file, wav));
        ASSERT_NE(stream, nullptr) << file;
        EXPECT_NE(dynamic_cast<WaveDecoderStream*>(stream), nullptr);
        EXPECT_TRUE(stream->analyse());
        EXPECT_EQ(stream->getInfo().numFrames, 10u);
        dispose(stream);
    }
    EXPECT_EQ(AudioStreamFactory::createDecoderStream(put("d.wave", wav)), nullptr);
    EXPECT_EQ(AudioStreamFactory::createDecoderStream(nameOf("missing.wav")), nullptr);
}

// With neither extension nor type there is nothing to look up by. Once the type is set to WAV, the
// same file opens.
TEST_F(Factory, ANameWithoutExtensionUsesItsFileTypesFirstExtension)
{
    FileName name = put("take", makeWav(44100, 1, 16, Bytes(8)));
    EXPECT_EQ(AudioStreamFactory::createDecoderStream(name), nullptr);
    name.setType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    AudioDecoderStream* stream = AudioStreamFactory::createDecoderStream(name);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->analyse());
    dispose(stream);
}

// Keys match without regard to case. byExtension keeps two kinds of key apart: "wav" is known as
// an extension but not as a MIME type.
TEST_F(Factory, EveryReaderIsFoundByExtensionAndMimeTypeAndTheWriterByExtension)
{
    struct Case {
        const char* key;
        bool byExtension;
        const char* name;
    } cases[] = {
        {"wav", true, "Wave Audio File"},    {"mp3", true, "MPEG Layer III"},        {"ogg", true, "Ogg Vorbis"},
        {"aif", true, "AIFF Audio File"},    {"AIFF", true, "AIFF Audio File"},      {"AUDIO/MPEG", false, "MPEG Layer III"},
        {"audio/x-mpegaudio", false, "MPEG Layer III"}, {"application/ogg", false, "Ogg Vorbis"},
        {"Audio/X-Ogg", false, "Ogg Vorbis"},
    };
    for (const Case& c : cases) {
        const auto* entry = AudioStreamFactory::findDecoder(c.key, c.byExtension);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->priority, 128);
    }
    ASSERT_NE(AudioStreamFactory::findEncoder("wav", true), nullptr);
    EXPECT_EQ(AudioStreamFactory::findEncoder("mp3", true), nullptr);
    EXPECT_EQ(AudioStreamFactory::findDecoder("wav", false), nullptr);
    // 1 + 10 + 4 + 1 + 2 registrations.
    EXPECT_EQ(AudioStreamFactory::getNumRegistrations(), 18u);
    // deInit must remove all 18 entries. The init after it fills the registry again, so that
    // TearDown's deInit has its match.
    Lib::deInit();
    EXPECT_EQ(AudioStreamFactory::getNumRegistrations(), 0u);
    Lib::init(Lib::getCompiledVersion(), Lib::getCompiledFlavour());
}

TEST_F(Factory, PriorityWinsThenTheFirstRegistered)
{
    // two and three tie at 200 and beat one at 100; two wins because it came first. Removing two
    // brings up three, and removing three brings up one.
    AudioStreamFactory::registerDecoderStream("one", "tst", true, &makeReader<1>, 100);
    AudioStreamFactory::registerDecoderStream("two", "TST", true, &makeReader<2>, 200);
    AudioStreamFactory::registerDecoderStream("three", "tst", true, &makeReader<3>, 200);
    EXPECT_EQ(AudioStreamFactory::findDecoder("Tst", true)->name, "two");
    // Unregistering by function leaves the entries of other functions.
    AudioStreamFactory::unregisterDecoderStream("tst", true, &makeReader<2>);
    EXPECT_EQ(AudioStreamFactory::findDecoder("tst", true)->name, "three");
    AudioStreamFactory::unregisterDecoderStream("tst", true, &makeReader<3>);
    EXPECT_EQ(AudioStreamFactory::findDecoder("tst", true)->name, "one");

    // The storage is on the stack, so false as the last argument below leaves it with the test,
    // and the stream is disposed of before it goes out of scope.
    TestStorage storage(makeWav(8000, 1, 8, Bytes(4)));
    AudioStreamFactory::registerDecoderStream("mime", "audio/x-test", false, &makeReader<4>, 1);
    AudioDecoderStream* stream = AudioStreamFactory::createDecoderStream("AUDIO/X-TEST", &storage, true, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(g_lastMaker, 4);
    EXPECT_TRUE(stream->analyse());
    dispose(stream);
    AudioStreamFactory::unregisterDecoderStream("audio/x-test", false, &makeReader<4>);
    AudioStreamFactory::unregisterDecoderStream("tst", true, &makeReader<1>);
    EXPECT_EQ(AudioStreamFactory::findDecoder("tst", true), nullptr);
}

TEST_F(Factory, TheWriterRecreatesTheFileAndOwnsItsStorage)
{
    FileName name = put("out.wav", Bytes{'o', 'l', 'd'});
    name.setType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    AudioEncoderStream* writer = AudioStreamFactory::createEncoderStream(name);
    ASSERT_NE(writer, nullptr);
    AudioStream::Info info;
    info.valid = true;
    info.sampleRate = 22050;
    info.numChannels = 1;
    info.bitsPerSample = 16;
    writer->setInfo(info);
    ASSERT_TRUE(writer->analyse());
    QZ::AB::AudioBlock block;
    block.allocateBuffers(1, 100);
    for (uint32_t i = 0; i < 100; ++i)
        block.getChannel(0)[i] = 0.5f;
    EXPECT_EQ(writer->implPutSamples(block), 100u);
    // deInit completes the file, so the failure flag is asked for after it and before the delete.
    writer->deInit();
    EXPECT_FALSE(writer->hasWriteFailed());
    delete writer;
    // The 80 are 12 for the RIFF head, 36 for the room, 24 for the format chunk and 8 for the data
    // header; 100 mono frames of 2 bytes add 200. The three old bytes are gone.
    EXPECT_EQ(std::filesystem::file_size(m_root / "out.wav"), 80u + 200u); // header with the RF64 room
    AudioDecoderStream* reader = AudioStreamFactory::createDecoderStream(name);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->analyse());
    EXPECT_EQ(reader->getInfo().sampleRate, 22050u);
    EXPECT_EQ(reader->getInfo().numFrames, 100u);
    dispose(reader);

    // A writer that refuses its format leaves the file as it was.
    writer = AudioStreamFactory::createEncoderStream(name);
    ASSERT_NE(writer, nullptr);
    // 12 bits are refused in analyse. The size staying at 280 shows that creating a writer does
    // not yet empty an existing file.
    info.bitsPerSample = 12;
    writer->setInfo(info);
    EXPECT_FALSE(writer->analyse());
    EXPECT_EQ(writer->implPutSamples(block), 0u);
    dispose(writer);
    EXPECT_EQ(std::filesystem::file_size(m_root / "out.wav"), 80u + 200u); // header with the RF64 room
}

TEST_F(Factory, FilesCutShortOpenWithTheFramesTheyHold)
{
    Bytes wav = makeWav(44100, 2, 16, Bytes(400, 1));
    // The header still states 400 data bytes, or 100 frames, but 122 are left behind its 44 bytes:
    // 30 whole frames of 4 bytes and half of another, which is not counted.
    wav.resize(44 + 4 * 30 + 2);
    AudioDecoderStream* reader = AudioStreamFactory::createDecoderStream(put("cut.wav", wav));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->analyse());
    EXPECT_EQ(reader->getInfo().numFrames, 30u);
    EXPECT_EQ(readAll(*reader, 2)[0].size(), 30u);
    dispose(reader);

    // An AIFF file whose SSND is cut after 7 of its 50 stereo 16-bit frames.
    ByteWriter aiff;
    // The stated sizes describe the full file: "AIFF" 4, COMM 8 + 18, SSND 8 + 8, and 200 bytes
    // for 50 frames. Of those 200 just 31 follow, which is 7 frames and 3 bytes over.
    aiff.raw("FORM").be32(4 + 26 + 16 + 200).raw("AIFF");
    aiff.raw("COMM").be32(18).be16(2).be32(50).be16(16).raw({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
    aiff.raw("SSND").be32(8 + 200).be32(0).be32(0).zeros(4 * 7 + 3);
    reader = AudioStreamFactory::createDecoderStream(put("cut.aiff", aiff.bytes));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->analyse());
    EXPECT_EQ(reader->getInfo().numFrames, 7u);
    // Reading must deliver as many frames as the info promises, so the cut has to limit both.
    EXPECT_EQ(readAll(*reader, 2)[0].size(), 7u);
    dispose(reader);
}

}  // namespace Factory_test
