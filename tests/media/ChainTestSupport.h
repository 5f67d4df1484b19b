// Helpers of the processing-chain tests: WAV files of known samples in
// memory, readers over them, a recording sink, and signal measures.
#pragma once

#include "MediaTestSupport.h"

#include "media/src/Services/WaveDecoderStream_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace chain_test {

using media_test::Bytes;

// 16-bit PCM of the given frames (channel-interleaved samples in -1..1).
inline Bytes pcm16(const std::vector<std::vector<float>>& channels)
{
    Bytes data;
    const size_t frames = channels[0].size();
    for (size_t i = 0; i < frames; ++i)
        for (const auto& ch : channels) {
            // Scaled by 32768 so that a ramp frame's value survives exactly.
            const auto v = int16_t(std::clamp<long>(std::lrint(ch[i] * 32768.0f), -32768, 32767));
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(uint16_t(v) >> 8));
        }
    return data;
}

// A ramp that names each frame: frame i holds (i % 16384) / 16384 (two
// 16-bit steps per frame, so either 16-bit scale reads it back exactly), so
// a read sample tells which source frame it came from.
inline std::vector<float> rampFrames(uint32_t frames)
{
    std::vector<float> v(frames);
    for (uint32_t i = 0; i < frames; ++i)
        v[i] = float(i % 16384) / 16384.0f;
    return v;
}

inline std::vector<float> sine(uint32_t frames, double hz, double rate, float level = 0.5f)
{
    std::vector<float> v(frames);
    for (uint32_t i = 0; i < frames; ++i)
        v[i] = level * float(std::sin(2.0 * M_PI * hz * double(i) / rate));
    return v;
}

// The source frame a ramp sample stands for.
inline int32_t rampIndex(float sample) { return int32_t(std::lrint(sample * 16384.0f)); }

// A WAV reader over its own in-memory file, not yet analysed.
inline QZ::MEDIA::WaveDecoderStream* wavReader(const std::vector<std::vector<float>>& channels, uint32_t rate)
{
    auto* reader = new QZ::MEDIA::WaveDecoderStream;
    reader->init(new media_test::TestStorage(media_test::makeWav(rate, uint16_t(channels.size()), 16,
                                                                  pcm16(channels))),
                 true, true);
    return reader;
}

// A WAV reader that calls a hook before each read (to act in the middle
// of a chain's read).
class HookedReader : public QZ::MEDIA::WaveDecoderStream {
public:
    std::function<void()> hook;
    unsigned implGetSamples(QZ::AB::AudioBlock& block) override
    {
        if (hook)
            hook();
        return WaveDecoderStream::implGetSamples(block);
    }
};

// Zero crossings upward per second: the frequency of a clean tone.
inline double toneFrequency(const float* samples, size_t count, double rate)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < count; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (first < 0)
                first = int(i);
            last = int(i);
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * rate / double(last - first);
}

} // namespace chain_test
