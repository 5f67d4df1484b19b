#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"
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
#include <memory>
#include <string>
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
// bytes (the header and the first frames) and a window of bytes further on;
// it reads zeros elsewhere: a file of gigabytes at the cost of a counter. A
// capacity makes it a disk that fills: a write beyond it is cut short and
// fails, as on a full disk.
class SparseStorage : public GP::IStorage {
public:
    static constexpr uint64_t kHeadBytes = 64 << 10;
    static constexpr uint64_t kWindowBytes = 4 << 20;

    explicit SparseStorage(uint64_t windowFrom, uint64_t capacity = UINT64_MAX)
        : m_windowFrom(windowFrom), m_capacity(capacity)
    {
        m_eStatus = eOk;
        m_eAccessMode = eReadWrite;
    }
    uint64_t read(void* buffer, uint64_t count) override
    {
        const uint64_t n = std::min(count, m_size - std::min(m_size, m_pos));
        std::memset(buffer, 0, size_t(n));
        transfer(static_cast<uint8_t*>(buffer), n, false);
        m_pos += n;
        if (n < count)
            m_eStatus = eError;
        return n;
    }
    uint64_t write(const void* buffer, uint64_t count) override
    {
        const uint64_t n = std::min(count, m_capacity - std::min(m_capacity, m_pos));
        transfer(const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), n, true);
        m_pos += n;
        m_size = std::max(m_size, m_pos);
        if (n < count)
            m_eStatus = eError;
        return n;
    }
    int64_t getPos() const override { return int64_t(m_pos); }
    int64_t seek(int64_t offset, eSeekMode mode) override
    {
        m_pos = uint64_t(offset + (mode == eFromCurrent ? int64_t(m_pos) : mode == eFromEnd ? int64_t(m_size) : 0));
        m_eStatus = eOk;
        return int64_t(m_pos);
    }
    int64_t getRemaining() const override { return int64_t(m_size - std::min(m_size, m_pos)); }
    uint64_t size() const { return m_size; }
    const std::vector<uint8_t>& head() const { return m_head; }
    uint64_t windowFrom() const { return m_windowFrom; }
    const std::vector<uint8_t>& window() const { return m_window; }

    // The same bytes as a sparse file on disk.
    void saveAs(const std::filesystem::path& path) const
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(m_size)), 0);
        const auto headBytes = size_t(std::min(m_size, kHeadBytes));
        ASSERT_EQ(::pwrite(fd, m_head.data(), headBytes, 0), ssize_t(headBytes));
        const auto windowBytes = size_t(std::min(kWindowBytes, m_size - std::min(m_size, m_windowFrom)));
        ASSERT_EQ(::pwrite(fd, m_window.data(), windowBytes, off_t(m_windowFrom)), ssize_t(windowBytes));
        ::close(fd);
    }

private:
    // Copies between the bytes at the position and the kept head and window.
    void transfer(uint8_t* bytes, uint64_t count, bool in)
    {
        keep(m_head, 0, bytes, count, in);
        keep(m_window, m_windowFrom, bytes, count, in);
    }
    void keep(std::vector<uint8_t>& kept, uint64_t from, uint8_t* bytes, uint64_t count, bool in)
    {
        const uint64_t begin = std::max(m_pos, from), end = std::min(m_pos + count, from + kept.size());
        for (uint64_t p = begin; p < end; ++p)
            (in ? kept[p - from] : bytes[p - m_pos]) = (in ? bytes[p - m_pos] : kept[p - from]);
    }
    std::vector<uint8_t> m_head = std::vector<uint8_t>(kHeadBytes);
    std::vector<uint8_t> m_window = std::vector<uint8_t>(kWindowBytes);
    uint64_t m_windowFrom;
    uint64_t m_capacity;
    uint64_t m_pos = 0;
    uint64_t m_size = 0;
};

constexpr uint64_t k4GiB = 1ull << 32;
// The writer's header: "RIFF"/"RF64" and "WAVE", the 36 bytes of "JUNK" or
// "ds64", "fmt " and the data chunk's header.
constexpr uint64_t kHeader = 80;

MEDIA::AudioStream::Info takeInfo(uint32_t channels, uint32_t bits)
{
    MEDIA::AudioStream::Info info;
    info.valid = true;
    info.seekable = true;
    info.sampleRate = 48000;
    info.numChannels = channels;
    info.bitsPerSample = bits;
    return info;
}

// Starts a take of that format into the storage; false when the header
// cannot be written.
bool startTake(MEDIA::WaveEncoderStream& writer, GP::IStorage& storage, uint32_t channels, uint32_t bits)
{
    writer.setInfo(takeInfo(channels, bits));
    writer.init(&storage, true, false);
    return writer.analyse();
}

// The ramp's frames from `first` on into the block.
void fillRamp(AB::AudioBlock& block, uint32_t first)
{
    for (uint32_t c = 0; c < block.getNumChannels(); ++c)
        for (uint32_t i = 0; i < block.getFrameCount(); ++i)
            block.getChannel(c)[i] = rampValue(first + i, c);
}

// Reads `frames` frames from `first` on through the reader and expects the
// ramp within one step of the width.
void expectRampAt(MEDIA::WaveDecoderStream& reader, uint32_t first, uint32_t frames, float step)
{
    AB::AudioBlock block;
    block.allocateBuffers(reader.getInfo().numChannels, frames);
    ASSERT_TRUE(reader.seekToSample(first));
    ASSERT_EQ(reader.implGetSamples(block), frames) << "at " << first;
    for (uint32_t c = 0; c < block.getNumChannels(); ++c)
        for (uint32_t i = 0; i < frames; ++i)
            ASSERT_NEAR(block.getChannel(c)[i], rampValue(first + i, c), step) << "frame " << first + i;
    EXPECT_EQ(reader.implGetSamples(block), 0u);
}

uint64_t le64(const std::vector<uint8_t>& bytes, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v |= uint64_t(bytes[at + i]) << (8 * i);
    return v;
}

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) { return uint32_t(le64(bytes, at)); }

std::string text(const std::vector<uint8_t>& bytes, size_t at)
{
    return std::string(reinterpret_cast<const char*>(bytes.data() + at), 4);
}

// The storage holds an RF64 file of `frames` 24-bit stereo frames: its
// sizes in "ds64", 0xFFFFFFFF in the 32-bit fields.
void expectRf64Header(const SparseStorage& storage, uint64_t frames)
{
    const std::vector<uint8_t>& h = storage.head();
    EXPECT_EQ(storage.size(), kHeader + frames * 6);
    EXPECT_EQ(text(h, 0), "RF64");
    EXPECT_EQ(le32(h, 4), 0xFFFFFFFFu);
    EXPECT_EQ(text(h, 8), "WAVE");
    EXPECT_EQ(text(h, 12), "ds64");
    EXPECT_EQ(le32(h, 16), 28u);
    EXPECT_EQ(le64(h, 20), storage.size() - 8);
    EXPECT_EQ(le64(h, 28), frames * 6);
    EXPECT_EQ(le64(h, 36), frames);
    EXPECT_EQ(le32(h, 44), 0u); // no table
    EXPECT_EQ(text(h, 48), "fmt ");
    EXPECT_EQ(text(h, 72), "data");
    EXPECT_EQ(le32(h, 76), 0xFFFFFFFFu);
}

// A reader over the storage (not owned), analysed.
std::unique_ptr<MEDIA::WaveDecoderStream> readBack(SparseStorage& storage)
{
    storage.seek(0, GP::IStorage::eFromBegin);
    auto reader = std::make_unique<MEDIA::WaveDecoderStream>();
    reader->init(&storage, true, false);
    EXPECT_TRUE(reader->analyse());
    return reader;
}

constexpr float k24BitStep = 1.0f / 8388608.0f;

} // namespace

TEST(WaveTakeEnds, ATakePastFourGiBIsRf64AndReadsBackAtItsPlace)
{
    SparseStorage storage(k4GiB - (1 << 20));
    MEDIA::WaveEncoderStream writer;
    ASSERT_TRUE(startTake(writer, storage, 2, 24));
    AB::AudioBlock block;
    block.allocateBuffers(2, kBlockFrames);
    fillRamp(block, 0);
    ASSERT_EQ(writer.implPutSamples(block), kBlockFrames);
    // About 4 h 8 min in: four blocks across the 4 GiB of the RIFF sizes.
    constexpr auto kCross = uint32_t((k4GiB - 8 - kHeader) / 6);
    constexpr uint32_t kStart = kCross - 1500;
    ASSERT_TRUE(writer.seekToSample(kStart));
    for (uint32_t b = 0; b < 4; ++b) {
        fillRamp(block, kStart + b * kBlockFrames);
        ASSERT_EQ(writer.implPutSamples(block), kBlockFrames);
    }
    writer.deInit();
    EXPECT_FALSE(writer.hasWriteFailed());
    constexpr uint32_t kFrames = kStart + 4 * kBlockFrames;
    expectRf64Header(storage, kFrames);

    auto reader = readBack(storage);
    EXPECT_EQ(reader->getInfo().numFrames, kFrames);
    expectRampAt(*reader, kFrames - 2600, 2600, k24BitStep);
    // The frames before the gap are still there; the gap reads as silence.
    AB::AudioBlock first;
    first.allocateBuffers(2, 1001);
    ASSERT_TRUE(reader->seekToSample(0));
    ASSERT_EQ(reader->implGetSamples(first), 1001u);
    EXPECT_NEAR(first.getChannel(1)[999], rampValue(999, 1), k24BitStep);
    EXPECT_EQ(first.getChannel(1)[1000], 0.0f);
    reader->deInit();

    // libsndfile reads the same bytes as a sparse file, and seeks past 4 GiB.
    const std::filesystem::path path = korvane_test::freshFolder("wave-take-rf64") / "long.wav";
    storage.saveAs(path);
    SF_INFO sfInfo{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sfInfo.frames, sf_count_t(kFrames));
    EXPECT_EQ(sfInfo.channels, 2);
    EXPECT_EQ(sf_seek(file, kFrames - 3, SEEK_SET), sf_count_t(kFrames - 3));
    float tail[6] = {};
    EXPECT_EQ(sf_readf_float(file, tail, 3), 3);
    sf_close(file);
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t c = 0; c < 2; ++c)
            EXPECT_NEAR(tail[i * 2 + c], rampValue(kFrames - 3 + i, c), 2 * k24BitStep);
    std::filesystem::remove_all(path.parent_path());
}

TEST(WaveTakeEnds, ATakeThatFillsTheDiskPastFourGiBKeepsWhatWasWritten)
{
    // Not a whole number of frames: the disk refuses part of a frame.
    constexpr uint64_t kCapacity = k4GiB + (1 << 20) + 3;
    SparseStorage storage(k4GiB - (1 << 20), kCapacity);
    MEDIA::WaveEncoderStream writer;
    ASSERT_TRUE(startTake(writer, storage, 2, 24));
    AB::AudioBlock block;
    block.allocateBuffers(2, kBlockFrames);
    constexpr auto kStart = uint32_t((k4GiB - kHeader) / 6) - 100 * kBlockFrames;
    ASSERT_TRUE(writer.seekToSample(kStart));
    uint32_t position = kStart;
    for (int b = 0; b < 1000; ++b) {
        fillRamp(block, position);
        const unsigned n = writer.implPutSamples(block);
        position += n;
        if (n == 0)
            break;
    }
    EXPECT_TRUE(writer.hasWriteFailed());
    writer.deInit();
    EXPECT_TRUE(writer.hasWriteFailed());

    // Everything the disk took, in whole frames, with an RF64 header.
    constexpr auto kFrames = uint32_t((kCapacity - kHeader) / 6);
    EXPECT_GE(kFrames, position);
    EXPECT_EQ(text(storage.head(), 0), "RF64");
    EXPECT_EQ(storage.size(), kCapacity);
    EXPECT_EQ(le64(storage.head(), 28), uint64_t(kFrames) * 6);
    EXPECT_EQ(le64(storage.head(), 36), kFrames);
    auto reader = readBack(storage);
    EXPECT_EQ(reader->getInfo().numFrames, kFrames);
    expectRampAt(*reader, kFrames - 1500, 1500, k24BitStep);
    reader->deInit();
}

TEST(WaveTakeEnds, ATakeEndsAtTheMostFramesAStreamHolds)
{
    // 8-bit mono: that many frames are 2 GiB, a plain RIFF file whose size
    // no longer fits a signed 32-bit number, and it reads back whole.
    constexpr uint32_t kMaxFrames = 0x7FFFFFFFu;
    SparseStorage storage(kHeader + kMaxFrames - (1 << 20));
    MEDIA::WaveEncoderStream writer;
    ASSERT_TRUE(startTake(writer, storage, 1, 8));
    AB::AudioBlock block;
    block.allocateBuffers(1, kBlockFrames);
    constexpr uint32_t kStart = kMaxFrames - kBlockFrames / 2;
    ASSERT_TRUE(writer.seekToSample(kStart));
    fillRamp(block, kStart);
    EXPECT_EQ(writer.implPutSamples(block), kBlockFrames / 2);
    EXPECT_TRUE(writer.hasWriteFailed());
    EXPECT_EQ(writer.implPutSamples(block), 0u);
    writer.deInit();
    EXPECT_EQ(storage.size(), kHeader + kMaxFrames);
    EXPECT_EQ(text(storage.head(), 0), "RIFF");
    EXPECT_EQ(le32(storage.head(), 4), uint32_t(kHeader - 8 + kMaxFrames));
    EXPECT_EQ(text(storage.head(), 12), "JUNK");
    EXPECT_EQ(le32(storage.head(), 76), kMaxFrames);

    auto reader = readBack(storage);
    EXPECT_EQ(reader->getInfo().numFrames, kMaxFrames);
    expectRampAt(*reader, kStart, kBlockFrames / 2, 0.5f / 127.0f + 1e-6f);
    reader->deInit();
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
    EXPECT_EQ(sfInfo.frames, sf_count_t((kDiskBytes - kHeader) / 4));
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
