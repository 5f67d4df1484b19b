/*
 * Defines the destructors of the reader and writer interfaces out of line.
 */
#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/AudioEncoderStream_MEDIA.h"

namespace QZ::MEDIA {

AudioDecoderStream::~AudioDecoderStream() = default;
AudioEncoderStream::~AudioEncoderStream() = default;

} // namespace QZ::MEDIA
