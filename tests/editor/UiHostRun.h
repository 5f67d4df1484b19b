// korvane-uihost run as a program under the tests' Xvfb server on a quiet
// sine, its log read back: the gestures and host messages in order, each
// with the time of the output level line before it, and the output level
// every 0.1 s.
#pragma once

#include "support/TestSupport.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace editor_test {

inline std::filesystem::path buildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// Where a test writes the screenshot name: the build's screenshots folder
// (made when missing), an older picture of that name removed.
inline std::filesystem::path freshScreenshot(const std::string& name)
{
    const std::filesystem::path folder = buildFolder() / "screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    std::filesystem::remove(path);
    return path;
}

inline std::filesystem::path uiHostProgram() { return buildFolder() / "tools" / "korvane-uihost" / "korvane-uihost"; }

// The Audio Out master law: the gain of a normalised master value.
inline double masterGain(double x)
{
    return (std::pow(10.0, (44.1697 * x - 38.1697) / 20.0) - 0.012345679) * 1.0062261;
}

// A mono 16-bit WAV of a 440 Hz sine at amplitude 0.03 (about -33.5 dBFS
// RMS), quiet enough that the output limiter never acts. Each test process
// writes its own, so that no copy running beside it rewrites the file while
// its host reads it.
inline std::filesystem::path quietSineWav()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("uihost-quiet-sine-" + std::to_string(::getpid()) + ".wav");
    const uint32_t frames = 48000;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(uint16_t(int16_t(std::lround(32767.0 * 0.03 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0)))));
    return path;
}

struct HostLine {
    std::string kind; // "touch", "write", "automate", "midi", "level", …
    double time = 0.0; // of the last level line before it, for non-level lines
    unsigned port = 0;
    double value = 0.0; // the written value, the touch's grab, the level in dBFS
};

struct HostLog {
    std::vector<HostLine> lines;
    int status = -1;

    const HostLine* first(const std::string& kind, size_t from = 0) const
    {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].kind == kind)
                return &lines[i];
        return nullptr;
    }
    size_t indexOf(const HostLine* line) const { return size_t(line - lines.data()); }
    std::vector<const HostLine*> all(const std::string& kind) const
    {
        std::vector<const HostLine*> found;
        for (const HostLine& line : lines)
            if (line.kind == kind)
                found.push_back(&line);
        return found;
    }
    // How many lines of the kind came strictly between from and to seconds.
    size_t count(const std::string& kind, double from, double to) const
    {
        size_t n = 0;
        for (const HostLine& line : lines)
            n += line.kind == kind && line.time > from && line.time < to;
        return n;
    }
    // Whether the host saw the plug-in's own work begin within [from, to)
    // of the script's time ("work 1 T": its program-state extension's
    // answer turned 1), which the script waits for.
    bool workBegan(double from, double to) const
    {
        for (const HostLine& line : lines)
            if (line.kind == "work" && line.port == 1 && line.value >= from && line.value < to)
                return true;
        return false;
    }
    // The mean output level over [from, to) seconds.
    double level(double from, double to) const
    {
        double sum = 0.0;
        int n = 0;
        for (const HostLine& l : lines)
            if (l.kind == "level" && l.time >= from && l.time < to) {
                sum += l.value;
                ++n;
            }
        return n > 0 ? sum / n : NAN;
    }
};

// The session bus the host's editor sees: none unless a test gives one
// ("disabled:" is no address, so no desktop's file chooser portal answers
// in place of the editor's own chooser).
inline constexpr const char* kNoSessionBus = "DBUS_SESSION_BUS_ADDRESS=disabled:";

// Runs korvane-uihost for `seconds` on the quiet sine with the `--at`
// steps given (each "T:ACTION"); `options` go before them, `environment`
// ("NAME=VALUE ...") before the program.
inline HostLog runUiHost(const std::vector<std::string>& script, double seconds, const std::string& options = "",
                         const std::string& environment = kNoSessionBus)
{
    HostLog log;
    std::string command = "DISPLAY=" + uia_test::XvfbServer::shared().getDisplayName() + " ASAN_OPTIONS=detect_leaks=0 " +
                          environment + " " + korvane_test::shellWord(uiHostProgram().string()) + " --input " +
                          korvane_test::shellWord(quietSineWav().string()) +
                          " --seconds " + std::to_string(seconds) + " " + options;
    for (const std::string& step : script)
        command += " --at " + korvane_test::shellWord(step);
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return log;
    char buffer[512];
    double time = 0.0;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        HostLine line;
        char kind[32] = {};
        if (std::sscanf(buffer, "%31s", kind) != 1)
            continue;
        line.kind = kind;
        if (line.kind == "level")
            std::sscanf(buffer, "level %lf %lf", &time, &line.value);
        else
            std::sscanf(buffer, "%*s %u %lf", &line.port, &line.value);
        line.time = time;
        log.lines.push_back(line);
    }
    const int status = ::pclose(pipe);
    log.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return log;
}

inline std::string at(double time, const std::string& action) { return std::to_string(time) + ":" + action; }

// A test that runs korvane-uihost: skipped without the tests' Xvfb server.
class UiHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        ASSERT_TRUE(std::filesystem::exists(uiHostProgram()));
    }
};

} // namespace editor_test
