// A fresh instance of the product plays a steady sine at its level from the
// first frame: the start-up fade and the fixed components' first control
// periods never raise it or turn it over, at any rate and block size.
#include "ProductAudioClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <vector>

namespace StartUpLevel_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

constexpr float kLevel = 0.5f;

// The left output of a fresh instance at `rate` for `seconds` of a steady
// sine of kLevel at 220 Hz in host blocks of `block` frames; the input's
// left channel into `input`.
std::vector<float> freshRender(uint32_t rate, uint32_t block, float seconds, std::vector<float>& input)
{
    TestHost host(2, 2);
    auto* instance = new ProductAudioClass(&host);
    host.attachInstrument(instance);
    host.init();
    host.notifySampleRateChange(rate);
    instance->setOverloadGuardEnabled(false);
    const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::vector<float> out;
    input.clear();
    std::vector<float> in(2 * block);
    std::vector<float> o(2 * block);
    for (uint32_t done = 0; done < frames; done += block) {
        for (uint32_t n = 0; n < block; ++n) {
            const float t = static_cast<float>(done + n) / static_cast<float>(rate);
            in[n] = in[block + n] = kLevel * std::sin(6.2831853f * 220.0f * t);
        }
        float* inputs[2] = {in.data(), in.data() + block};
        float* outputs[2] = {o.data(), o.data() + block};
        host.renderHostBlock(inputs, outputs, block);
        out.insert(out.end(), o.begin(), o.begin() + block);
        input.insert(input.end(), in.begin(), in.begin() + block);
    }
    return out;
}

// Enable together with the rack's swap fade keeping the length it started
// with (a fade counted at 44.1 kHz and run at 8 kHz reaches a gain of -4.5).
TEST(StartUpLevel, AFreshInstanceNeverPlaysASteadySineLouderOrTurnedOver)
{
    struct Case {
        uint32_t rate;
        uint32_t block;
    };
    for (const Case c : {Case{8000, 256}, Case{8000, 64}, Case{11025, 512}, Case{22050, 4096}, Case{44100, 4096},
                         Case{96000, 128}}) {
        std::vector<float> in;
        const std::vector<float> out = freshRender(c.rate, c.block, 0.4f, in);
        for (size_t i = 0; i < out.size(); ++i) {
            // The output follows the input with a gain from 0 to about 1.
            ASSERT_LE(std::fabs(out[i]), kLevel * 1.001f + 1e-4f) << c.rate << "/" << c.block << " at " << i;
            ASSERT_GE(out[i] * in[i], -1e-3f) << c.rate << "/" << c.block << " at " << i;
        }
        // At its level by the end.
        float peak = 0.0f;
        for (size_t i = out.size() - c.rate / 20; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        EXPECT_NEAR(peak, kLevel, 2e-3f) << c.rate << "/" << c.block;
    }
}

} // namespace

}  // namespace StartUpLevel_test
