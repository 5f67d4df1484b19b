/*
 * Checks the Distortion kernel in two ways: by the ramp targets and filter corners its knobs
 * produce, and by the samples it puts out. The target tests need a control tick after the setters,
 * which settled() includes and configured() leaves to the caller. The audio tests compare two
 * kernels with matching settings, so they need no stored reference signal.
 */
#include "dsp/src/Distortion_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Distortion_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// The volume is set last so that it wins over the value setAllKnobs gives every knob; this lets
// two kernels differ in volume alone.
std::unique_ptr<Distortion> configured(float x, float volume, float rate = 44100.0f)
{
    auto k = newDrive<Distortion>(rate);
    setAllKnobs(*k, x);
    k->setParamVolume(volume);
    return k;
}

std::unique_ptr<Distortion> settled(float x, float rate = 44100.0f)
{
    auto k = configured(x, x, rate);
    k->onControlRate();
    return k;
}

} // namespace

TEST(Distortion, SettersGiveTheirGainsAndCorners)
{
    // The bass corner falls as its knob rises, while the mid and treble corners climb. The top
    // treble corner, 26580 Hz, lies above half of 44100, so this table is checked at 192 kHz.
    const struct {
        float x;
        double drive, bass, mid, treble;
    } cases[] = {{0.0f, 2582.6, 5920.0, 82.41, 2637.0}, {0.5f, 5505.7, 587.3, 830.6, 8372.0},
                 {1.0f, 53341.0, 58.27, 8372.0, 26580.0}};
    for (const auto& c : cases) {
        auto k = settled(c.x, 192000.0f);
        EXPECT_NEAR(k->ramp().target(0), c.drive, 1e-3 * c.drive) << c.x;
        EXPECT_NEAR(cornerOf(k->preCoeff()[0], 192000.0), c.bass, 1e-3 * c.bass) << c.x;
        // The pre-emphasis runs at 0.85397 x the Mid frequency.
        EXPECT_NEAR(cornerOf(k->preCoeff()[2], 192000.0) / 0.85397, c.mid, 1e-3 * c.mid) << c.x;
        EXPECT_NEAR(cornerOf(k->postCoeff()[0], 192000.0), c.treble, 1e-3 * c.treble) << c.x;
        EXPECT_EQ(k->postCoeff()[1], k->postCoeff()[0]);
    }
    auto k = settled(0.5f);
    EXPECT_NEAR(cornerOf(k->preCoeff()[1], 44100.0), 25.957, 1e-3);
    EXPECT_NEAR(cornerOf(k->postCoeff()[2], 44100.0), 311.13, 0.01);
    EXPECT_NEAR(cornerOf(k->postCoeff()[3], 44100.0), 1224.0, 0.1);
    EXPECT_NEAR(k->ramp().target(2), -0.29205f, 1e-5f);
}

// Tone crossfades the 311 Hz low branch and the bass-cut branch; the volume
// is linear, 0.398 at 1.
TEST(Distortion, ToneAndVolumeSetTheOutputBranches)
{
    // Lane 4 is the direct gain, volume x 0.398 x 0.881 at full tone, and lane 7 is that gain
    // times -0.858746: at volume 1 they are 0.3506 and -0.3011. At tone 0 only the low branch in
    // lane 6 is left.
    const struct {
        float tone, volume;
        float direct, low, shelf;
    } cases[] = {{0.0f, 1.0f, 0.0f, 0.398f, 0.0f},
                 {1.0f, 1.0f, 0.398f * 0.881f, 0.0f, -0.858746f * 0.398f * 0.881f},
                 {1.0f, 0.5f, 0.199f * 0.881f, 0.0f, -0.858746f * 0.199f * 0.881f}};
    for (const auto& c : cases) {
        auto k = newDrive<Distortion>();
        k->setParamTone(c.tone);
        k->setParamVolume(c.volume);
        k->onControlRate();
        EXPECT_NEAR(k->ramp().target(4), c.direct, 1e-5f);
        EXPECT_NEAR(k->ramp().target(6), c.low, 1e-5f);
        EXPECT_NEAR(k->ramp().target(7), c.shelf, 1e-5f);
    }
}

TEST(Distortion, VolumeIsLinear)
{
    const auto x = sine(196.0f, 0.3f, 44100.0f, 8192);
    auto full = configured(0.5f, 1.0f);
    auto half = configured(0.5f, 0.5f);
    // Exact scaling of the whole waveform holds only if the volume acts after the nonlinear
    // stages; ahead of them, half the volume would also change the shape.
    expectScaled(runMono(*half, x), runMono(*full, x), 0.5f);
}

// Each block's mono output reaches both channels whole, whatever the block's
// length (shorter than four frames, or with a tail past its last four), and
// nothing past the block is written.
TEST(Distortion, EveryBlockLengthSendsTheMonoOutputToBothChannels)
{
    const int frames = 600;
    const auto x = sine(196.0f, 0.3f, 44100.0f, frames);
    auto whole = settled(0.7f);
    std::vector<float> refL(frames), refR(frames);
    const float* in[2] = {x.data(), x.data()};
    float* ref[2] = {refL.data(), refR.data()};
    whole->processBuffer(in, ref, frames);
    // With both reference channels equal, refL can serve below as the reference for left and right
    // alike.
    EXPECT_EQ(refR, refL);
    for (int block : {1, 2, 3, 4, 5, 6, 7, 9, 31, 33, 63, 64, 65, 100}) {
        // A fresh kernel for each block length starts from the same state as the reference. No
        // further control ticks follow, so the block length is the only difference.
        auto cut = settled(0.7f);
        constexpr int guard = 8;
        // Only whole blocks run; a remainder is left out, so length 7 covers 595 of the 600
        // frames.
        for (int start = 0; start + block <= frames; start += block) {
            const float* part[2] = {x.data() + start, x.data() + start};
            // The NaN fill serves both checks: a frame the kernel skips inside the block cannot
            // match the reference, and a write into the guard frames replaces a NaN.
            std::vector<float> left(block + guard, std::nanf("")), right(block + guard, std::nanf(""));
            float* out[2] = {left.data(), right.data()};
            cut->processBuffer(part, out, block);
            for (int i = 0; i < block; ++i) {
                // Comparing bits is stricter than comparing floats, as it also tells 0.0 from
                // -0.0.
                ASSERT_EQ(std::bit_cast<uint32_t>(left[i]), std::bit_cast<uint32_t>(refL[start + i]))
                    << block << " " << start + i;
                ASSERT_EQ(std::bit_cast<uint32_t>(right[i]), std::bit_cast<uint32_t>(refL[start + i]))
                    << block << " " << start + i;
            }
            for (int i = block; i < block + guard; ++i) {
                ASSERT_TRUE(std::isnan(left[i])) << block << " " << i;
                ASSERT_TRUE(std::isnan(right[i])) << block << " " << i;
            }
        }
    }
}

}  // namespace Distortion_test
