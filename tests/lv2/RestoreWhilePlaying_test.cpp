// A state restored between two runs while the host plays, as a user picks a
// preset during playback: the plug-in goes on playing from the restore on,
// at any frame the host has reached and with any block length, for both
// plug-in types. Through lilv, the way a host restores (lilv_state_restore
// with the state's port values).
#include "ProgramHostKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace RestoreWhilePlaying_test {

using korvane_render::RenderHost;
using program_host::kRate;

namespace {

// The Crunch preset's state, as `korvane-render --program 1 --save-state`
// leaves it: a rack other than the one playing, so the restore compiles
// and swaps in a new rack.
const std::string& crunchState()
{
    static const std::string state = [] {
        auto host = program_host::started();
        EXPECT_EQ(program_host::programChange(*host, 1), program_host::Program::eLoaded);
        return program_host::stateOf(*host);
    }();
    return state;
}

// A steady tone, so every stretch of the output has a level.
float toneAt(uint64_t frame)
{
    return 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(frame) / kRate));
}

struct Played {
    double before = 0.0; // RMS of the last 0.1 s before the restore
    double after = 0.0;  // RMS of the last 0.2 s of the render
};

// Plays the tone in blocks of block frames, restores the state between the
// two runs at frame restoreAt (a multiple of block) and goes on for 0.5 s.
Played playAndRestore(const char* uri, uint32_t block, uint64_t restoreAt, bool freewheeling)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost host;
    std::string error;
    EXPECT_TRUE(host.load(uri, kRate, block, error)) << error;
    host.setFreeWheeling(freewheeling);
    const uint64_t total = restoreAt + uint64_t(0.5 * kRate);
    std::vector<float> in(block), left(total), right(total);
    for (uint64_t at = 0; at < total; at += block) {
        if (at == restoreAt) {
            EXPECT_TRUE(host.restoreState(crunchState(), error)) << error;
        }
        const uint32_t n = uint32_t(std::min<uint64_t>(block, total - at));
        for (uint32_t i = 0; i < n; ++i)
            in[i] = toneAt(at + i);
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data() + at, right.data() + at};
        host.run(inputs, outputs, n);
    }
    auto rmsOf = [&](uint64_t from, uint64_t to) {
        double sum = 0.0;
        for (uint64_t i = from; i < to; ++i)
            sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        return std::sqrt(sum / double(2 * (to - from)));
    };
    return {rmsOf(restoreAt - uint64_t(0.1 * kRate), restoreAt), rmsOf(total - uint64_t(0.2 * kRate), total)};
}

} // namespace

TEST(RestoreWhilePlaying, TheRackPlaysOnAfterARestoreAtAnyFrameWithAnyBlockLength)
{
    struct Case {
        uint32_t block;
        uint64_t restoreAt;
        bool freewheeling; // else in real time, as fast as the machine runs
    };
    // Frames run so far that are and are not multiples of the 128-frame
    // control period.
    const Case cases[] = {{100, 24000, true}, {1000, 24000, false}, {37, 24013, true}, {512, 24576, true}};
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        for (const Case& c : cases) {
            ASSERT_EQ(c.restoreAt % c.block, 0u);
            const Played played = playAndRestore(uri, c.block, c.restoreAt, c.freewheeling);
            SCOPED_TRACE(std::string(uri) + " block " + std::to_string(c.block) + " restored at " +
                         std::to_string(c.restoreAt) + (c.freewheeling ? " freewheeling" : " in real time"));
            EXPECT_GT(played.before, 0.01);
            // Crunch plays the tone louder than the default rack; silence
            // (exact zeros) is what a lost rack gives.
            EXPECT_GT(played.after, 0.01);
        }
    }
}

} // namespace RestoreWhilePlaying_test
