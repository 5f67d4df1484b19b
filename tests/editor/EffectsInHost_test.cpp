// Effect panels in a host under Xvfb: korvane-uihost opens a state whose
// rack holds a Param EQ (written by korvane-tool-state, wrapped in the
// plug-in's Turtle state here), its script drags one of the curve's handles
// and saves the state. The host's log shows the drag as one gesture on the
// band's frequency and gain, and korvane-render plays a row of tones through
// the saved state and the original one: the tones near the moved band change
// level, the far ones keep it. A tempo-synced tremolo's lamp blinks on its
// panel.
#include "editor/MonoWav.h"
#include "editor/PngFile.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using editor_test::Png;

namespace {

fs::path effectsBuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path tool(const char* folder, const char* name) { return effectsBuildFolder() / "tools" / folder / name; }

// Band 1's handle on the Param EQ's curve in the editor's window, as the
// opening state draws it, and the drag that moves it up and to the right.
constexpr int kHandleX = 362, kHandleY = 609;
constexpr int kDragX = 30, kDragY = -30;
// The curve control's box.
constexpr int kCurveLeft = 236, kCurveTop = 569, kCurveRight = 552, kCurveBottom = 615;

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int exitStatusOf(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t word = 0;
        for (size_t k = 0; k < 3; ++k)
            word = (word << 8) | (k < n ? uint8_t(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(word >> (18 - 6 * k)) & 63u] : '=';
    }
    return out;
}

// The plug-in's Turtle state around the settings record korvane-tool-state
// writes for kind; empty when the tool fails.
fs::path toolState(const std::string& kind)
{
    const fs::path record = fs::temp_directory_path() / (kind + ".bin");
    const fs::path state = fs::temp_directory_path() / (kind + ".ttl");
    if (exitStatusOf("'" + tool("tool-states", "korvane-tool-state").string() + "' '" + record.string() + "' " + kind +
                     " >/dev/null") != 0)
        return {};
    std::ofstream(state) << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                            "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n"
                            "<urn:quazar:korvane2:state>\n\ta pset:Preset ;\n"
                            "\tlv2:appliesTo <urn:quazar:korvane2:qzSS> ;\n\tstate:state [\n"
                            "\t\t<urn:quazar:korvane2:settings-chunk> \"\"\""
                         << base64(fileText(record)) << "\"\"\"^^xsd:base64Binary\n\t] .\n";
    return state;
}

struct Line {
    std::string kind; // "touch", "write", "level", …
    unsigned port = 0;
    double value = 0.0;
    std::string symbol; // of a write
};

// Runs the host on state with the script; its log's lines, or nothing when
// it fails.
std::vector<Line> runHost(const fs::path& state, const std::vector<std::string>& script, double seconds,
                          const fs::path& saveState)
{
    std::string command = "DISPLAY=" + uia_test::XvfbServer::shared().getDisplayName() +
                          " ASAN_OPTIONS=detect_leaks=0 '" + tool("korvane-uihost", "korvane-uihost").string() +
                          "' --state '" + state.string() + "' --save-state '" + saveState.string() +
                          "' --seconds " + std::to_string(seconds);
    for (const std::string& step : script)
        command += " --at '" + step + "'";
    std::vector<Line> lines;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        Line line;
        char kind[32] = {}, symbol[64] = {};
        if (std::sscanf(buffer, "%31s %u %lf %63s", kind, &line.port, &line.value, symbol) < 1)
            continue;
        line.kind = kind;
        line.symbol = symbol;
        lines.push_back(line);
    }
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        lines.clear();
    return lines;
}

// A row of tones an octave apart from 100 Hz, each kToneSeconds long, in a
// mono 16-bit WAV at amplitude 0.05 (well under any limiter).
constexpr int kTones = 8;
constexpr double kToneSeconds = 0.25;
constexpr uint32_t kRate = editor_test::kWavRate;

double toneFrequency(int tone) { return 100.0 * std::pow(2.0, tone); }

fs::path toneRow()
{
    const fs::path path = fs::temp_directory_path() / "effects-in-host-tones.wav";
    const uint32_t toneFrames = uint32_t(kToneSeconds * kRate);
    editor_test::writeMonoWav(path, toneFrames * kTones, [&](uint32_t i) {
        return 0.05 * std::sin(2.0 * M_PI * toneFrequency(int(i / toneFrames)) * i / kRate);
    });
    return path;
}

// The level in dB of each tone of the row rendered through state: the RMS
// of the first channel over each tone's second half (past any settling).
std::vector<double> toneLevels(const fs::path& state)
{
    const fs::path out = fs::temp_directory_path() / (state.stem().string() + "-tones.wav");
    fs::remove(out);
    std::vector<double> levels;
    if (exitStatusOf("'" + tool("render", "korvane-render").string() + "' --state '" + state.string() +
                     "' '" + toneRow().string() + "' '" + out.string() + "' >/dev/null 2>&1") != 0)
        return levels;
    const std::string bytes = fileText(out);
    uint16_t channels = 0;
    size_t data = 0, dataSize = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0)
            std::memcpy(&channels, bytes.data() + at + 10, 2);
        if (bytes.compare(at, 4, "data") == 0) {
            data = at + 8;
            dataSize = std::min<size_t>(size, bytes.size() - data);
            break;
        }
        at += 8 + size + (size & 1u);
    }
    if (channels == 0 || data == 0)
        return levels;
    const size_t frames = dataSize / (4u * channels), toneFrames = size_t(kToneSeconds * kRate);
    for (int tone = 0; tone < kTones && (tone + 1) * toneFrames <= frames; ++tone) {
        double sum = 0.0;
        for (size_t i = tone * toneFrames + toneFrames / 2; i < (tone + 1) * toneFrames; ++i) {
            float sample = 0.0f;
            std::memcpy(&sample, bytes.data() + data + 4u * channels * i, 4);
            sum += double(sample) * sample;
        }
        levels.push_back(10.0 * std::log10(sum / double(toneFrames / 2) + 1e-20));
    }
    return levels;
}

std::string at(double time, const std::string& action) { return std::to_string(time) + ":" + action; }

// A screenshot's path, its folder made and any earlier shot removed.
fs::path shot(const std::string& name)
{
    fs::create_directories(effectsBuildFolder() / "screenshots");
    const fs::path path = effectsBuildFolder() / "screenshots" / ("effects-in-host-" + name + ".png");
    fs::remove(path);
    return path;
}

class EffectsInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        for (const fs::path& program : {tool("korvane-uihost", "korvane-uihost"),
                                        tool("tool-states", "korvane-tool-state"), tool("render", "korvane-render")})
            ASSERT_TRUE(fs::exists(program)) << program;
    }
};

// The Param EQ state and one run of the host dragging band 1's handle up
// and to the right (a presence boost), made once for the tests below. Every
// test process that needs it makes its own run, and CTest runs the shards
// side by side, so the run's screenshots go to the process's own temporary
// folder; the test that reads them keeps copies among the screenshots.
struct DragRun {
    fs::path state, saved;
    std::vector<Line> log;
};

fs::path dragShot(const std::string& name) { return fs::temp_directory_path() / (name + ".png"); }

const DragRun& dragRun()
{
    static const DragRun run = [] {
        DragRun r;
        r.state = toolState("param-eq");
        r.saved = fs::temp_directory_path() / "effects-in-host-saved.ttl";
        fs::remove(r.saved);
        if (!r.state.empty())
            r.log = runHost(r.state,
                            {at(1.0, "shot:" + dragShot("eq-before").string()),
                             at(1.2, "drag:" + std::to_string(kHandleX) + "," + std::to_string(kHandleY) + "," +
                                         std::to_string(kDragX) + "," + std::to_string(kDragY)),
                             at(2.0, "shot:" + dragShot("eq-after").string())},
                            2.3, r.saved);
        return r;
    }();
    return run;
}

// The last value written to each port, by its symbol.
std::map<std::string, double> lastWrites(const std::vector<Line>& log)
{
    std::map<std::string, double> values;
    for (const Line& line : log)
        if (line.kind == "write")
            values[line.symbol] = line.value;
    return values;
}

// A port's value in a saved Turtle state; NAN when it has none.
double savedPortValue(const std::string& turtle, const std::string& symbol)
{
    const size_t at = turtle.find("lv2:symbol \"" + symbol + "\"");
    const size_t value = at == std::string::npos ? at : turtle.find("pset:value", at);
    return value == std::string::npos ? NAN : std::strtod(turtle.c_str() + value + 10, nullptr);
}

} // namespace

// Dragging band 1's handle writes the band's frequency and gain (both rise,
// nothing else is written), the saved state holds the last values written,
// it plays the tones near the band louder than the original state does
// while 100 Hz, far below the band, keeps its level, and the curve is drawn
// anew.
TEST_F(EffectsInHost, DraggingAParamEQHandleMovesTheBandAndIsHeard)
{
    const DragRun& run = dragRun();
    ASSERT_FALSE(run.state.empty());
    ASSERT_FALSE(run.log.empty());
    std::map<std::string, std::vector<double>> written;
    for (const Line& line : run.log)
        if (line.kind == "write")
            written[line.symbol].push_back(line.value);
    ASSERT_EQ(written.size(), 2u) << "frequency and gain";
    for (const auto& [symbol, values] : written) {
        ASSERT_GE(values.size(), 2u) << symbol;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << symbol << " rises with the drag";
        EXPECT_GT(values.back(), values.front()) << symbol;
    }

    const std::string turtle = fileText(run.saved);
    for (const auto& [symbol, value] : lastWrites(run.log))
        EXPECT_NEAR(savedPortValue(turtle, symbol), value, 1e-5) << symbol;

    const std::vector<double> before = toneLevels(run.state);
    const std::vector<double> after = toneLevels(run.saved);
    ASSERT_EQ(before.size(), size_t(kTones));
    ASSERT_EQ(after.size(), size_t(kTones));
    double rise = 0.0;
    for (int tone = 0; tone < kTones; ++tone)
        rise = std::max(rise, after[size_t(tone)] - before[size_t(tone)]);
    EXPECT_GT(rise, 3.0) << "the band's boost is heard";
    EXPECT_NEAR(after[0], before[0], 0.5) << "100 Hz lies far below the band";

    Png still, moved;
    std::error_code missing; // a missing shot fails the checks below
    for (const char* name : {"eq-before", "eq-after"})
        fs::copy_file(dragShot(name), shot(name), fs::copy_options::overwrite_existing, missing);
    editor_test::readPng(dragShot("eq-before"), still);
    editor_test::readPng(dragShot("eq-after"), moved);
    ASSERT_GT(still.height, kCurveBottom);
    ASSERT_GT(moved.height, kCurveBottom);
    EXPECT_NE(still.area(kCurveLeft, kCurveTop, kCurveRight, kCurveBottom),
              moved.area(kCurveLeft, kCurveTop, kCurveRight, kCurveBottom))
        << "the curve follows the band";
}

// The drag is one gesture for the host: both of the band's parameters are
// grabbed before the first write and released after the last, and nothing
// else is touched.
TEST_F(EffectsInHost, AParamEQHandleDragIsOneTouchedGesture)
{
    const DragRun& run = dragRun();
    ASSERT_FALSE(run.log.empty());
    std::set<unsigned> grabbed, written, released;
    int phase = 0; // 0 grabs, 1 writes, 2 releases
    for (const Line& line : run.log) {
        if (line.kind == "touch" && line.value == 1.0) {
            EXPECT_EQ(phase, 0) << "a grab after the gesture's writes";
            grabbed.insert(line.port);
        } else if (line.kind == "write") {
            EXPECT_LE(phase, 1) << "a write after a release";
            phase = 1;
            written.insert(line.port);
        } else if (line.kind == "touch") {
            phase = 2;
            released.insert(line.port);
        }
    }
    EXPECT_EQ(grabbed.size(), 2u) << "frequency and gain";
    EXPECT_EQ(written, grabbed);
    EXPECT_EQ(released, grabbed);
}

namespace {

// The tremolo's lamp on its mid panel in the editor's window.
constexpr int kLampLeft = 450, kLampTop = 582, kLampRight = 472, kLampBottom = 602;

} // namespace

// A tremolo's lamp follows its LFO on the panel's timer: with the width at
// 0.3 (the lamp is dark for part of each cycle; at full width it stays
// dark), of ten shots a tenth of a second apart (two cycles of a beat each)
// some show the lamp lit and some dark.
TEST_F(EffectsInHost, ATremoloLampBlinks)
{
    const fs::path state = toolState("tremolo");
    ASSERT_FALSE(state.empty());
    std::vector<fs::path> shots;
    std::vector<std::string> script = {at(0.5, "set:Tremolo Width=0.3")};
    for (int i = 0; i < 10; ++i) {
        shots.push_back(shot("tremolo-" + std::to_string(i)));
        script.push_back(at(1.0 + 0.1 * i, "shot:" + shots.back().string()));
    }
    const fs::path saved = fs::temp_directory_path() / "effects-in-host-tremolo-saved.ttl";
    const std::vector<Line> log = runHost(state, script, 2.1, saved);
    ASSERT_FALSE(log.empty());
    ASSERT_NE(std::find_if(log.begin(), log.end(), [](const Line& l) { return l.kind == "automate"; }), log.end());
    std::set<std::vector<uint32_t>> lamps;
    for (const fs::path& path : shots) {
        Png png;
        editor_test::readPng(path, png);
        ASSERT_GT(png.height, kLampBottom) << path;
        lamps.insert(png.area(kLampLeft, kLampTop, kLampRight, kLampBottom));
    }
    EXPECT_EQ(lamps.size(), 2u) << "the lamp is lit in some shots and dark in others";
}
