// A mono 16-bit WAV at 48 kHz written for the host tests' inputs.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace editor_test {

constexpr uint32_t kWavRate = 48000;

// Writes frames samples of sample(i) (each in -1..1) to path.
template <class Sample>
void writeMonoWav(const std::filesystem::path& path, uint32_t frames, Sample sample)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kWavRate);
    u32(kWavRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(uint16_t(int16_t(std::lround(32767.0 * sample(i)))));
}

} // namespace editor_test
