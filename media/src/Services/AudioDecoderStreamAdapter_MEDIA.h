// The bottom of a reading chain: reads frames of the decoder stream into a
// block, entering in the block's source-position map where they came from.
#pragma once

#include "media/src/Services/AudioStreamAdapter_MEDIA.h"
#include "media/src/Services/BlockView_MEDIA.h"

#include <atomic>
#include <cstdint>

namespace QZ::MEDIA {

template <typename T>
class AudioDecoderStreamAdapter : public virtual AudioStreamAdapter<T> {
public:
    // Runs the stream's analyse; false without a stream or when it fails.
    bool init(int /*numReaders*/)
    {
        m_readFailed.store(false);
        return this->analyseStream();
    }
    void deInit() {}

    // Fills the block's frames from the stream's current position, asking
    // again until the block is full or the stream delivers nothing. Frames
    // the stream could not deliver are zero. Returns the frames read.
    uint32_t readFrames(QZ::AB::AudioBlock& block)
    {
        const uint32_t n = block.getFrameCount();
        clearMapRange(block, 0, n);
        uint32_t filled = 0;
        while (filled < n && this->m_stream != nullptr) {
            BlockView view(block, filled, n - filled);
            const unsigned got = this->m_stream->implGetSamples(view);
            if (got == 0)
                break;
            filled += std::min<uint32_t>(got, n - filled);
        }
        if (filled < n && this->m_stream != nullptr && m_position + filled < this->getStreamInfo().numFrames)
            m_readFailed.store(true); // the file ends before its stated length: damaged
        silenceFrames(block, filled, n - filled);
        if (auto* map = block.getSourceTargetMap()) {
            const double offset = double(block.getStartOffset());
            map->entries[offset] = double(m_position);
            map->entries[offset + double(filled)] = double(m_position) + double(filled);
            map->factor = double(this->getStreamInfo().numFrames);
        }
        m_position += filled;
        return filled;
    }

    // Where the next read starts, as the chain sees it.
    uint32_t getReadPosition() const { return m_position; }
    void setReadPosition(uint32_t position) { m_position = position; }
    // True once a read ended before the stream's stated length.
    bool hasReadFailed() const { return m_readFailed.load(); }

protected:
    uint32_t m_position = 0;
    std::atomic<bool> m_readFailed{false};
};

} // namespace QZ::MEDIA
