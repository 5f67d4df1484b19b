// A take written in place (the file a deck records into, under its own
// name from its first byte on): a valid WAV file at every moment, its
// header at most a second behind the data, and kept with every whole frame
// whatever ends it; the writer says why it ended.
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"
#include "support/TestSupport.h"

#include "ab/src/AudioBlock_AB.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace WaveTakeInPlace_test {

using namespace QZ;
using eEnd = MEDIA::AudioEncoderStream::eWriteEnd;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kBlock = 1000;

// A new empty file, as the deck claims a take's name.
GP::FileName newTake(const fs::path& path)
{
    GP::FileTypeManager::init();
    std::ofstream(path).flush();
    GP::FileName name(GP::FileName::POSIX2HFSPath(path.string()));
    name.setType(GP::FileTypeManager::getStdType(GP::FileTypeManager::eWAV));
    return name;
}

// A 16-bit stereo writer straight into the file.
std::unique_ptr<MEDIA::WaveEncoderStream> startInPlace(const GP::FileName& name)
{
    auto* storage = new GP::FileStorage;
    EXPECT_TRUE(storage->openInPlace(name));
    auto writer = std::make_unique<MEDIA::WaveEncoderStream>();
    MEDIA::AudioStream::Info info;
    info.valid = true;
    info.seekable = true;
    info.sampleRate = kRate;
    info.numChannels = 2;
    info.bitsPerSample = 16;
    writer->setInfo(info);
    writer->init(storage, true, true);
    EXPECT_TRUE(writer->analyse());
    return writer;
}

// Writes blocks until `frames` frames were taken or a write takes none;
// the frames taken.
uint32_t writeFrames(MEDIA::WaveEncoderStream& writer, uint32_t frames)
{
    AB::AudioBlock block;
    block.allocateBuffers(2, kBlock);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < kBlock; ++i)
            block.getChannel(c)[i] = 0.25f;
    uint32_t taken = 0;
    while (taken < frames) {
        const unsigned n = writer.implPutSamples(block);
        if (n == 0)
            break;
        taken += n;
    }
    return taken;
}

// The frames libsndfile finds in the file now; -1 when it is no WAV file.
long long framesNow(const fs::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1;
    sf_close(file);
    return info.frames;
}

} // namespace

TEST(WaveTakeInPlace, TheFileIsAValidTakeAtEveryMomentItsHeaderASecondBehindAtMost)
{
    const fs::path folder = korvane_test::freshFolder("wave-take-in-place");
    const fs::path path = folder / "take.wav";
    auto writer = startInPlace(newTake(path));
    EXPECT_EQ(framesNow(path), 0) << "an empty take from the start";
    // What a crash leaves: the last header the writer wrote.
    for (const uint32_t seconds : {1u, 2u}) {
        ASSERT_EQ(writeFrames(*writer, kRate + kRate / 2), kRate + kRate / 2);
        const long long frames = framesNow(path);
        EXPECT_GE(frames, (long long)(seconds == 1 ? kRate : 2 * kRate)) << seconds;
        EXPECT_LE(frames, (long long)(seconds * 3 * kRate / 2)) << seconds;
    }
    writer->deInit();
    EXPECT_EQ(writer->getWriteEnd(), eEnd::eComplete);
    EXPECT_EQ(framesNow(path), 3 * kRate);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no file beside it";
}

TEST(WaveTakeInPlace, ATakeThatFillsTheDiskKeepsItsWholeFramesAndSaysTheDiskIsFull)
{
    const fs::path folder = korvane_test::freshFolder("wave-take-in-place-full");
    const fs::path path = folder / "take.wav";
    auto writer = startInPlace(newTake(path));
    // Not a whole number of frames: the disk takes part of the last one.
    constexpr rlim_t kDiskBytes = 100001;
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = kDiskBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const uint32_t taken = writeFrames(*writer, kRate);
    writer->deInit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(writer->hasWriteFailed());
    EXPECT_EQ(writer->getWriteEnd(), eEnd::eNoRoom);
    const long long frames = framesNow(path);
    EXPECT_EQ(frames, (long long)((kDiskBytes - 80) / 4)) << "every whole frame that reached the disk";
    EXPECT_GE(frames, (long long)taken);
}

} // namespace WaveTakeInPlace_test
