// korvane-render end to end: a WAV through a state file gives the samples
// the same render gives through lilv here; bad arguments give a clear
// message and no output file.
#include "support/TestSupport.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr uint32_t kBlock = 256;

void writeWav(const fs::path& path, const std::vector<float>& interleaved, int channels)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_float(f, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
    sf_close(f);
}

std::vector<float> readWav(const fs::path& path, int& channels)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return {};
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    channels = info.channels;
    return samples;
}

struct Result {
    int status;
    std::string errors;
};

Result runRender(const std::string& arguments, const fs::path& folder)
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

} // namespace

TEST(KorvaneRender, AFileThroughAStateFileMatchesTheSameRenderThroughLilv)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("render");
    std::vector<float> take(2 * 4000);
    for (size_t i = 0; i < take.size() / 2; ++i) {
        take[2 * i] = 0.3f * float(std::sin(0.031 * double(i)));
        take[2 * i + 1] = 0.2f * float(std::sin(0.017 * double(i)));
    }
    writeWav(folder / "in.wav", take, 2);

    std::string state, error;
    {
        RenderHost source;
        ASSERT_TRUE(source.load(RenderHost::kStereoURI, kRate, kBlock, error)) << error;
        ASSERT_TRUE(source.setControl("slot003", 0.3f, error)) << error;
        ASSERT_TRUE(source.saveState(state, error)) << error;
    }
    std::ofstream(folder / "state.ttl") << state;

    const Result r = runRender("--state '" + (folder / "state.ttl").string() + "' --block 256 '" +
                                   (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() + "'",
                               folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    int channels = 0;
    const std::vector<float> rendered = readWav(folder / "out.wav", channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(rendered.size(), take.size());

    RenderHost here;
    ASSERT_TRUE(here.load(RenderHost::kStereoURI, kRate, kBlock, error)) << error;
    ASSERT_TRUE(here.restoreState(state, error)) << error;
    EXPECT_EQ(here.getControls()[2].value, 0.3f);
    std::vector<float> l(kBlock), r2(kBlock), ol(kBlock), orr(kBlock);
    for (size_t at = 0; at < take.size() / 2; at += kBlock) {
        const size_t n = std::min<size_t>(kBlock, take.size() / 2 - at);
        for (size_t i = 0; i < n; ++i) {
            l[i] = take[2 * (at + i)];
            r2[i] = take[2 * (at + i) + 1];
        }
        const float* in[2] = {l.data(), r2.data()};
        float* out[2] = {ol.data(), orr.data()};
        here.run(in, out, uint32_t(n));
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(rendered[2 * (at + i)], ol[i]) << "frame " << at + i;
            ASSERT_EQ(rendered[2 * (at + i) + 1], orr[i]) << "frame " << at + i;
        }
    }
}

TEST(KorvaneRender, BadArgumentsGiveAClearMessageAndNoOutputFile)
{
    const fs::path folder = korvane_test::freshFolder("render-bad");
    writeWav(folder / "in.wav", std::vector<float>(2 * 256, 0.1f), 2);
    const std::string in = "'" + (folder / "in.wav").string() + "' ";
    const std::string out = "'" + (folder / "out.wav").string() + "'";
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"'" + (folder / "missing.wav").string() + "' " + out, "cannot read"},
        {"--set nosuch=0.5 " + in + out, "no control named nosuch"},
        {"--set slot001=1.5 " + in + out, "outside"},
        {"--set slot001=loud " + in + out, "takes a number"},
        {"--state '" + (folder / "none.ttl").string() + "' " + in + out, "cannot read the state file"},
        {"--plugin quad " + in + out, "mono or stereo"},
        {"--block 0 " + in + out, "--block"},
        {"--rate 44100 " + in + out, "--rate must match"},
        {"--frobnicate " + in + out, "unknown option"},
        {in, "one input and one output"},
    };
    for (const auto& c : cases) {
        const Result r = runRender(c.arguments, folder);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.arguments << ": " << r.errors;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << c.arguments;
        EXPECT_FALSE(fs::exists(folder / "out.wav.part")) << c.arguments;
    }
}

TEST(KorvaneRender, TheDemoTakeRendersToAFile)
{
    const fs::path folder = korvane_test::freshFolder("render-demo");
    const Result r = runRender("--demo '" + (folder / "demo.wav").string() + "'", folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    int channels = 0;
    const std::vector<float> demo = readWav(folder / "demo.wav", channels);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(demo.size(), size_t(2 * 5 * kRate));
}
