// Helpers of the audio file stream tests: files assembled byte for byte in
// memory, storages over them, and reading a whole stream into channels.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "support/TestSupport.h"
#include "gp/src/Common/MemoryStorage_GP.h"
#include "media/src/Services/AudioDecoderStream_MEDIA.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace media_test {

using Bytes = std::vector<uint8_t>;

// A byte image built field by field.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& raw(std::initializer_list<uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    ByteWriter& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& le16(uint32_t v) { return raw({uint8_t(v), uint8_t(v >> 8)}); }
    ByteWriter& le32(uint32_t v) { return raw({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    ByteWriter& be16(uint32_t v) { return raw({uint8_t(v >> 8), uint8_t(v)}); }
    ByteWriter& be32(uint32_t v) { return raw({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
    ByteWriter& zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
};

// A canonical WAV file: "fmt " of 16 bytes (tag 1 unless given) and "data".
inline Bytes makeWav(uint32_t rate, uint16_t channels, uint16_t bits, const Bytes& data, uint16_t tag = 1)
{
    const uint32_t bpf = channels * ((bits + 7u) / 8u);
    ByteWriter w;
    w.raw("RIFF").le32(36 + uint32_t(data.size())).raw("WAVE");
    w.raw("fmt ").le32(16).le16(tag).le16(channels).le32(rate).le32(rate * bpf).le16(bpf).le16(bits);
    w.raw("data").le32(uint32_t(data.size())).raw(data);
    return w.bytes;
}

// A storage over a copy of bytes that counts its deletions.
class TestStorage : public QZ::GP::MemoryStorage {
public:
    explicit TestStorage(Bytes bytes, int* deletions = nullptr) : m_bytes(std::move(bytes)), m_pDeletions(deletions)
    {
        init(eRead, m_bytes.data(), m_bytes.size());
    }
    ~TestStorage() override
    {
        if (m_pDeletions)
            ++*m_pDeletions;
    }

private:
    Bytes m_bytes;
    int* m_pDeletions;
};

// A growing in-memory storage for writers; the bytes written are
// buffer[0 .. high-water mark).
class SinkStorage : public QZ::GP::MemoryStorage {
public:
    SinkStorage() { init(eReadWrite, uint64_t(0), uint64_t(4096)); }
    Bytes written(size_t size) const { return Bytes(getBuffer(), getBuffer() + size); }
};

inline std::string dataPath(const std::string& name)
{
    return korvane_test::testDataPath("media/" + name);
}

inline Bytes loadFile(const std::string& name)
{
    std::ifstream in(dataPath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Channels of float samples.
using Channels = std::vector<std::vector<float>>;

// Reads until the stream returns 0 frames, in blocks of blockFrames, into
// `channels` output channels; stops after maxFrames frames.
inline Channels readAll(QZ::MEDIA::AudioDecoderStream& stream, uint32_t channels, uint32_t blockFrames = 512,
                        uint32_t maxFrames = 1u << 22)
{
    Channels out(channels);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(channels, blockFrames);
    uint32_t total = 0;
    while (total < maxFrames) {
        block.setFrameCount(std::min(blockFrames, maxFrames - total));
        const unsigned n = stream.implGetSamples(block);
        if (n == 0)
            break;
        for (uint32_t c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), block.getChannel(c), block.getChannel(c) + n);
        total += n;
    }
    return out;
}

// A mono stream read into two-channel blocks writes channel 0 only: reads
// `frames` frames and checks that channel 1 keeps what it held.
inline void expectSecondChannelUntouched(QZ::MEDIA::AudioDecoderStream& stream, uint32_t frames)
{
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 1024);
    std::fill_n(block.getChannel(1), 1024, 0.125f);
    for (uint32_t total = 0; total < frames;) {
        const unsigned n = stream.implGetSamples(block);
        ASSERT_GT(n, 0u);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(block.getChannel(1)[i], 0.125f);
        total += n;
    }
}

// A reader over a storage it owns, analysed.
template <typename Reader>
std::unique_ptr<Reader> openReader(const Bytes& bytes, bool* analysed = nullptr, bool seekable = true)
{
    auto reader = std::make_unique<Reader>();
    reader->init(new TestStorage(bytes), seekable, true);
    const bool ok = reader->analyse();
    if (analysed)
        *analysed = ok;
    return reader;
}

// Calls deInit before the reader goes (streams do not deInit themselves).
template <typename Reader>
struct Closing {
    std::unique_ptr<Reader> reader;
    ~Closing()
    {
        if (reader)
            reader->deInit();
    }
    Reader* operator->() const { return reader.get(); }
    Reader& operator*() const { return *reader; }
};

template <typename Reader>
Closing<Reader> open(const Bytes& bytes, bool* analysed = nullptr, bool seekable = true)
{
    return Closing<Reader>{openReader<Reader>(bytes, analysed, seekable)};
}

} // namespace media_test
