// The time-stretch and pitch-shift kit the playback chain's stretch stage
// drives: six operations (create for a block size, channel count, rate and
// mode; reset; set the stretch and pitch factors; input frames needed for N
// output frames; process exactly those into N output frames; destroy).
// The kit here works over Rubber Band in its real-time mode without threads
// of its own; an output queue makes every process call deliver exactly N
// frames. Tests may install another factory (a counting fake).
#pragma once

#include <cstdint>

namespace QZ::MEDIA {

class TimeStretchKit {
public:
    using Factory = TimeStretchKit* (*)(int32_t blockSize, int32_t channels, float sampleRate, int32_t mode);

    virtual ~TimeStretchKit() = default;

    // Creates an instance into `instance` (null on failure); 0 on success.
    static int32_t CreateInstance(TimeStretchKit*& instance, int32_t blockSize, int32_t channels,
                                  float sampleRate, int32_t mode);
    static void DestroyInstance(TimeStretchKit*& instance);

    // Back to the state after creation (factors kept).
    virtual void Reset() = 0;
    // Duration factor (output frames per input frame) and pitch factor.
    virtual int32_t SetStretchQPitchFactor(float stretch, float pitch) = 0;
    // Input frames that yield exactly outputFrames from the present state.
    virtual int32_t GetFramesNeeded(int32_t outputFrames) = 0;
    // Consumes inputFrames (what GetFramesNeeded answered) and writes the
    // outputFrames asked for then into output.
    virtual int32_t ProcessData(const float* const* input, int32_t inputFrames, float* const* output) = 0;

    // The factory CreateInstance uses; null restores the Rubber Band kit.
    static void setFactory(Factory factory);
};

} // namespace QZ::MEDIA
