// The bottom of a writing chain: analyse writes the header; blocks are
// written through the stream by the sample-rate stage above.
#pragma once

#include "media/src/Services/AudioStreamAdapter_MEDIA.h"
#include "media/src/Services/BlockView_MEDIA.h"

#include <cstdint>

namespace QZ::MEDIA {

template <typename T>
class AudioEncoderStreamAdapter : public virtual AudioStreamAdapter<T> {
public:
    bool init(int /*numWriters*/) { return this->analyseStream(); }
    void deInit() {}

    // Writes frames of the block, asking again until all are written or the
    // stream takes none; returns the frames written.
    uint32_t writeFrames(const QZ::AB::ConstAudioBlock& block, uint32_t count)
    {
        uint32_t written = 0;
        while (written < count && this->m_stream != nullptr) {
            BlockView view(block, written, count - written);
            const unsigned k = this->m_stream->implPutSamples(view);
            if (k == 0)
                break;
            written += k;
        }
        return written;
    }

    bool seekStream(uint32_t frame) { return this->m_stream != nullptr && this->m_stream->seekToSample(frame); }

    // The stream's record (the file's rate and length).
    const AudioStream::Info& getStageInfo() const { return this->getStreamInfo(); }
};

} // namespace QZ::MEDIA
