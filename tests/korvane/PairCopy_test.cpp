// The passing units' copy of their two channels: every frame of both
// channels and nothing beyond them, on the AVX path and the baseline, for
// block sizes on and off its turns of 32 and its eights, with a channel
// that is its own source.
#include "dsp/src/CpuFeatures_DSP.h"
#include "src/components/Framework/PairCopy_COMP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace PairCopy_test {

using QZ::VANE::COMP::copyPair;

namespace {

constexpr int kRoom = 300;
constexpr float kUntouched = -7.0f;

// Distinct bits in every frame and channel, -0, a NaN and an infinity among
// them: a copy that moves a frame, swaps the channels or rounds a value
// shows.
float sampleAt(int channel, int n)
{
    switch ((n + channel) % 11) {
    case 3:
        return -0.0f;
    case 7:
        return std::numeric_limits<float>::quiet_NaN();
    case 9:
        return -std::numeric_limits<float>::infinity();
    default:
        return static_cast<float>(channel * 1000 + n) * 0.001f + 1e-40f * static_cast<float>(n % 3);
    }
}

struct Hold {
    explicit Hold(bool on) { QZ::DSP::CpuFeatures::holdToBaseline(on); }
    ~Hold() { QZ::DSP::CpuFeatures::holdToBaseline(false); }
};

} // namespace

TEST(PairCopy, EveryFrameOfBothChannelsAndNothingBeyond)
{
    const int sizes[] = {0, -5, 1, 7, 8, 9, 31, 32, 33, 40, 63, 64, 97, 128, 129, 256, 257};
    for (const bool baseline : {false, true}) {
        const Hold hold(baseline);
        for (const int frames : sizes) {
            for (const int offset : {0, 1, 3}) {
                SCOPED_TRACE(::testing::Message() << (baseline ? "baseline" : "processor's own") << ", " << frames
                                                  << " frames, offset " << offset);
                std::vector<float> in[2], out[2];
                for (int c = 0; c < 2; ++c) {
                    in[c].resize(kRoom);
                    out[c].assign(kRoom, kUntouched);
                    for (int n = 0; n < kRoom; ++n)
                        in[c][static_cast<size_t>(n)] = sampleAt(c, n);
                }
                copyPair(in[0].data() + offset, in[1].data() + offset, out[0].data() + offset,
                         out[1].data() + offset, frames);
                for (int c = 0; c < 2; ++c) {
                    for (int n = 0; n < kRoom; ++n) {
                        const bool copied = n >= offset && n < offset + frames;
                        const float expected = copied ? sampleAt(c, n) : kUntouched;
                        ASSERT_EQ(std::bit_cast<uint32_t>(out[c][static_cast<size_t>(n)]),
                                  std::bit_cast<uint32_t>(expected))
                            << "channel " << c << " frame " << n;
                    }
                }
            }
        }
    }
}

// A channel that is its own source keeps its samples; the other channel
// still gets its copy.
TEST(PairCopy, AChannelItsOwnSourceKeepsItsSamples)
{
    for (const bool baseline : {false, true}) {
        const Hold hold(baseline);
        for (const int frames : {8, 32, 37, 128}) {
            SCOPED_TRACE(::testing::Message() << (baseline ? "baseline" : "processor's own") << ", " << frames);
            std::vector<float> both(kRoom), other(kRoom), target(kRoom, kUntouched);
            for (int n = 0; n < kRoom; ++n) {
                both[static_cast<size_t>(n)] = sampleAt(0, n);
                other[static_cast<size_t>(n)] = sampleAt(1, n);
            }
            copyPair(both.data(), other.data(), both.data(), target.data(), frames);
            for (int n = 0; n < kRoom; ++n) {
                ASSERT_EQ(std::bit_cast<uint32_t>(both[static_cast<size_t>(n)]),
                          std::bit_cast<uint32_t>(sampleAt(0, n)))
                    << n;
                ASSERT_EQ(std::bit_cast<uint32_t>(target[static_cast<size_t>(n)]),
                          std::bit_cast<uint32_t>(n < frames ? sampleAt(1, n) : kUntouched))
                    << n;
            }
        }
    }
}

} // namespace PairCopy_test
