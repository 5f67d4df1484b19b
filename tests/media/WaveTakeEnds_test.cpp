#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"
#include "support/TestSupport.h"

#include "ab/src/AudioBlock_AB.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace WaveTakeEnds_test {

using namespace QZ;

namespace {

constexpr uint32_t kBlockFrames = 1000;

// The value of frame i of channel c: distinct per frame and exact in 16 bits.
float rampValue(uint32_t i, uint32_t c) { return float(int((i * 3 + c * 101) % 30000) - 15000) / 32768.0f; }

// Limits the size of files this process writes, with SIGXFSZ ignored so a
// write past the limit fails as on a full disk; restores both when done.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// A storage as long as what is written to it that keeps only its first
// bytes (the header) and reads zeros beyond them: a file of gigabytes at
// the cost of a counter.
class SparseStorage : public GP::IStorage {
public:
    SparseStorage()
    {
        m_eStatus = eOk;
        m_eAccessMode = eReadWrite;
    }
    uint64_t read(void* buffer, uint64_t count) override
    {
        std::memset(buffer, 0, size_t(count));
        copyHead(static_cast<uint8_t*>(buffer), count, false);
        m_pos += count;
        return count;
    }
    uint64_t write(const void* buffer, uint64_t count) override
    {
        copyHead(const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), count, true);
        m_pos += count;
        m_size = std::max(m_size, m_pos);
        return count;
    }
    int64_t getPos() const override { return int64_t(m_pos); }
    int64_t seek(int64_t offset, eSeekMode mode) override
    {
        m_pos = uint64_t(offset + (mode == eFromCurrent ? int64_t(m_pos) : mode == eFromEnd ? int64_t(m_size) : 0));
        return int64_t(m_pos);
    }
    uint64_t size() const { return m_size; }
    const std::vector<uint8_t>& head() const { return m_head; }

private:
    void copyHead(uint8_t* bytes, uint64_t count, bool in)
    {
        for (uint64_t i = 0; i < count && m_pos + i < m_head.size(); ++i)
            (in ? m_head[m_pos + i] : bytes[i]) = (in ? bytes[i] : m_head[m_pos + i]);
    }
    std::vector<uint8_t> m_head = std::vector<uint8_t>(4096);
    uint64_t m_pos = 0;
    uint64_t m_size = 0;
};

} // namespace

TEST(WaveTakeEnds, ATakeAtTheRiffLimitEndsThereAndReadsBackWhole)
{
    SparseStorage storage;
    MEDIA::WaveEncoderStream writer;
    MEDIA::AudioStream::Info info;
    info.valid = true;
    info.seekable = true;
    info.sampleRate = 48000;
    info.numChannels = 2;
    info.bitsPerSample = 24;
    writer.setInfo(info);
    writer.init(&storage, true, false);
    ASSERT_TRUE(writer.analyse());
    AB::AudioBlock block;
    block.allocateBuffers(2, kBlockFrames);
    for (uint32_t c = 0; c < 2; ++c)
        std::fill_n(block.getChannel(c), kBlockFrames, 0.5f);
    // About 4 h 8 min: the last whole block before the 4 GiB limit, then
    // one that crosses it.
    constexpr uint32_t kLimitFrames = (0xFFFFFFFFu - 44u) / 6u;
    constexpr uint32_t kStart = kLimitFrames - kLimitFrames % kBlockFrames - kBlockFrames;
    ASSERT_TRUE(writer.seekToSample(kStart));
    ASSERT_EQ(writer.implPutSamples(block), kBlockFrames);
    EXPECT_FALSE(writer.hasWriteFailed());
    EXPECT_EQ(writer.implPutSamples(block), kLimitFrames - kStart - kBlockFrames);
    EXPECT_TRUE(writer.hasWriteFailed());
    EXPECT_EQ(writer.implPutSamples(block), 0u);
    writer.deInit();
    EXPECT_EQ(storage.size(), 44u + uint64_t(kLimitFrames) * 6u);

    // The header over a sparse file of that length reads in libsndfile.
    const std::filesystem::path path = korvane_test::freshFolder("wave-take-limit") / "long.wav";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, storage.head().data(), storage.head().size()), ssize_t(storage.head().size()));
    ASSERT_EQ(::ftruncate(fd, off_t(storage.size())), 0);
    ::close(fd);
    SF_INFO sfInfo{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sfInfo.frames, sf_count_t(kLimitFrames));
    EXPECT_EQ(sf_seek(file, kLimitFrames - 1, SEEK_SET), sf_count_t(kLimitFrames - 1));
    sf_close(file);
    std::filesystem::remove_all(path.parent_path());
}

TEST(WaveTakeEnds, ATakeThatFillsTheDiskKeepsWhatWasWritten)
{
    GP::FileTypeManager::init();
    const std::filesystem::path folder = korvane_test::freshFolder("wave-take-ends");
    const std::filesystem::path path = folder / "take.wav";
    GP::FileName name(GP::FileName::POSIX2HFSPath(path.string()));
    name.setType(GP::FileTypeManager::getStdType(GP::FileTypeManager::eWAV));

    MEDIA::WaveEncoderStream writer;
    MEDIA::AudioStream::Info info;
    info.valid = true;
    info.seekable = true;
    info.sampleRate = 48000;
    info.numChannels = 2;
    info.bitsPerSample = 16;
    writer.setInfo(info);
    auto* storage = new GP::FileStorage;
    ASSERT_TRUE(storage->open(name, GP::IStorage::eWrite));
    writer.init(storage, true, true);
    ASSERT_TRUE(writer.analyse());

    AB::AudioBlock block;
    block.allocateBuffers(2, kBlockFrames);
    // Not a whole number of frames nor of stdio buffers: the disk refuses
    // part of a frame.
    constexpr rlim_t kDiskBytes = 100001;
    uint32_t accepted = 0;
    {
        FileSizeLimit limit(kDiskBytes);
        for (int b = 0; b < 100; ++b) {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < kBlockFrames; ++i)
                    block.getChannel(c)[i] = rampValue(accepted + i, c);
            const unsigned n = writer.implPutSamples(block);
            accepted += n;
            if (n == 0)
                break;
        }
        writer.deInit();
    }
    EXPECT_TRUE(writer.hasWriteFailed());
    ASSERT_GT(accepted, 0u);

    SF_INFO sfInfo{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sfInfo.channels, 2);
    EXPECT_EQ(sfInfo.samplerate, 48000);
    // Everything the disk took, in whole frames, and nothing it refused.
    EXPECT_EQ(sfInfo.frames, sf_count_t((kDiskBytes - 44) / 4));
    std::vector<short> samples(size_t(sfInfo.frames) * 2);
    ASSERT_EQ(sf_readf_short(file, samples.data(), sfInfo.frames), sfInfo.frames);
    sf_close(file);
    for (uint32_t i = 0; i < uint32_t(sfInfo.frames); i += 997)
        for (uint32_t c = 0; c < 2; ++c)
            ASSERT_EQ(samples[i * 2 + c], short(rampValue(i, c) * 32768.0f)) << "frame " << i;
    const uint32_t last = uint32_t(sfInfo.frames) - 1;
    EXPECT_EQ(samples[last * 2 + 1], short(rampValue(last, 1) * 32768.0f));
    // No temporary file stays beside the take.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(folder);
}

} // namespace WaveTakeEnds_test
