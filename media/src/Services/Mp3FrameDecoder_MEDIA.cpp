/*
 * Wraps mpg123 in feed mode as a decoder that takes one complete frame and returns interleaved
 * float samples. init creates and configures a handle, decodeFrame feeds it and fetches the audio,
 * reset clears the stream state for a jump, and free ends it. The decoding state lives in the
 * handle, which the caller keeps and must free. Functions return 0 for success and -1 for failure.
 */
#include "media/src/Services/Mp3FrameDecoder_MEDIA.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace QZ::MEDIA::DETAIL {

struct Mp3FrameDecoderState {
    mpg123_handle* handle = nullptr;
};

namespace {

// Quiet, float only, whole frames without read-ahead, Info frames decoded
// as audio, no gapless trimming (the flag is left out).
constexpr long kFlags = MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME | MPG123_FORCE_FLOAT;
// Calls of mpg123_decode_frame per frame: a new format, then the frame.
constexpr int kMaxDecodeCalls = 4;

bool configure(mpg123_handle* h)
{
    // Dropping the default formats first leaves only those enabled below. decodeFrame copies the
    // output as floats, so no other encoding may appear.
    if (mpg123_param(h, MPG123_FLAGS, kFlags, 0.0) != MPG123_OK || mpg123_format_none(h) != MPG123_OK)
        return false;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        if (mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return false;
    return mpg123_open_feed(h) == MPG123_OK;
}

} // namespace

int Mp3FrameDecoder::init(Handle* handle, int flags)
{
    *handle = nullptr;
    if (flags != 0)
        return -1;
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (!h)
        return -1;
    // On failure the mpg123 handle is released here and the caller's handle stays null.
    if (!configure(h)) {
        mpg123_delete(h);
        return -1;
    }
    *handle = new Mp3FrameDecoderState{h};
    return 0;
}

int Mp3FrameDecoder::reset(Handle handle)
{
    if (!handle)
        return -1;
    // Closing drops the fed bytes and every piece of decoder state.
    mpg123_close(handle->handle);
    // The settings made by configure belong to the mpg123 handle and outlast the close, so
    // reopening the feed is enough.
    return mpg123_open_feed(handle->handle) == MPG123_OK ? 0 : -1;
}

// Checks only the first four bytes for the sync bits and Layer III; the decoder itself is neither
// fed nor changed.
int Mp3FrameDecoder::initInfo(Handle handle, const uint8_t* bytes, uint32_t length, int, int)
{
    if (!handle || !bytes || length < 4)
        return -1;
    const uint32_t header = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    const bool sync = (header & 0xFFE00000u) == 0xFFE00000u;
    const bool layer3 = ((header >> 17) & 3) == 1;
    return sync && layer3 ? 0 : -1;
}

int Mp3FrameDecoder::decodeFrame(Handle handle, const uint8_t* frame, uint32_t frameSize, uint32_t* consumed,
                                 float* output, uint32_t capacity, uint32_t* sampleCount, int* mode, int, int,
                                 uint8_t*, uint32_t* ancillaryLength)
{
    *sampleCount = 0;
    if (consumed)
        *consumed = 0;
    if (mode)
        *mode = 0;
    if (ancillaryLength)
        *ancillaryLength = 0;
    if (!handle || mpg123_feed(handle->handle, frame, frameSize) != MPG123_OK)
        return -1;
    if (consumed)
        *consumed = frameSize;
    // At the start of a stream mpg123 first announces the format without audio, so a further call
    // is needed to get the samples.
    for (int call = 0; call < kMaxDecodeCalls; ++call) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle->handle, &number, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT)
            continue;
        // Needing more data is no error: the result is 0 with a sample count of 0, and the bytes
        // fed stay in the decoder for the next frame.
        if (result != MPG123_OK)
            return result == MPG123_NEED_MORE ? 0 : -1;
        // Counts the values of both channels: 9216 bytes are 2304 floats. Anything above capacity
        // is cut off.
        const auto samples = static_cast<uint32_t>(std::min<size_t>(bytes / sizeof(float), capacity));
        if (samples != 0)
            std::memcpy(output, audio, samples * sizeof(float));
        *sampleCount = samples;
        return 0;
    }
    return 0;
}

// Takes the handle's address so it can null it; a second call then returns -1 and deletes nothing.
int Mp3FrameDecoder::free(Handle* handle)
{
    if (!handle || !*handle)
        return -1;
    mpg123_delete((*handle)->handle);
    delete *handle;
    *handle = nullptr;
    return 0;
}

} // namespace QZ::MEDIA::DETAIL
