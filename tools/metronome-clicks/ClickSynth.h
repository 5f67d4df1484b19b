// The metronome's default click samples: two short claves, a high one for
// the accented beats ("hiclave.wav") and a lower one for the others
// ("lowclave.wav"). Each is a decaying sine with a second, inharmonic
// partial, a 0.5 ms rise and a 45 ms length, mono 16-bit at 44.1 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane_tools {

struct ClickDesign {
    const char* fileName;
    double frequency;   // the main partial, Hz
    double partial;     // the second partial as a ratio of the first
    double partialGain; // its level against the first
    double decay;       // time constant of both, seconds
    double peak;        // level of the sum at its loudest, 0..1
};

constexpr uint32_t kClickRate = 44100;
constexpr double kClickSeconds = 0.045;
constexpr double kRiseSeconds = 0.0005;

const std::vector<ClickDesign>& clickDesigns();

// The 16-bit samples of one click.
std::vector<int16_t> renderClick(const ClickDesign& design);

// The bytes of a mono 16-bit PCM WAV file of the samples.
std::vector<uint8_t> wavFileOf(const std::vector<int16_t>& samples, uint32_t rate);

} // namespace korvane_tools
