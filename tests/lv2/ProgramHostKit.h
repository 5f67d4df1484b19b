// The preset manager driven from outside, as a host and a user drive it:
// instances made through lilv, program changes sent as MIDI and waited for
// through the plug-in's program-state extension, korvane-render run as a
// program, and the rendered files read back.
#pragma once

#include "LV2TestKit.h"
#include "ToolStateKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace program_host {

using korvane_render::RenderHost;
namespace fs = std::filesystem;

inline constexpr double kRate = 48000.0;
inline constexpr uint32_t kBlock = 512;

inline std::unique_ptr<RenderHost> started(const char* uri = RenderHost::kStereoURI)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(uri, kRate, kBlock, error)) << error;
    // An offline host: however slowly a loaded machine runs the blocks, the
    // overload guard silences none of those compared.
    host->setFreeWheeling(true);
    return host;
}

inline std::string stateOf(RenderHost& host)
{
    std::string text, error;
    EXPECT_TRUE(host.saveState(text, error)) << error;
    return text;
}

inline void runSilence(RenderHost& host, int blocks)
{
    std::vector<float> silence(kBlock, 0.0f), scratch(kBlock * 2);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {scratch.data(), scratch.data() + kBlock};
    for (int i = 0; i < blocks; ++i)
        host.run(in, out, kBlock);
}

// What a program change did, as the plug-in reports it.
enum class Program { eLoaded, eLoadedNothing, eNotCarriedOut };

// Silent blocks an instance runs after a load before it is listened to: the
// rack's switch-on fades pass.
inline constexpr int kSettle = 20;

// Sends the program change in one silent block, then waits (bounded) without
// running blocks until the plug-in reports it carried out; after a load the
// fades pass. The loaded rack has then run exactly kSettle blocks, as has a
// rack restored from a state and run as long: the amplifiers' mains supply
// runs freely (its ripple's phase is the time the rack has run, which no
// state holds), so only racks that have run as long sound alike sample for
// sample.
inline Program programChange(RenderHost& host, int program)
{
    uint32_t doneBefore = 0, loadedBefore = 0;
    EXPECT_TRUE(host.getProgramChanges(doneBefore, loadedBefore));
    host.addMidi(0, {0xC0, uint8_t(program)});
    runSilence(host, 1);
    for (int i = 0; i < 2000; ++i) {
        uint32_t done = 0, loaded = 0;
        EXPECT_TRUE(host.getProgramChanges(done, loaded));
        if (done != doneBefore) {
            EXPECT_EQ(done, doneBefore + 1);
            if (loaded == loadedBefore)
                return Program::eLoadedNothing;
            EXPECT_EQ(loaded, loadedBefore + 1);
            runSilence(host, kSettle);
            return Program::eLoaded;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Program::eNotCarriedOut;
}

// Left output of a guitar-like tone through the instance.
inline std::vector<float> renderTone(RenderHost& host)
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

inline double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x) {
        EXPECT_TRUE(std::isfinite(v));
        sum += double(v) * v;
    }
    return std::sqrt(sum / double(x.size()));
}

// korvane-render with arguments in folder (its preferences those of the
// config folder when one is given): its exit status and stderr.
inline std::pair<int, std::string> render(const std::string& arguments, const fs::path& folder,
                                   const fs::path& config = {})
{
    const fs::path log = folder / "stderr.txt";
    const std::string environment = config.empty() ? std::string() : "XDG_CONFIG_HOME='" + config.string() + "' ";
    const std::string command = environment + "LV2_PATH='" + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER + "' " +
                                arguments + " 2>'" + log.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

inline std::vector<float> renderedLeft(const fs::path& file)
{
    int channels = 0;
    const std::vector<float> frames = lv2_test::readWav(file, channels);
    std::vector<float> left;
    for (size_t i = 0; channels > 0 && i < frames.size(); i += size_t(channels))
        left.push_back(frames[i]);
    return left;
}

// The plug-in's colon-separated name of an absolute folder whose path is
// plain ASCII without colons: the root volume, then every folder.
inline std::string folderPreference(const fs::path& folder)
{
    std::string name = "Root";
    for (const auto& part : folder.relative_path())
        name += ":" + part.string();
    return name + ":";
}

// The state korvane-render saves after the program change to program 0 of
// a bank of the test's own: description (the factory bank's text form) is
// compiled by korvane-factory-bank into folder/banks/bankFile, which the
// render's private preferences name as the bank folder.
inline std::string stateAfterProgramZeroOf(const std::string& description, const fs::path& folder,
                                           const std::string& bankFile)
{
    const fs::path banks = folder / "banks";
    fs::create_directories(banks);
    std::ofstream(folder / "bank.txt") << description;
    EXPECT_EQ(lv2_test::exitStatusOf(std::string("'") + KORVANE_FACTORY_BANK_TOOL + "' '" +
                                     (folder / "bank.txt").string() + "' '" + (banks / bankFile).string() +
                                     "' 2>'" + (folder / "bank.err").string() + "'"),
              0)
        << lv2_test::textOf(folder / "bank.err");
    const fs::path config = folder / "config";
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt")
        << "s\tKorvane2PresetManagerDirectory\t" << folderPreference(banks) << "\n";
    EXPECT_TRUE(lv2_test::writeWav(folder / "in.wav", std::vector<float>(2 * kBlock, 0.0f), 2, int(kRate)));
    const auto [status, messages] =
        render("--program 0 --save-state '" + (folder / "state.ttl").string() + "' '" +
                   (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() + "'",
               folder, config);
    EXPECT_EQ(status, 0) << messages;
    return lv2_test::textOf(folder / "state.ttl");
}

} // namespace program_host
