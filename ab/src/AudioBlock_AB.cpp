#include "ab/src/AudioBlock_AB.h"

#include "gp/src/Common/Stream_GP.h"

#include <vector>

namespace QZ::AB {

namespace {

constexpr uint32_t kBlockVersion = 1;
// Channel counts above this are refused on load: far more than any bus or
// recording carries, and a corrupt count with no frames would otherwise ask
// for a channel table of gigabytes although no sample follows.
constexpr uint32_t kMaxLoadChannels = 256;
// Samples moved per storage call.
constexpr uint32_t kPiece = 4096;

void swapWords(uint32_t* words, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        words[i] = __builtin_bswap32(words[i]);
}

bool writeSamples(QZ::GP::Stream& stream, const float* samples, uint32_t count)
{
    const bool swap = stream.getByteOrder() != QZ::GP::Endian::eLittleEndian;
    uint32_t buffer[kPiece];
    for (uint32_t done = 0; done < count;) {
        uint32_t n = std::min(kPiece, count - done);
        std::memcpy(buffer, samples + done, size_t(n) * 4);
        if (swap)
            swapWords(buffer, n);
        if (stream.writeRaw(buffer, uint64_t(n) * 4) != uint64_t(n) * 4)
            return false;
        done += n;
    }
    return true;
}

bool readSamples(QZ::GP::Stream& stream, float* samples, uint64_t count)
{
    const bool swap = stream.getByteOrder() != QZ::GP::Endian::eLittleEndian;
    for (uint64_t done = 0; done < count;) {
        auto n = uint32_t(std::min<uint64_t>(kPiece, count - done));
        if (stream.readRaw(samples + done, uint64_t(n) * 4) != uint64_t(n) * 4)
            return false;
        if (swap)
            swapWords(reinterpret_cast<uint32_t*>(samples + done), n);
        done += n;
    }
    return true;
}

} // namespace

void AudioBlock::wrapAgain(float* const* buffers, uint32_t available, uint32_t frames)
{
    wrapBuffers(buffers, available, frames);
}

bool AudioBlock::save(QZ::GP::Stream& stream) const
{
    if (stream.getStorage() == nullptr)
        return false;
    stream.writeU32(kBlockVersion);
    stream.writeU32(m_uFrames);
    stream.writeU32(m_uChannels);
    for (uint32_t c = 0; c < m_uChannels; ++c) {
        if (m_uFrames == 0)
            break;
        if (m_ppChannels[c] != nullptr) {
            if (!writeSamples(stream, m_ppChannels[c], m_uFrames))
                return false;
        } else {
            // A channel without buffer is saved as silence.
            std::vector<float> zeros(std::min(m_uFrames, kPiece), 0.0f);
            for (uint32_t done = 0; done < m_uFrames; done += uint32_t(zeros.size()))
                if (!writeSamples(stream, zeros.data(), std::min<uint32_t>(uint32_t(zeros.size()), m_uFrames - done)))
                    return false;
        }
    }
    return stream.isOk();
}

bool AudioBlock::needsAllocation(uint32_t channels, uint32_t frames) const
{
    if (channels > m_uChannels || frames > m_uCapacity)
        return true;
    for (uint32_t c = 0; c < channels && frames != 0; ++c)
        if (m_ppChannels == nullptr || m_ppChannels[c] == nullptr)
            return true;
    return false;
}

// Grows the block for a loaded size (the layout byte follows a new channel
// count); a block that already holds more channels keeps them.
void AudioBlock::prepareForLoad(uint32_t channels, uint32_t frames)
{
    if (needsAllocation(channels, frames)) {
        bool layoutChanged = channels != m_uChannels;
        allocateBuffers(channels, frames);
        if (layoutChanged)
            m_eLayout = channelLayoutForCount(channels);
    }
    m_uFrames = frames;
}

bool AudioBlock::load(QZ::GP::Stream& stream)
{
    if (!stream.isOk())
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version != kBlockVersion)
        return false;
    const uint32_t frames = stream.readU32();
    const uint32_t channels = stream.readU32();
    if (!stream.isOk())
        return false;
    if (channels > kMaxLoadChannels) {
        stream.getStorage()->setStatus(QZ::GP::IStorage::eError);
        return false;
    }
    const uint64_t count = uint64_t(frames) * channels;
    const uint64_t bytes = count * 4;
    const int64_t remaining = stream.getStorage()->getRemaining();

    if (remaining >= 0) {
        // Refuse sizes the stream cannot hold before allocating for them.
        if (bytes > uint64_t(remaining)) {
            stream.getStorage()->setStatus(QZ::GP::IStorage::eError);
            return false;
        }
        prepareForLoad(channels, frames);
        for (uint32_t c = 0; c < channels; ++c)
            if (frames != 0 && !readSamples(stream, m_ppChannels[c], frames))
                return false;
        return stream.isOk();
    }

    // A storage that cannot tell its size: read piecewise into a buffer that
    // grows only with data actually delivered, then take it over.
    std::vector<float> data;
    for (uint64_t done = 0; done < count;) {
        auto n = uint32_t(std::min<uint64_t>(kPiece, count - done));
        data.resize(size_t(done + n));
        if (!readSamples(stream, data.data() + done, n))
            return false;
        done += n;
    }
    prepareForLoad(channels, frames);
    for (uint32_t c = 0; c < channels; ++c)
        if (frames != 0)
            std::memcpy(m_ppChannels[c], data.data() + size_t(c) * frames, size_t(frames) * 4);
    return true;
}

} // namespace QZ::AB
