// The floating-point mode of the audio thread inside the audio class: every
// SSE exception masked, flush-to-zero on, rounding toward minus infinity,
// denormals-are-zero off (MXCSR 0xBF80). The host's mode is saved when the
// scope starts and given back when it ends, on every path.
#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace QZ::VANE::AUDIO {

class AudioThreadFPMode {
public:
    // 0x1F80 masks every exception, 0x8000 flushes to zero, 0x2000 rounds
    // toward minus infinity.
    static constexpr uint32_t kAudioThreadMXCSR = 0xBF80;

    AudioThreadFPMode() : m_uSaved(_mm_getcsr()) { _mm_setcsr(kAudioThreadMXCSR); }
    ~AudioThreadFPMode() { _mm_setcsr(m_uSaved); }
    AudioThreadFPMode(const AudioThreadFPMode&) = delete;
    AudioThreadFPMode& operator=(const AudioThreadFPMode&) = delete;

private:
    uint32_t m_uSaved;
};

} // namespace QZ::VANE::AUDIO
