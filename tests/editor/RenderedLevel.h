// korvane-render run as a program on the host tests' quiet sine: the RMS
// level in dBFS of what it renders through a saved state.
#pragma once

#include "editor/UiHostRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace editor_test {

// The RMS level of the quiet sine rendered through the state (the default
// state with an empty path); NAN when the render fails. The output (a
// 32-bit float WAV) goes to a file of the test process's own.
inline double renderedLevel(const std::filesystem::path& state)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "rendered-level.wav";
    std::filesystem::remove(out);
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" +
                                (buildFolder() / "tools" / "render" / "korvane-render").string() + "'" +
                                (state.empty() ? std::string() : " --state '" + state.string() + "'") + " '" +
                                quietSineWav().string() + "' '" + out.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return NAN;
    std::ifstream in(out, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) != 0) {
            at += 8 + size + (size & 1);
            continue;
        }
        const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 4;
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i) {
            float sample = 0.0f;
            std::memcpy(&sample, &bytes[at + 8 + 4 * i], 4);
            sum += double(sample) * sample;
        }
        return count > 0 ? 10.0 * std::log10(sum / double(count) + 1e-30) : NAN;
    }
    return NAN;
}

} // namespace editor_test
