// The preset manager seen from outside the plug-in: the bundle ships the
// factory bank, a MIDI program change picks one of its sounds (loaded on
// the plug-in's own thread; the host sees the load in the saved state), and
// a saved state brings that sound back in a new instance.
#include "LV2TestKit.h"
#include "support/TestSupport.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;

std::unique_ptr<RenderHost> started()
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(RenderHost::kStereoURI, kRate, kBlock, error)) << error;
    return host;
}

std::string stateOf(RenderHost& host)
{
    std::string text, error;
    EXPECT_TRUE(host.saveState(text, error)) << error;
    return text;
}

void runSilence(RenderHost& host, int blocks)
{
    std::vector<float> silence(kBlock, 0.0f), scratch(kBlock * 2);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {scratch.data(), scratch.data() + kBlock};
    for (int i = 0; i < blocks; ++i)
        host.run(in, out, kBlock);
}

// Runs silent blocks until the state shows the program's load (bounded),
// then lets the loaded rack's switch-on fades pass.
bool programChange(RenderHost& host, int program)
{
    const std::string before = stateOf(host);
    host.addMidi(0, {0xC0, uint8_t(program)});
    for (int i = 0; i < 400; ++i) {
        runSilence(host, 1);
        if (stateOf(host) != before) {
            runSilence(host, 20);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Left output of a guitar-like tone through the instance.
std::vector<float> renderTone(RenderHost& host)
{
    constexpr uint32_t kFrames = 8 * kBlock;
    std::vector<float> tone(kFrames), left(kFrames), right(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i)
        tone[i] = 0.3f * float(std::sin(2.0 * M_PI * 196.0 * i / kRate));
    for (uint32_t at = 0; at < kFrames; at += kBlock) {
        const float* in[2] = {tone.data() + at, tone.data() + at};
        float* out[2] = {left.data() + at, right.data() + at};
        host.run(in, out, kBlock);
    }
    return left;
}

double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x) {
        EXPECT_TRUE(std::isfinite(v));
        sum += double(v) * v;
    }
    return std::sqrt(sum / double(x.size()));
}

// korvane-render with arguments in folder: its exit status and stderr.
std::pair<int, std::string> render(const std::string& arguments, const fs::path& folder)
{
    const fs::path log = folder / "stderr.txt";
    const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER + "' " +
                                arguments + " 2>'" + log.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::vector<float> renderedLeft(const fs::path& file)
{
    int channels = 0;
    const std::vector<float> frames = lv2_test::readWav(file, channels);
    std::vector<float> left;
    for (size_t i = 0; channels > 0 && i < frames.size(); i += size_t(channels))
        left.push_back(frames[i]);
    return left;
}

} // namespace

TEST(PresetManagerRender, ProgramsRenderDifferentSoundsAndTheStateKeepsTheSecond)
{
    const fs::path folder = korvane_test::freshFolder("program-render");
    std::vector<float> take(2 * 24000);
    for (size_t i = 0; i < take.size() / 2; ++i)
        take[2 * i] = take[2 * i + 1] = 0.3f * float(std::sin(2.0 * M_PI * 196.0 * double(i) / kRate));
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    const std::string in = "'" + (folder / "in.wav").string() + "' ";
    const auto zero = render("--program 0 " + in + "'" + (folder / "p0.wav").string() + "'", folder);
    ASSERT_EQ(zero.first, 0) << zero.second;
    const auto one = render("--program 1 --save-state '" + (folder / "s1.ttl").string() + "' " + in + "'" +
                                (folder / "p1.wav").string() + "'",
                            folder);
    ASSERT_EQ(one.first, 0) << one.second;
    const auto again = render("--state '" + (folder / "s1.ttl").string() + "' " + in + "'" +
                                  (folder / "s1.wav").string() + "'",
                              folder);
    ASSERT_EQ(again.first, 0) << again.second;
    const std::vector<float> p0 = renderedLeft(folder / "p0.wav");
    const std::vector<float> p1 = renderedLeft(folder / "p1.wav");
    const std::vector<float> s1 = renderedLeft(folder / "s1.wav");
    EXPECT_GT(rms(p0), 1e-4);
    EXPECT_GT(rms(p1), 1e-4);
    EXPECT_NE(p0, p1);
    // The restored state is program 1's sound: far closer to it than
    // program 0 is (the two renders' histories differ, the pre-roll of one
    // against the restore of the other, so the amplifiers' slow stages are
    // not sample-identical).
    ASSERT_EQ(s1.size(), p1.size());
    ASSERT_EQ(p0.size(), p1.size());
    auto distance = [](const std::vector<float>& a, const std::vector<float>& b) {
        double sum = 0.0;
        for (size_t i = a.size() / 2; i < a.size(); ++i)
            sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        return std::sqrt(sum / double(a.size() / 2));
    };
    EXPECT_LT(distance(s1, p1), 0.1 * distance(p0, p1));
}

TEST(PresetManagerBundle, ShipsTheFactoryBank)
{
    const fs::path bank = fs::path(KORVANE_LV2_PATH) / "korvane.lv2" / "Presets" / "Factory.bnk";
    std::ifstream in(bank, std::ios::binary);
    ASSERT_TRUE(in) << bank;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const char* text : {"Quazar Preset Bank", "Clean", "Crunch", "Lead", "Ambient"})
        EXPECT_NE(bytes.find(text), std::string::npos) << text;
}

TEST(PresetManagerBundle, ProgramChangesPickFactorySoundsAndTheStateKeepsThem)
{
    auto first = started();
    ASSERT_TRUE(programChange(*first, 0));
    const std::vector<float> clean = renderTone(*first);
    auto second = started();
    ASSERT_TRUE(programChange(*second, 1));
    const std::string crunchState = stateOf(*second);
    const std::vector<float> crunch = renderTone(*second);
    EXPECT_GT(rms(clean), 1e-4);
    EXPECT_GT(rms(crunch), 1e-4);
    EXPECT_NE(clean, crunch);

    // A new instance restores the state: the same sound as program 1 gave.
    auto restored = started();
    std::string error;
    ASSERT_TRUE(restored->restoreState(crunchState, error)) << error;
    runSilence(*restored, 20);
    const std::vector<float> again = renderTone(*restored);
    ASSERT_EQ(again.size(), crunch.size());
    double difference = 0.0;
    for (size_t i = 0; i < again.size(); ++i)
        difference = std::max(difference, double(std::fabs(again[i] - crunch[i])));
    EXPECT_LT(difference, 1e-3);
}
