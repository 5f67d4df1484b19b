// Effect panels in a host under Xvfb: korvane-uihost opens a state whose
// rack holds a Param EQ or a Graphic EQ (written by korvane-tool-state or
// korvane-effects-state, wrapped in the plug-in's Turtle state here), its
// script drags a band on the curve and saves the state. The host's log shows
// the drag as one gesture on the band's parameters, and korvane-render plays
// a row of tones through the saved state and the original one: the tones
// near the moved band change level, the far ones keep it. A tempo-synced
// tremolo's lamp blinks on its panel, a stomp compressor's meter falls while
// a loud signal plays, and points drawn with the mouse in an envelope
// modifier's editor shape the volume of the pedal it drives, in the host and
// in the saved state.
#include "editor/MonoWav.h"
#include "editor/PngFile.h"
#include "editor/SkinRect.h"
#include "editor/ToolStateTtl.h"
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

namespace EffectsInHost_test {

namespace fs = std::filesystem;
using editor_test::Png;

namespace {

fs::path effectsBuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path tool(const char* folder, const char* name) { return effectsBuildFolder() / "tools" / folder / name; }

using editor_test::fileText;

int exitStatusOf(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path toolState(const std::string& kind) { return editor_test::toolStateTtl(tool("tool-states", "korvane-tool-state"), kind); }
fs::path effectsState(const std::string& kind)
{
    return editor_test::toolStateTtl(tool("effects-states", "korvane-effects-state"), kind);
}

struct Line {
    std::string kind; // "touch", "write", "level", …
    unsigned port = 0;
    double value = 0.0; // a write's value, a touch's grab, a level's dBFS
    std::string symbol; // of a write
    double time = 0.0; // of a level
};

// Runs the host on state with the script, playing input (silence without
// one); its log's lines, or nothing when it fails.
std::vector<Line> runHost(const fs::path& state, const std::vector<std::string>& script, double seconds,
                          const fs::path& saveState, const fs::path& input = {})
{
    std::string command = "DISPLAY=" + uia_test::XvfbServer::shared().getDisplayName() +
                          " ASAN_OPTIONS=detect_leaks=0 '" + tool("korvane-uihost", "korvane-uihost").string() +
                          "' --state '" + state.string() + "' --save-state '" + saveState.string() +
                          "' --seconds " + std::to_string(seconds);
    if (!input.empty())
        command += " --input '" + input.string() + "'";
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
        if (std::sscanf(buffer, "%31s", kind) != 1)
            continue;
        line.kind = kind;
        if (line.kind == "level")
            std::sscanf(buffer, "level %lf %lf", &line.time, &line.value);
        else
            std::sscanf(buffer, "%*s %u %lf %63s", &line.port, &line.value, symbol);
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

// The first channel of input rendered through state by korvane-render;
// empty when the render fails.
std::vector<float> rendered(const fs::path& state, const fs::path& input)
{
    const fs::path out = fs::temp_directory_path() / (state.stem().string() + "-" + input.stem().string() + ".wav");
    fs::remove(out);
    std::vector<float> samples;
    if (exitStatusOf("'" + tool("render", "korvane-render").string() + "' --state '" + state.string() + "' '" +
                     input.string() + "' '" + out.string() + "' >/dev/null 2>&1") != 0)
        return samples;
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
        return samples;
    samples.resize(dataSize / (4u * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        std::memcpy(&samples[i], bytes.data() + data + 4u * channels * i, 4);
    return samples;
}

// The RMS level in dB of samples [from, to).
double levelOf(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return 10.0 * std::log10(sum / double(std::max<size_t>(to - from, 1)) + 1e-20);
}

// The level in dB of each tone of the row rendered through state: the RMS
// over each tone's second half (past any settling).
std::vector<double> toneLevels(const fs::path& state)
{
    const std::vector<float> samples = rendered(state, toneRow());
    const size_t toneFrames = size_t(kToneSeconds * kRate);
    std::vector<double> levels;
    for (int tone = 0; tone < kTones && (tone + 1) * toneFrames <= samples.size(); ++tone)
        levels.push_back(levelOf(samples, tone * toneFrames + toneFrames / 2, (tone + 1) * toneFrames));
    return levels;
}

// The spread (highest minus lowest) in dB of the levels of samples in
// windows of a twentieth of a second from `from` seconds on.
double renderedSpread(const std::vector<float>& samples, double from)
{
    const size_t window = kRate / 20;
    double low = INFINITY, high = -INFINITY;
    for (size_t at = size_t(from * kRate); at + window <= samples.size(); at += window) {
        const double level = levelOf(samples, at, at + window);
        low = std::min(low, level);
        high = std::max(high, level);
    }
    return high - low;
}

// The spread in dB of the host's output levels logged over [from, to) seconds.
double loggedSpread(const std::vector<Line>& log, double from, double to)
{
    double low = INFINITY, high = -INFINITY;
    for (const Line& line : log)
        if (line.kind == "level" && line.time >= from && line.time < to) {
            low = std::min(low, line.value);
            high = std::max(high, line.value);
        }
    return high - low;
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

// A drag on an equaliser's curve in the editor's window: the state it opens,
// where the band's handle sits and how far it is dragged (up, a boost), the
// curve control's box, and how many parameters the drag moves.
struct DragCase {
    const char* kind;
    fs::path (*state)(const std::string& kind);
    int x, y, dx, dy;
    int left, top, right, bottom;
    size_t parameters;
};

// Band 1's handle of the Param EQ, dragged up and to the right (its
// frequency and gain, a presence boost); band 5 of the Graphic EQ, dragged
// straight up (its gain).
const DragCase kDrags[] = {
    {"param-eq", toolState, 362, 609, 30, -30, 236, 569, 552, 615, 2},
    {"graphic-eq", effectsState, 411, 423, 0, -30, 236, 385, 552, 464, 1},
};

// The state and one run of the host making the drag, made once per case for
// the tests below. Every test process that needs a run makes its own, and
// CTest runs the shards side by side, so the run's screenshots go to the
// process's own temporary folder; the test that reads them keeps copies
// among the screenshots.
struct DragRun {
    fs::path state, saved;
    std::vector<Line> log;
};

fs::path dragShot(const DragCase& c, const std::string& name)
{
    return fs::temp_directory_path() / (std::string(c.kind) + "-" + name + ".png");
}

const DragRun& dragRun(const DragCase& c)
{
    static std::map<std::string, DragRun> runs;
    const auto known = runs.find(c.kind);
    if (known != runs.end())
        return known->second;
    DragRun& r = runs[c.kind];
    r.state = c.state(c.kind);
    r.saved = fs::temp_directory_path() / (std::string(c.kind) + "-saved.ttl");
    fs::remove(r.saved);
    if (!r.state.empty())
        r.log = runHost(r.state,
                        {at(1.0, "shot:" + dragShot(c, "before").string()),
                         at(1.2, "drag:" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.dx) +
                                     "," + std::to_string(c.dy)),
                         at(2.0, "shot:" + dragShot(c, "after").string())},
                        2.8, r.saved);
    return r;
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

class EQDrags : public EffectsInHost, public ::testing::WithParamInterface<DragCase> {};

} // namespace

// Dragging the band writes its parameters (each rises, nothing else is
// written), the saved state holds the last values written, it plays the
// tones near the band louder than the original state does while 100 Hz,
// far below the band, keeps its level, and the curve is drawn anew.
TEST_P(EQDrags, DraggingABandMovesItAndIsHeard)
{
    const DragCase& c = GetParam();
    const DragRun& run = dragRun(c);
    ASSERT_FALSE(run.state.empty());
    ASSERT_FALSE(run.log.empty());
    std::map<std::string, std::vector<double>> written;
    for (const Line& line : run.log)
        if (line.kind == "write")
            written[line.symbol].push_back(line.value);
    ASSERT_EQ(written.size(), c.parameters);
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
    for (const char* name : {"before", "after"})
        fs::copy_file(dragShot(c, name), shot(std::string(c.kind) + "-" + name), fs::copy_options::overwrite_existing,
                      missing);
    editor_test::readPng(dragShot(c, "before"), still);
    editor_test::readPng(dragShot(c, "after"), moved);
    ASSERT_GT(still.height, c.bottom);
    ASSERT_GT(moved.height, c.bottom);
    EXPECT_NE(still.area(c.left, c.top, c.right, c.bottom), moved.area(c.left, c.top, c.right, c.bottom))
        << "the curve follows the band";
}

// The drag is one gesture for the host: the band's parameters are grabbed
// before the first write and released after the last, and nothing else is
// touched.
TEST_P(EQDrags, ADragIsOneTouchedGesture)
{
    const DragRun& run = dragRun(GetParam());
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
    EXPECT_EQ(grabbed.size(), GetParam().parameters);
    EXPECT_EQ(written, grabbed);
    EXPECT_EQ(released, grabbed);
}

// The drag is one undo step: one press of the tool bar's "Undo" after it
// writes the band's parameters back, and the state saved then plays the
// tones as the original state does (a step per move would leave most of the
// boost in place).
TEST_P(EQDrags, OneUndoTakesBackTheWholeDrag)
{
    constexpr int kUndoX = 991, kUndoY = 41;
    constexpr double kUndo = 2.0;
    const DragCase& c = GetParam();
    const fs::path state = c.state(c.kind);
    ASSERT_FALSE(state.empty());
    const fs::path saved = fs::temp_directory_path() / (std::string(c.kind) + "-undone.ttl");
    fs::remove(saved);
    const std::vector<Line> log =
        runHost(state,
                {at(1.2, "drag:" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.dx) + "," +
                             std::to_string(c.dy)),
                 at(kUndo, "click:" + std::to_string(kUndoX) + "," + std::to_string(kUndoY))},
                2.9, saved);
    ASSERT_FALSE(log.empty());
    const auto release = std::find_if(log.begin(), log.end(),
                                      [](const Line& l) { return l.kind == "touch" && l.value == 0.0; });
    ASSERT_NE(release, log.end());
    const std::map<std::string, double> dragged = lastWrites(std::vector<Line>(log.begin(), release));
    const std::map<std::string, double> undone = lastWrites(std::vector<Line>(release, log.end()));
    ASSERT_EQ(dragged.size(), c.parameters);
    for (const auto& [symbol, value] : dragged) {
        ASSERT_EQ(undone.count(symbol), 1u) << symbol << " is written back";
        EXPECT_LT(undone.at(symbol), value) << symbol;
    }

    const std::vector<double> original = toneLevels(state);
    const std::vector<double> afterUndo = toneLevels(saved);
    ASSERT_EQ(original.size(), size_t(kTones));
    ASSERT_EQ(afterUndo.size(), size_t(kTones));
    for (int tone = 0; tone < kTones; ++tone)
        EXPECT_NEAR(afterUndo[size_t(tone)], original[size_t(tone)], 0.3) << toneFrequency(tone) << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Equalisers, EQDrags, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             return info.param.kind == std::string("param-eq") ? "ParamEQ" : "GraphicEQ";
                         });

namespace {

// The tremolo's lamp on its mid panel in the editor's window.
constexpr int kLampLeft = 450, kLampTop = 582, kLampRight = 472, kLampBottom = 602;

} // namespace

// A tremolo's lamp follows its LFO on the panel's timer: with the width at
// 0.3 (the lamp is dark for part of each cycle; at full width it stays
// dark), of twelve shots 0.15 s apart (three tenths of a cycle, so even
// shots a loaded host takes late fall at many phases) some show the lamp
// lit and some dark.
TEST_F(EffectsInHost, ATremoloLampBlinks)
{
    const fs::path state = toolState("tremolo");
    ASSERT_FALSE(state.empty());
    std::vector<fs::path> shots;
    std::vector<std::string> script = {at(0.5, "set:Tremolo Width=0.3")};
    for (int i = 0; i < 12; ++i) {
        shots.push_back(shot("tremolo-" + std::to_string(i)));
        script.push_back(at(1.0 + 0.15 * i, "shot:" + shots.back().string()));
    }
    const fs::path saved = fs::temp_directory_path() / "effects-in-host-tremolo-saved.ttl";
    const std::vector<Line> log = runHost(state, script, 3.3, saved);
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

namespace {

// The states of korvane-effects-state open with the effect's mid panel
// right after Audio In's mid panel (form 246) and the tuner's big panel
// (form 176), from the rack's top left: a control's place in the window
// comes from the built skin.
constexpr unsigned kAudioInMidForm = 246, kTunerBigForm = 176;
constexpr int kRackLeft = 222, kRackTop = 84;

// The control's rectangle on the effect's mid panel in the editor's window;
// empty when the skin lacks one of the forms or the control.
editor_test::SkinRect effectControlInWindow(unsigned midForm, unsigned control)
{
    const editor_test::SkinRect r = editor_test::skinRect(midForm, control);
    const editor_test::SkinRect audioIn = editor_test::skinRect(kAudioInMidForm, 0);
    const editor_test::SkinRect tuner = editor_test::skinRect(kTunerBigForm, 0);
    if (!r.valid() || !audioIn.valid() || !tuner.valid())
        return {};
    const int top = kRackTop + audioIn.height() + tuner.height();
    return {kRackLeft + r.x1, top + r.y1, kRackLeft + r.x2, top + r.y2};
}

// The stomp compressor's gain-reduction meter (control 21 of its mid panel,
// form 330): its unlit segments (the reduction) grow down from the top; none
// show at full gain.
constexpr unsigned kCompressorMidForm = 330, kCompressorMeter = 21;
constexpr uint32_t kMeterUnlit = 0x1E3324u;

editor_test::SkinRect compressorMeterInWindow() { return effectControlInWindow(kCompressorMidForm, kCompressorMeter); }

// silence seconds of silence, then a 440 Hz sine at amplitude until the end.
fs::path sineAfterSilence(const std::string& name, double silence, double seconds, double amplitude)
{
    const fs::path path = fs::temp_directory_path() / (name + ".wav");
    editor_test::writeMonoWav(path, uint32_t(seconds * kRate), [&](uint32_t i) {
        return i < silence * kRate ? 0.0 : amplitude * std::sin(2.0 * M_PI * 440.0 * i / kRate);
    });
    return path;
}

// The last output level the host logged before time, -INFINITY for none.
double levelBefore(const std::vector<Line>& log, double time)
{
    double level = -INFINITY;
    for (const Line& line : log)
        if (line.kind == "level" && line.time < time)
            level = line.value;
    return level;
}

} // namespace

// A stomp compressor at full sustain: while silence plays its meter shows
// no gain reduction; once a loud sine plays the meter falls, its unlit
// segments showing from the top.
TEST_F(EffectsInHost, ACompressorsMeterFallsWhileALoudSignalPlays)
{
    const fs::path state = effectsState("compressor");
    ASSERT_FALSE(state.empty());
    const editor_test::SkinRect meter = compressorMeterInWindow();
    ASSERT_TRUE(meter.valid());
    const fs::path quiet = shot("compressor-silence");
    const fs::path loud = shot("compressor-loud");
    constexpr double kQuietShot = 1.3, kLoudShot = 3.2;
    const std::vector<Line> log =
        runHost(state, {at(kQuietShot, "shot:" + quiet.string()), at(kLoudShot, "shot:" + loud.string())}, 3.9,
                fs::temp_directory_path() / "compressor-saved.ttl", sineAfterSilence("loud-after-silence", 1.5, 4.0, 0.7));
    ASSERT_FALSE(log.empty());
    ASSERT_LT(levelBefore(log, kQuietShot), -100.0) << "silence plays at the first shot";
    ASSERT_GT(levelBefore(log, kLoudShot), -60.0) << "the sine plays at the second shot";

    const auto unlit = [&meter](const fs::path& path) {
        Png png;
        editor_test::readPng(path, png);
        if (png.height < meter.y2 || png.width < meter.x2)
            return -1L;
        const std::vector<uint32_t> pixels = png.area(meter.x1, meter.y1, meter.x2, meter.y2);
        return long(std::count(pixels.begin(), pixels.end(), kMeterUnlit));
    };
    EXPECT_EQ(unlit(quiet), 0) << "no gain reduction in silence";
    EXPECT_GT(unlit(loud), 0) << "the meter falls under a loud signal";
}

namespace {

// The wahwah pedal's mid panel (form 143): its sweep gauge (control 90), lit
// from the left in the gauge's colour, and the label of the pedal's value
// (control 91).
constexpr unsigned kWahMidForm = 143, kWahGauge = 90, kWahValue = 91;
constexpr uint32_t kGaugeLit = 0xF0C060u;

long litPixels(const fs::path& path, const editor_test::SkinRect& r)
{
    Png png;
    if (!editor_test::readPng(path, png) || png.height < r.y2 || png.width < r.x2)
        return -1;
    const std::vector<uint32_t> pixels = png.area(r.x1, r.y1, r.x2, r.y2);
    return long(std::count(pixels.begin(), pixels.end(), kGaugeLit));
}

std::vector<uint32_t> pixelsIn(const fs::path& path, const editor_test::SkinRect& r)
{
    Png png;
    if (!editor_test::readPng(path, png) || png.height < r.y2 || png.width < r.x2)
        return {};
    return png.area(r.x1, r.y1, r.x2, r.y2);
}

} // namespace

// The host moves a wahwah pedal's pedal to the heel side and then near the
// toe: the gauge beside the treadle on its mid panel lights a short and then
// a long stretch from its left end, in proportion, and the value beside it
// changes with it.
TEST_F(EffectsInHost, AWahsGaugeFollowsItsPedal)
{
    const fs::path state = effectsState("wah");
    ASSERT_FALSE(state.empty());
    const editor_test::SkinRect gauge = effectControlInWindow(kWahMidForm, kWahGauge);
    const editor_test::SkinRect value = effectControlInWindow(kWahMidForm, kWahValue);
    ASSERT_TRUE(gauge.valid());
    ASSERT_TRUE(value.valid());
    const fs::path heel = shot("wah-heel"), toe = shot("wah-toe");
    const std::vector<Line> log = runHost(state,
                                          {at(0.8, "set:Wahwah Pedal Pedal=0.2"), at(1.4, "shot:" + heel.string()),
                                           at(1.6, "set:Wahwah Pedal Pedal=0.8"), at(2.2, "shot:" + toe.string())},
                                          2.6, fs::temp_directory_path() / "wah-saved.ttl");
    ASSERT_FALSE(log.empty());
    const long short_ = litPixels(heel, gauge), long_ = litPixels(toe, gauge);
    ASSERT_GT(short_, 0) << "the gauge lights at 0.2";
    EXPECT_NEAR(double(long_) / double(short_), 4.0, 0.3) << "the lit stretch follows the pedal";
    EXPECT_NE(pixelsIn(heel, value), pixelsIn(toe, value)) << "the value follows the pedal";
}

namespace {

// The Shelf EQ's mid panel (form 156) and its curve control (41) on the
// display grid: +-20 dB, the gain lines at quarters, labelled +10 and -10
// at the display's left end.
constexpr unsigned kShelfMidForm = 156, kCurveControl = 41;

// How many pixels of the area stand out from its most frequent colour by
// more than 60 in some channel: the ink of a label or a line on it.
long inkIn(const Png& png, int left, int top, int right, int bottom)
{
    std::map<uint32_t, long> counts;
    const std::vector<uint32_t> pixels = png.area(left, top, right, bottom);
    for (uint32_t p : pixels)
        ++counts[p];
    uint32_t back = 0;
    long most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            back = colour;
            most = n;
        }
    const auto channel = [](uint32_t c, int shift) { return int(c >> shift & 0xFFu); };
    return long(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
        for (int shift : {0, 8, 16})
            if (std::abs(channel(p, shift) - channel(back, shift)) > 60)
                return true;
        return false;
    }));
}

} // namespace

// A flat Shelf EQ in the host: its curve lies on the display's 0 dB line and
// tints the half below it, where the display's lower gain lines and the
// "-10" at their left end still show.
TEST_F(EffectsInHost, AnEqualisersDisplayShowsItsScaleUnderTheCurve)
{
    const fs::path state = effectsState("shelf-eq");
    ASSERT_FALSE(state.empty());
    const editor_test::SkinRect display = effectControlInWindow(kShelfMidForm, kCurveControl);
    ASSERT_TRUE(display.valid());
    const fs::path flat = shot("shelf-eq-flat");
    const std::vector<Line> log =
        runHost(state, {at(1.0, "shot:" + flat.string())}, 1.5, fs::temp_directory_path() / "shelf-eq-saved.ttl");
    ASSERT_FALSE(log.empty());
    Png png;
    ASSERT_TRUE(editor_test::readPng(flat, png));
    ASSERT_GE(png.height, display.y2);
    const int minusTen = display.y1 + display.height() * 3 / 4;
    EXPECT_GT(inkIn(png, display.x1 + 1, minusTen - 9, display.x1 + 40, minusTen + 9), 20) << "the -10 shows";
    // The brighter lines of 100 Hz, 1 kHz and 10 kHz down the lower half.
    const int lowerHalf = display.y1 + display.height() / 2 + 4;
    EXPECT_GT(inkIn(png, display.x1 + 1, lowerHalf, display.x2 - 1, display.y2 - 1), 100)
        << "the grid shows below the curve";
}

namespace {

// The envelope modifier's editor on its mid panel, and a place in its area
// inside the loop (between the breakpoints at 0.18 s and 0.68 s), low down.
constexpr int kEnvelopeLeft = 232, kEnvelopeTop = 500, kEnvelopeRight = 620, kEnvelopeBottom = 604;
constexpr int kNewPointX = 450, kNewPointY = 591;

} // namespace

// An envelope driving a silent volume pedal holds it steady while the input
// plays (its loop is flat); a point drawn low inside the loop with a right
// click makes the loop dip, and the output swings from then on, in the host
// and in a render of the saved state.
TEST_F(EffectsInHost, PointsDrawnInTheEnvelopeEditorShapeWhatIsHeard)
{
    const fs::path state = effectsState("envelope");
    ASSERT_FALSE(state.empty());
    const fs::path tone = sineAfterSilence("envelope-tone", 0.0, 2.0, 0.1);
    const fs::path saved = fs::temp_directory_path() / "envelope-saved.ttl";
    fs::remove(saved);
    const fs::path before = shot("envelope-before");
    const fs::path after = shot("envelope-drawn");
    constexpr double kClick = 1.3;
    const std::vector<Line> log = runHost(state,
                                          {at(1.0, "shot:" + before.string()),
                                           at(kClick, "rclick:" + std::to_string(kNewPointX) + "," +
                                                          std::to_string(kNewPointY)),
                                           at(2.8, "shot:" + after.string())},
                                          3.6, saved, tone);
    ASSERT_FALSE(log.empty());
    // The loop takes the new point when its current segment ends; the
    // output swings within a loop's length (half a second) of the click.
    EXPECT_LT(loggedSpread(log, 0.9, kClick), 1.0) << "the flat loop holds the pedal";
    EXPECT_GT(loggedSpread(log, kClick + 0.6, 3.2), 20.0) << "the drawn point dips the loop";

    Png a, b;
    editor_test::readPng(before, a);
    editor_test::readPng(after, b);
    ASSERT_GT(a.height, kEnvelopeBottom);
    ASSERT_GT(b.height, kEnvelopeBottom);
    EXPECT_NE(a.area(kEnvelopeLeft, kEnvelopeTop, kEnvelopeRight, kEnvelopeBottom),
              b.area(kEnvelopeLeft, kEnvelopeTop, kEnvelopeRight, kEnvelopeBottom));
    EXPECT_NE(b.at(kNewPointX, kNewPointY), a.at(kNewPointX, kNewPointY)) << "the point is drawn where it was put";

    const std::vector<float> original = rendered(state, tone);
    const std::vector<float> drawn = rendered(saved, tone);
    ASSERT_GT(original.size(), size_t(kRate));
    ASSERT_GT(drawn.size(), size_t(kRate));
    EXPECT_LT(renderedSpread(original, 0.8), 1.0);
    EXPECT_GT(renderedSpread(drawn, 0.8), 20.0) << "the saved state holds the point";
}

}  // namespace EffectsInHost_test
