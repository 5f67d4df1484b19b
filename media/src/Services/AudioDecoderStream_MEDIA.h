// The reader interface: analyse reads the header and fills the Info;
// implGetSamples delivers float frames from the current position.
#pragma once

#include "media/src/Services/AudioStream_MEDIA.h"

namespace QZ::AB {
class AudioBlock;
}

namespace QZ::MEDIA {

class AudioDecoderStream : public virtual AudioStream {
public:
    // True when samples can be delivered; a reader may answer false until
    // enough of a growing storage is there.
    virtual bool analyse() = 0;
    // A per-reader hook; every reader here answers false (tags go to the
    // Metadata base).
    virtual bool getMetaData(const char* key, const void* data, unsigned size) = 0;
    // Frames delivered into the block from the current position (0: none
    // left); the position advances by them.
    virtual unsigned implGetSamples(AB::AudioBlock& block) = 0;
    ~AudioDecoderStream() override;
};

} // namespace QZ::MEDIA
