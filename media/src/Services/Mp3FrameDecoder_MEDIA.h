// The MPEG audio Layer III frame decoder that the MP3 reader drives: five
// operations (init, reset, initInfo, decodeFrame, free) over libmpg123.
// The reader finds and frames the stream itself and hands over one complete
// frame (header and payload) per call; the decoder keeps only what Layer III
// carries from frame to frame (bit reservoir, overlap, filter bank), never
// reads ahead and never trims (no gapless handling; an encoder's Info frame
// is decoded as an ordinary frame), so the reader's frame table and its
// 4-frame preroll after a seek reproduce a continuous decode sample for
// sample. Output is interleaved 32-bit float at full scale 1.0.
#pragma once

#include <cstdint>

namespace QZ::MEDIA::DETAIL {

struct Mp3FrameDecoderState;

class Mp3FrameDecoder {
public:
    using Handle = Mp3FrameDecoderState*;

    // All operations answer 0 on success.
    // A new decoder instance into *handle (flags must be 0).
    static int init(Handle* handle, int flags);
    // Decoding starts afresh with the next frame given.
    static int reset(Handle handle);
    // Accepts the stream's leading bytes when they begin with a Layer III
    // frame header.
    static int initInfo(Handle handle, const uint8_t* bytes, uint32_t length, int, int);
    // Decodes one complete frame into at most capacity floats; sampleCount
    // counts the samples of all channels (0 when the frame gave no audio).
    // consumed is the frame size; mode and the ancillary data are not used
    // (0).
    static int decodeFrame(Handle handle, const uint8_t* frame, uint32_t frameSize, uint32_t* consumed,
                           float* output, uint32_t capacity, uint32_t* sampleCount, int* mode, int, int,
                           uint8_t* ancillary, uint32_t* ancillaryLength);
    // Releases the instance and clears *handle.
    static int free(Handle* handle);
};

} // namespace QZ::MEDIA::DETAIL
