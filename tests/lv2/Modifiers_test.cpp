// The five modifiers seen from outside the plug-in: their host controls in
// the bundle, a state holding all five with modulation connections (built in
// process by korvane-modifier-state) restored by the plug-in and rendered by
// korvane-render with the LFO's target moving, and a state whose envelope
// block is damaged.
#include "support/TestSupport.h"
#include "LV2TestKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <lv2/state/state.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Modifiers_test {

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

struct Outcome {
    int status;
    std::string errors;
};

Outcome runCommand(const std::string& command, const fs::path& folder)
{
    const fs::path log = folder / "stderr.txt";
    const int status = std::system((command + " 2>'" + log.string() + "' >/dev/null").c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// The settings record of the modifiers' rack, as the plug-in stores it.
std::vector<uint8_t> modifierRecord(const fs::path& folder, bool damagedEnvelope)
{
    const fs::path file = folder / (damagedEnvelope ? "damaged.bin" : "record.bin");
    const Outcome made = runCommand(std::string("'") + KORVANE_MODIFIER_STATE + "' '" +
                                        file.string() + "'" + (damagedEnvelope ? " --damaged-envelope" : ""),
                                    folder);
    EXPECT_EQ(made.status, 0) << made.errors;
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Hands a settings record to the plug-in through its state interface.
LV2_State_Status restoreChunk(RenderHost& host, const std::vector<uint8_t>& bytes)
{
    return lv2_test::restoreRecord(host.getInstance(), host.mapUri(LV2_ATOM__Chunk), bytes);
}

void writeTake(const fs::path& path, int frames)
{
    std::vector<float> take(2 * size_t(frames));
    for (size_t i = 0; i < take.size() / 2; ++i)
        take[2 * i] = take[2 * i + 1] = 0.25f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / kRate));
    ASSERT_TRUE(lv2_test::writeWav(path, take, 2, kRate));
}

std::vector<float> readLeft(const fs::path& path)
{
    int channels = 1;
    const std::vector<float> samples = lv2_test::readWav(path, channels);
    std::vector<float> left;
    for (size_t i = 0; i < samples.size(); i += size_t(channels))
        left.push_back(samples[i]);
    return left;
}

// How often the level (RMS over 10 ms) crosses between its low and high
// thirds: twice per cycle of the LFO that drives the pedal.
int levelSwings(const std::vector<float>& signal)
{
    std::vector<float> levels;
    for (size_t at = 0; at + 480 <= signal.size(); at += 480) {
        double sum = 0.0;
        for (size_t i = at; i < at + 480; ++i)
            sum += double(signal[i]) * signal[i];
        levels.push_back(float(std::sqrt(sum / 480.0)));
    }
    if (levels.empty())
        return 0;
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    const float lowThird = *low + (*high - *low) / 3.0f;
    const float highThird = *high - (*high - *low) / 3.0f;
    int swings = 0;
    int side = 0;
    for (float level : levels) {
        const int now = level >= highThird ? 1 : (level <= lowThird ? -1 : side);
        if (side != 0 && now != side)
            ++swings;
        side = now;
    }
    return swings;
}

TEST(ModifiersFromOutside, TheBundleNamesTheModifiersHostControls)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost host;
    std::string error;
    ASSERT_TRUE(host.discover(RenderHost::kStereoURI, error)) << error;
    const struct {
        const char* name;
        float defaultValue;
    } expected[] = {
        {"LFO Rate", 0.5f},
        {"LFO Waveform", 0.0f},
        {"Step Sequencer Width", 0.5f},
        {"Step Sequencer Step 1", 0.0f},
        {"Analog Sequencer Slide", 0.5f},
        {"Analog Sequencer Step 16", 0.5f},
        {"Envelope Loop On/Off", 1.0f},
        {"Envelope Trigger Envelope", 0.0f},
        {"Step Sequencer Num Steps", 1.0f},
        {"Input Level Volume", 0.5f},
        {"Input Level Decay", 0.5f},
    };
    for (const auto& e : expected) {
        const auto& controls = host.getControls();
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const korvane_render::ControlPort& c) { return c.name == e.name; });
        ASSERT_NE(found, controls.end()) << e.name;
        EXPECT_EQ(found->minimum, 0.0f) << e.name;
        EXPECT_EQ(found->maximum, 1.0f) << e.name;
        EXPECT_NEAR(found->defaultValue, e.defaultValue, 1e-6f) << e.name;
    }
    // Kept from the host: the automatic triggers and the analog sequencer's
    // step buttons.
    for (const char* hidden : {"LFO Auto Trigger", "Envelope Auto Trigger", "Analog Sequencer Increment Steps"}) {
        const auto& controls = host.getControls();
        EXPECT_EQ(std::count_if(controls.begin(), controls.end(),
                                [&](const korvane_render::ControlPort& c) { return c.name == hidden; }),
                  0)
            << hidden;
    }
}

TEST(ModifiersFromOutside, AStateWithAllFiveRendersWithTheLFOMovingItsTarget)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("modifiers-render");
    std::string state, error;
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 512, error)) << error;
        ASSERT_EQ(restoreChunk(host, modifierRecord(folder, false)), LV2_STATE_SUCCESS);
        ASSERT_TRUE(host.saveState(state, error)) << error;
    }
    std::ofstream(folder / "state.ttl") << state;
    writeTake(folder / "in.wav", kRate);
    const std::string files = "'" + (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() + "'";
    const std::string render = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER + "' --state '" +
                               (folder / "state.ttl").string() + "' ";

    Outcome r = runCommand(render + files, folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    const int slow = levelSwings(readLeft(folder / "out.wav"));
    // 2.56 Hz for 1 s: about five swings of the pedal's level.
    EXPECT_GE(slow, 3);
    EXPECT_LE(slow, 7);

    fs::remove(folder / "out.wav");
    r = runCommand(render + "--set 'LFO Rate=1' " + files, folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    const int fast = levelSwings(readLeft(folder / "out.wav"));
    EXPECT_GT(fast, 3 * slow) << "10.24 Hz";
}

// The envelope refuses its damaged block (ChunkBlockError): the whole state
// is refused, and the instance runs on as it was.
TEST(ModifiersFromOutside, AStateWithADamagedEnvelopeBlockIsRefusedAndTheInstanceRunsOn)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("modifiers-damaged");
    RenderHost host;
    std::string error;
    ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 512, error)) << error;
    const LV2_State_Status status = restoreChunk(host, modifierRecord(folder, true));
    EXPECT_NE(status, LV2_STATE_SUCCESS);
    // The instance keeps running.
    std::vector<float> in(512, 0.1f), outL(512), outR(512);
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    for (int block = 0; block < 8; ++block)
        host.run(ins, outs, 512);
    EXPECT_TRUE(std::all_of(outL.begin(), outL.end(), [](float s) { return std::isfinite(s); }));
}

} // namespace

}  // namespace Modifiers_test
