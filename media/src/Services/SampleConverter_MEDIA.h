// Converts between interleaved PCM samples of WAV files in a byte buffer and
// the separate float channels of an audio block: SampleConverter<T, order>
// with T the file's sample type (unsigned char 8, short 16, S24 20 and 24,
// int and float 32 bits) and order its byte order (1 little-, 2 big-endian).
// The one place where WAV samples are scaled, clipped and packed.
//
// Of each buffer frame of streamChannels samples the first
// min(block channels, streamChannels) are converted; the rest of the frame
// is skipped, and block channels beyond the stream's are not touched.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "media/src/Services/PcmSample_MEDIA.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace QZ::MEDIA::DETAIL {

using SampleReadFunction = void (*)(void* source, AB::AudioBlock& target, unsigned streamChannels);
using SampleWriteFunction = void (*)(void* target, const AB::ConstAudioBlock& source, unsigned streamChannels);

// The reciprocal of 2147483640, slightly above 2^-31: after rounding to
// float the most negative 24- or 32-bit sample reads as -1.0 and the largest
// as 1 - 2^-23.
constexpr double kScale32 = 4.656612890424627e-10;
constexpr double kFull32 = 2147483640.0;

// Clip to -1..1; below -1 and NaN give -1.
inline float clipUnit(float x)
{
    if (!(x >= -1.0f))
        return -1.0f;
    return x > 1.0f ? 1.0f : x;
}

template <typename T>
struct SampleFormula;

template <>
struct SampleFormula<unsigned char> {
    // 0 → -1, 127 → 0, 254 → 1; silence is 127.
    static float toFloat(int32_t v) { return float(v) * 0.0078740157f - 1.0f; }
    static int32_t fromFloat(float x) { return static_cast<int32_t>(std::lrint((clipUnit(x) + 1.0f) * 127.0f)); }
};

template <>
struct SampleFormula<short> {
    static float toFloat(int32_t v) { return float(v) * 3.0518509e-05f; }
    static int32_t fromFloat(float x) { return static_cast<int32_t>(std::lrint(clipUnit(x) * 32767.0f)); }
};

template <>
struct SampleFormula<S24> {
    static float toFloat(int32_t v) { return static_cast<float>(double(float(v)) * kScale32); }
    // The full-scale 32-bit value; its top 24 bits are stored.
    static int32_t fromFloat(float x) { return static_cast<int32_t>(std::lrint(double(clipUnit(x)) * kFull32)); }
};

template <>
struct SampleFormula<int> {
    static float toFloat(int32_t v) { return static_cast<float>(double(float(v)) * kScale32); }
};

template <>
struct SampleFormula<float> {
    // Samples that are not finite read as silence.
    static float toFloat(float v) { return std::isfinite(v) ? v : 0.0f; }
    static float fromFloat(float x) { return clipUnit(x); }
};

template <typename T, int order>
class SampleConverter {
    using Sample = PcmSample<T, order>;
    using Formula = SampleFormula<T>;

public:
    static void read(void* source, AB::AudioBlock& target, unsigned streamChannels)
    {
        const unsigned n = std::min(target.getNumChannels(), streamChannels);
        const uint32_t frames = target.getFrameCount();
        const auto* p = static_cast<const uint8_t*>(source);
        for (uint32_t i = 0; i < frames; ++i, p += size_t(streamChannels) * Sample::kBytes)
            for (unsigned c = 0; c < n; ++c)
                target.getChannel(c)[i] = Formula::toFloat(Sample::get(p + c * Sample::kBytes));
    }

    static void write(void* target, const AB::ConstAudioBlock& source, unsigned streamChannels)
    {
        const unsigned n = std::min(source.getNumChannels(), streamChannels);
        const uint32_t frames = source.getFrameCount();
        auto* p = static_cast<uint8_t*>(target);
        for (uint32_t i = 0; i < frames; ++i, p += size_t(streamChannels) * Sample::kBytes)
            for (unsigned c = 0; c < n; ++c)
                Sample::put(p + c * Sample::kBytes, Formula::fromFloat(source.getChannel(c)[i]));
    }
};

// The converter for a width in bits and a byte order; null for widths
// without one. Float selects the 32-bit IEEE members.
SampleReadFunction findSampleReader(uint32_t bitsPerSample, bool isFloat, int order);
SampleWriteFunction findSampleWriter(uint32_t bitsPerSample, bool isFloat, int order);

} // namespace QZ::MEDIA::DETAIL
