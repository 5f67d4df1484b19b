// The preset browser in a host under Xvfb: korvane-uihost plays a quiet
// two-tone signal through the plug-in while its script clicks factory
// presets in the browser's bank view; each selection loads its preset (the
// output changes), the tool bar's preset number follows, and the browser
// shows the selected cell on its picture.
#include "editor/PngFile.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using editor_test::Png;

namespace {

fs::path browserBuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The browser's bank view in the editor's window: cell n of the first
// column is 15 pixels below cell n - 1 (where the first lies depends on the
// window's height: a probe finds the selected cell's picture); the tool
// bar's preset number.
constexpr int kCellX = 60;
constexpr int kRowStep = 15;
constexpr int kNumberLeft = 204, kNumberTop = 34, kNumberRight = 228, kNumberBottom = 50;
int s_firstCellY = 0;
int cellY(int cell) { return s_firstCellY + kRowStep * cell; }

// The middle row of the bank view's selected cell: the last run of the
// selected cells' amber picture down the first column (the bank list's
// selected place is the run above it).
int selectedCellMiddle(const Png& png)
{
    int top = -1, bottom = -1, runTop = -1;
    for (int y = 0; y < png.height; ++y) {
        const uint32_t p = png.at(120, y);
        const bool amber = (p >> 16 & 0xFF) > 0x80 && (p >> 8 & 0xFF) > 0x40 && (p >> 8 & 0xFF) < 0xA0 && (p & 0xFF) < 0x60;
        if (amber && runTop < 0)
            runTop = y;
        if (!amber && runTop >= 0) {
            top = runTop;
            bottom = y - 1;
            runTop = -1;
        }
    }
    return top < 0 ? -1 : (top + bottom) / 2;
}

// A mono 16-bit WAV of two quiet tones (220 and 330 Hz, amplitude 0.03
// each): enough for an amplifier's drive to tell its presets apart.
fs::path twoTones()
{
    const fs::path path = fs::temp_directory_path() / "browser-in-host-tones.wav";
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
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = 2.0 * M_PI * i / 48000.0;
        word(uint16_t(int16_t(std::lround(32767.0 * 0.03 * (std::sin(220.0 * t) + std::sin(330.0 * t))))), 2);
    }
    return path;
}

struct Levels {
    std::vector<std::pair<double, double>> values; // time, dBFS
    int status = -1;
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

Levels runHost(const std::vector<std::string>& script, double seconds)
{
    Levels levels;
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    std::string command = "DISPLAY=" + server.getDisplayName() + " ASAN_OPTIONS=detect_leaks=0 " +
                          (browserBuildFolder() / "tools" / "korvane-uihost" / "korvane-uihost").string() +
                          " --input " + twoTones().string() + " --seconds " + std::to_string(seconds);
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

fs::path shot(const std::string& name)
{
    fs::create_directories(browserBuildFolder() / "screenshots");
    const fs::path path = browserBuildFolder() / "screenshots" / ("browser-in-host-" + name + ".png");
    fs::remove(path);
    return path;
}

std::string at(double time, const std::string& action) { return std::to_string(time) + ":" + action; }
std::string clickCell(int cell) { return "click:" + std::to_string(kCellX) + "," + std::to_string(cellY(cell)); }

class BrowserInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        ASSERT_TRUE(fs::exists(browserBuildFolder() / "tools" / "korvane-uihost" / "korvane-uihost"));
    }
};

} // namespace

// Clicking "Crunch" then "Clean" in the bank view: each click loads the
// preset (the output level moves each time), the tool bar's number
// follows the selection, and the selected cell changes in the browser.
TEST_F(BrowserInHost, ClickingFactoryPresetsLoadsThem)
{
    const fs::path probe = shot("probe");
    ASSERT_EQ(runHost({at(1.0, "shot:" + probe.string())}, 1.2).status, 0);
    Png start;
    editor_test::readPng(probe, start);
    s_firstCellY = selectedCellMiddle(start);
    ASSERT_GT(s_firstCellY, 0) << "the factory bank opens with its first preset selected";

    const fs::path first = shot("first");
    const fs::path lead = shot("crunch");
    const fs::path back = shot("back");
    const Levels levels = runHost({at(0.9, "shot:" + first.string()), at(1.0, clickCell(1)),
                                   at(2.2, "shot:" + lead.string()), at(2.4, clickCell(0)),
                                   at(3.6, "shot:" + back.string())},
                                  3.8);
    ASSERT_EQ(levels.status, 0);
    const double clean = levels.mean(0.4, 1.0);
    const double loaded = levels.mean(1.6, 2.4);
    EXPECT_GT(std::abs(loaded - clean), 2.0) << "Crunch sounds other than Clean";
    EXPECT_GT(std::abs(levels.mean(3.0, 3.8) - loaded), 2.0) << "Clean loaded again sounds other than Crunch";

    Png a, b, c;
    editor_test::readPng(first, a);
    editor_test::readPng(lead, b);
    editor_test::readPng(back, c);
    for (const Png* png : {&a, &b, &c})
        ASSERT_GT(png->width, kNumberRight);
    const auto number = [](const Png& png) { return png.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom); };
    EXPECT_NE(number(a), number(b));
    EXPECT_EQ(number(a), number(c));
    const auto cells = [](const Png& png) { return png.area(4, cellY(0) - 6, 190, cellY(3) + 6); };
    EXPECT_NE(cells(a), cells(b)) << "the selected cell moved";
    EXPECT_EQ(cells(a), cells(c));
}
