// A state restored between two runs while the host plays, as a user picks a
// preset during playback: the plug-in goes on playing from the restore on,
// at any frame the host has reached and with any block length, for both
// plug-in types. Through lilv, the way a host restores (lilv_state_restore
// with the state's port values).
#include "ProgramHostKit.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The last 0.2 s a host played, both channels.
class Tail {
public:
    void add(const float* left, const float* right, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i, ++m_frames) {
            m_left[m_frames % kFrames] = left[i];
            m_right[m_frames % kFrames] = right[i];
        }
    }
    // RMS of the last `seconds` (at most 0.2) played.
    double rms(double seconds) const
    {
        const uint64_t count = uint64_t(seconds * kRate);
        double sum = 0.0;
        for (uint64_t frame = m_frames - count; frame < m_frames; ++frame)
            sum += double(m_left[frame % kFrames]) * m_left[frame % kFrames] +
                   double(m_right[frame % kFrames]) * m_right[frame % kFrames];
        return std::sqrt(sum / double(2 * count));
    }

private:
    static constexpr uint64_t kFrames = uint64_t(0.2 * kRate);
    std::vector<float> m_left = std::vector<float>(kFrames), m_right = std::vector<float>(kFrames);
    uint64_t m_frames = 0;
};

// Plays the tone in blocks of block frames, restores the state between the
// two runs at frame restoreAt (a multiple of block) and goes on for 0.5 s.
// In real time the new rack is compiled on a worker while the host plays on,
// and a host that plays faster than real time may reach the end of those
// 0.5 s before the worker is done (a loaded machine): such a host plays on
// until the rack sounds, for at most a minute, as the user would hear it
// come in. A lost rack stays silent.
Played playAndRestore(const char* uri, uint32_t block, uint64_t restoreAt, bool freewheeling)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost host;
    std::string error;
    EXPECT_TRUE(host.load(uri, kRate, block, error)) << error;
    host.setFreeWheeling(freewheeling);
    const uint64_t least = restoreAt + uint64_t(0.5 * kRate);
    std::vector<float> in(block), left(block), right(block);
    Tail tail;
    Played played;
    std::chrono::steady_clock::time_point restored;
    const auto playingOn = [&](uint64_t at) {
        return at < least || (!freewheeling && tail.rms(0.2) <= 0.01 &&
                              std::chrono::steady_clock::now() - restored < std::chrono::minutes(1));
    };
    for (uint64_t at = 0; playingOn(at);) {
        if (at == restoreAt) {
            played.before = tail.rms(0.1);
            EXPECT_TRUE(host.restoreState(crunchState(), error)) << error;
            restored = std::chrono::steady_clock::now();
        }
        const uint32_t n = at < least ? uint32_t(std::min<uint64_t>(block, least - at)) : block;
        for (uint32_t i = 0; i < n; ++i)
            in[i] = toneAt(at + i);
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        host.run(inputs, outputs, n);
        tail.add(left.data(), right.data(), n);
        at += n;
    }
    played.after = tail.rms(0.2);
    return played;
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
