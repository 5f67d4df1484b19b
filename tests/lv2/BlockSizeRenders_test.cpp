// A render that starts at the very first frame is the same bits whatever
// the host's block size, from that first frame on: the instance's start-up
// fade counts frames, not blocks. Through lilv, for both plug-in types, with
// the default rack and with a factory preset's state restored before the
// first run.
#include "ProgramHostKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace BlockSizeRenders_test {

using korvane_render::RenderHost;
using program_host::kRate;

namespace {

constexpr uint32_t kFrames = 12288; // a quarter second, past every start-up ramp

// A plucked tone with an overtone, on both inputs.
float pluckAt(uint32_t frame)
{
    const double t = double(frame) / kRate;
    return float(0.4 * std::exp(-t * 4.0) * (std::sin(2.0 * M_PI * 110.0 * t) + 0.4 * std::sin(2.0 * M_PI * 331.0 * t)));
}

// Both outputs of a fresh instance (the state restored first when one is
// given) run in blocks of block frames from the first frame.
std::vector<float> render(const char* uri, uint32_t block, const std::string& state)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost host;
    std::string error;
    EXPECT_TRUE(host.load(uri, kRate, block, error)) << error;
    host.setFreeWheeling(true);
    if (!state.empty()) {
        EXPECT_TRUE(host.restoreState(state, error)) << error;
    }
    std::vector<float> in(block), left(kFrames), right(kFrames);
    for (uint32_t at = 0; at < kFrames; at += block) {
        const uint32_t n = std::min(block, kFrames - at);
        for (uint32_t i = 0; i < n; ++i)
            in[i] = pluckAt(at + i);
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data() + at, right.data() + at};
        host.run(inputs, outputs, n);
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The first frame at which two renders differ; -1 when they are the same.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return long(i % kFrames);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

} // namespace

TEST(BlockSizeRenders, BlocksOf37And4096GiveTheBitsOf512FromTheFirstFrame)
{
    std::string crunch;
    {
        auto host = program_host::started();
        ASSERT_EQ(program_host::programChange(*host, 1), program_host::Program::eLoaded);
        crunch = program_host::stateOf(*host);
    }
    struct Start {
        const char* rack;
        std::string state; // restored before the first run; none when empty
    };
    const Start starts[] = {{"the default rack", ""}, {"Crunch", crunch}};
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        for (const Start& start : starts) {
            const std::vector<float> reference = render(uri, 512, start.state);
            double level = 0.0;
            for (float v : reference)
                level = std::max(level, double(std::fabs(v)));
            EXPECT_GT(level, 0.05) << uri << " with " << start.rack; // the rack plays the pluck
            for (uint32_t block : {37u, 4096u})
                EXPECT_EQ(firstDifference(render(uri, block, start.state), reference), -1)
                    << uri << " with " << start.rack << ", blocks of " << block;
        }
    }
}

} // namespace BlockSizeRenders_test
