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
    // How the data the stream was given ended in its file.
    enum class eWriteEnd {
        eComplete,    // every frame put is in the file
        eNoRoom,      // the disk (or the file size the system allows) was full
        eWriteFailed, // the system refused a write for another reason
        eFrameLimit,  // the file reached the most frames a stream holds
    };

    virtual bool analyse() { return true; }
    // Frames written (0 when nothing could be written).
    virtual unsigned implPutSamples(const AB::ConstAudioBlock& block) = 0;
    // True once a write or the final header failed: the file on disk is not
    // the audio that was put (callers tell the user).
    virtual bool hasWriteFailed() const { return false; }
    // Why the data ended before the frames put did; final after deInit.
    virtual eWriteEnd getWriteEnd() const { return hasWriteFailed() ? eWriteEnd::eWriteFailed : eWriteEnd::eComplete; }
    ~AudioEncoderStream() override;
};

} // namespace QZ::MEDIA
