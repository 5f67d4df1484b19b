// korvane-uihost run from a test on the shared Xvfb server: its script of
// `--at` steps, the output levels it prints every 0.1 s, its exit status;
// and the quiet sine the host tests play through the plug-in.
#pragma once

#include "uia/XvfbServer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace editor_test {

inline std::filesystem::path testBuildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// A mono 16-bit 48 kHz WAV of one second of a 440 Hz sine at amplitude 0.03.
inline std::filesystem::path quietSineWav(const std::string& name)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    const uint32_t frames = 48000;
    std::ofstream out(path, std::ios::binary);
    auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
    out.write("RIFF", 4);
    word(36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    for (uint32_t v : {16u, 1u | (1u << 16), 48000u, 96000u, 2u | (16u << 16)})
        word(v, 4);
    out.write("data", 4);
    word(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        word(uint16_t(int16_t(std::lround(32767.0 * 0.03 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0)))), 2);
    return path;
}

struct HostLevels {
    std::vector<std::pair<double, double>> values; // time, dBFS
    int status = -1;
    // The mean level over [from, to) seconds.
    double mean(double from, double to) const
    {
        double sum = 0.0;
        int n = 0;
        for (const auto& [time, level] : values)
            if (time >= from && time < to) {
                sum += level;
                ++n;
            }
        return n > 0 ? sum / n : NAN;
    }
};

// Runs korvane-uihost with the options and the `--at` steps; the levels it
// printed and its exit status.
inline HostLevels runUiHost(const std::string& options, const std::vector<std::string>& script)
{
    HostLevels levels;
    std::string command = "DISPLAY=" + uia_test::XvfbServer::shared().getDisplayName() + " ASAN_OPTIONS=detect_leaks=0 " +
                          (testBuildFolder() / "tools" / "korvane-uihost" / "korvane-uihost").string() + " " + options;
    for (const std::string& step : script)
        command += " --at " + step;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return levels;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        double time = 0.0, level = 0.0;
        if (std::sscanf(buffer, "level %lf %lf", &time, &level) == 2)
            levels.values.emplace_back(time, level);
    }
    const int status = ::pclose(pipe);
    levels.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return levels;
}

} // namespace editor_test
