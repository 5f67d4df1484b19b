// The writer interface: the creator sets the Info, analyse writes the
// header, implPutSamples writes float frames at the current position.
#pragma once

#include "media/src/Services/AudioStream_MEDIA.h"

namespace QZ::AB {
class ConstAudioBlock;
}

namespace QZ::MEDIA {

class AudioEncoderStream : public virtual AudioStream {
public:
    virtual bool analyse() { return true; }
    // Frames written (0 when nothing could be written).
    virtual unsigned implPutSamples(const AB::ConstAudioBlock& block) = 0;
    // True once a write or the final header failed: the file on disk is not
    // the audio that was put (callers tell the user).
    virtual bool hasWriteFailed() const { return false; }
    ~AudioEncoderStream() override;
};

} // namespace QZ::MEDIA
