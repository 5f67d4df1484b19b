/*
 * Sets one or a few parameters on a VaneAC30 kernel and compares the state they lead to with
 * worked numbers. kernelWith builds a kernel, hands it to a lambda of setter calls and returns it
 * ready to read; the tests then look into its model, supply, stages and ramp. Tests that set a
 * parameter later call onControlRate() before they read the result. The tremolo and input tests
 * also push audio through runKernel, since what they check builds up over frames.
 */
#include "dsp/src/VaneAC30_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

namespace VaneAC30_test {


using namespace korvane_test;
using QZ::DSP::VaneAC30;

namespace {

// Ramp lanes: tone cut A0..A3 (0..3), B0..B3 (4..7), C0..C3 (8..11).
enum { A0, A1, A2, A3, B0, B1, B2, B3, C0, C1, C2, C3 };


} // namespace

// Each row holds a name, a setter call, the ramp lane it should move, the target and the
// tolerance. A tolerance of 0.0 asks for the exact value, used at the ends of a knob where a
// leftover would leak signal.
TEST(VaneAC30, SettersGiveTheirTargets)
{
    // The gain of -30 dB, taken off the volume curve. At 0.5 the brilliant volume is (0.17783 -
    // 0.03162) x 1.83606 = 0.2684.
    const double floor30 = 0.0316227749;
    // Gives 0.0092 x 0.562 = 0.00517. The amount taken from 0.0292 follows treble: 0.02 here at
    // treble 1, 0.01 in the bass row at treble 0.5. Lane C2 multiplies the same term by 4.4884 and
    // by bass, so it depends on both knobs.
    const double trebleAt1 = (0.0292 - 0.02) * 0.562;
    expectTargets<VaneAC30>({
        {"normal volume 0", [](VaneAC30& k) { k.setParamNormalVolume(0.0f); }, B2, 0.0, 0.0},
        {"normal volume 1", [](VaneAC30& k) { k.setParamNormalVolume(1.0f); }, B2, 1.0, 1e-4},
        {"brilliant volume 0", [](VaneAC30& k) { k.setParamBrilliantVolume(0.0f); }, B0, 0.0, 0.0},
        {"brilliant volume 0.5", [](VaneAC30& k) { k.setParamBrilliantVolume(0.5f); }, B0,
         (dBToGain(-15.0) - floor30) * 1.83606148, 1e-4},
        {"bright boost at 0.5", [](VaneAC30& k) { k.setParamBrilliantVolume(0.5f); }, C0, 0.531, 1e-3},
        {"bright boost at 1", [](VaneAC30& k) { k.setParamBrilliantVolume(1.0f); }, C0, 0.0, 1e-7},
        {"treble 1, direct", [](VaneAC30& k) { k.setParamTreble(1.0f); }, B1, trebleAt1, 1e-8},
        {"treble 1, high-pass", [](VaneAC30& k) { k.setParamTreble(1.0f); }, C1, 0.0839065909, 1e-8},
        {"treble 1, bass 0.5", [](VaneAC30& k) { k.setParamTreble(1.0f); }, C2, trebleAt1 * 4.4884 * 0.5, 1e-7},
        {"bass 1, treble 0.5", [](VaneAC30& k) { k.setParamBass(1.0f); }, C2, (0.0292 - 0.01) * 0.562 * 4.4884, 1e-6},
        {"tone cut 0, direct", [](VaneAC30& k) { k.setParamToneCut(0.0f); }, A1, 0.631, 1e-7},
        {"tone cut 0, low-passed", [](VaneAC30& k) { k.setParamToneCut(0.0f); }, A2, 0.0, 0.0},
        {"tone cut 1, direct", [](VaneAC30& k) { k.setParamToneCut(1.0f); }, A0, 0.0, 0.0},
        {"tone cut 1, low-passed", [](VaneAC30& k) { k.setParamToneCut(1.0f); }, A3, 0.631, 1e-7},
    });
}

// One x drives both knobs, and each corner is checked against its own column. Raising treble lifts
// its corner from 1195 to 5920 Hz, while raising bass lowers both of its corners. The tolerance is
// 1 per cent of the expected corner.
TEST(VaneAC30, ToneCornersFollowTrebleAndBass)
{
    const struct {
        float x;
        double trebleHz, bassHighHz, bassLowHz;
    } cases[] = {{0.0f, 1195.0, 34.65, 554.4}, {1.0f, 5920.0, 12.98, 138.6}};
    for (const auto& c : cases) {
        auto kernel = kernelWith<VaneAC30>([&](VaneAC30& k) {
            k.setParamTreble(c.x);
            k.setParamBass(c.x);
        });
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fToneGCorner[1]), c.trebleHz, 0.01 * c.trebleHz);
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fToneKCorner[1]), c.bassHighHz, 0.01 * c.bassHighHz);
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fToneGCorner[2]), c.bassLowHz, 0.01 * c.bassLowHz);
    }
}

TEST(VaneAC30, SupplyLaws)
{
    auto kernel = kernelWith<VaneAC30>([](VaneAC30&) {});
    const float period = kernel->rates().fPeriod;
    EXPECT_EQ(kernel->supply().fBPlus, 525.0f);
    EXPECT_FLOAT_EQ(kernel->model().fBiasFactor, 0.055f);
    EXPECT_NEAR(kernel->supply().fCharge / period, 1000.0 * dBToGain(-34.0), 0.05);
    EXPECT_NEAR(kernel->supply().fDischarge / period, -414.9 * dBToGain(-34.0), 0.01);
    EXPECT_NEAR(cornerHz(*kernel, kernel->model().fSupplyCorner[0]), 9.177, 0.02);
    EXPECT_EQ(kernel->model().fSupplyCorner[1], 0.0f);
    EXPECT_NEAR(cornerHz(*kernel, kernel->model().fSupplyCorner[2]), 0.7226, 0.002);
    EXPECT_NEAR(cornerHz(*kernel, kernel->model().fSupplyCorner[3]), 0.3219, 0.001);
    // With the variac at 0 the supply is held at 1.0, not 0. The hum increment then comes to 120
    // per second with the Hz switch on.
    auto low = kernelWith<VaneAC30>([](VaneAC30& k) {
        k.setParamVariac(0.0f);
        k.setParamHz(true);
    });
    EXPECT_EQ(low->supply().fBPlus, 1.0f);
    EXPECT_NEAR(low->supply().fHumIncrement / period, 120.0, 1e-3);
}

// The input is the average of both channels: the rows carry 0.5. A constant
// 0.01 on both inputs reaches the first stage as 0.01, which its coupling
// state integrates.
TEST(VaneAC30, InputIsTheAverageOfBothChannels)
{
    auto kernel = kernelWith<VaneAC30>([](VaneAC30&) {});
    // The coupling state need not start at zero, so the test measures its change and not its
    // value.
    const float before = kernel->stages().vCoupling.first();
    const int frames = 64;
    runKernel(*kernel, std::vector<float>(frames, 0.01f));
    // Four steps of 0.01 are counted for each of the 64 frames, which gives 2.56 times the input
    // corner. Summing the channels without the 0.5 would make the ratio below 2, and taking one
    // channel alone would make it 0.5; both miss the 10 per cent tolerance.
    const double expected = 4.0 * frames * kernel->stages().vInputCorner.first() * 0.01;
    EXPECT_NEAR((kernel->stages().vCoupling.first() - before) / expected, 1.0, 0.1);
}

// The tremolo runs in parabolic arcs of alternating sign, two per cycle, at
// 5 x + 2 Hz at any sample rate.
TEST(VaneAC30, TremoloArcsAtItsSpeed)
{
    const struct {
        float rate;
        float speed;
    } cases[] = {{44100.0f, 1.0f}, {96000.0f, 0.5f}, {22050.0f, 0.0f}};
    for (const auto& c : cases) {
        auto kernel = kernelWith<VaneAC30>(
            [&](VaneAC30& k) {
                k.setParamTremoloSpeed(c.speed);
                k.setParamTremoloDepth(1.0f);
            },
            c.rate);
        // Speeds 1, 0.5 and 0 give 7, 4.5 and 2 Hz, each paired with a different sample rate.
        const double hertz = 5.0 * c.speed + 2.0;
        EXPECT_FLOAT_EQ(kernel->model().fTremoloSpeed, static_cast<float>(hertz));
        // The time from the first sign change to the third is one cycle.
        constexpr size_t kStep = 16;
        std::vector<size_t> flips;
        // Holds the depth at the last flip. A negative product with the present depth means that
        // the sign has changed since then, while a depth of exactly zero does not count as a flip.
        float sign = kernel->model().fTremoloDepth;
        for (size_t frame = 0; flips.size() < 3; frame += kStep) {
            runKernel(*kernel, silence(kStep));
            if (kernel->model().fTremoloDepth * sign < 0.0f) {
                // The start of the block is stored, so a flip is placed up to 16 frames early.
                // Both ends of the measured cycle carry this error, so the difference is off by
                // less than one block.
                flips.push_back(frame);
                sign = kernel->model().fTremoloDepth;
            }
        }
        // Measuring from the first flip leaves out the partial arc the kernel started in. Two arcs
        // lie between flips 0 and 2.
        const double cycle = static_cast<double>(flips[2] - flips[0]) / c.rate;
        EXPECT_NEAR(cycle, 1.0 / hertz, 2.0 * kStep / c.rate) << c.rate << " Hz, speed " << c.speed;
    }
}

// The depth keeps the sign of the running half-wave; off and on again starts
// from phase 0.
TEST(VaneAC30, TremoloDepthFollowsTheRunningHalfWave)
{
    auto kernel = kernelWith<VaneAC30>([](VaneAC30& k) { k.setParamTremoloDepth(0.5f); });
    EXPECT_TRUE(kernel->model().bTremoloOn);
    EXPECT_FLOAT_EQ(kernel->model().fTremoloDepth, 5.0f);
    // Runs into the negative half-wave, so that the next depth has a sign to keep.
    while (kernel->model().fTremoloDepth > 0.0f)
        runKernel(*kernel, silence(16));
    kernel->setParamTremoloDepth(0.8f);
    kernel->onControlRate();
    // Depth is scaled by 10, so 0.8 gives 8, and the negative half-wave makes it -8.
    EXPECT_FLOAT_EQ(kernel->model().fTremoloDepth, -8.0f);
    kernel->setParamTremoloDepth(0.0f);
    kernel->onControlRate();
    EXPECT_FALSE(kernel->model().bTremoloOn);
    kernel->setParamTremoloDepth(0.3f);
    kernel->onControlRate();
    EXPECT_TRUE(kernel->model().bTremoloOn);
    // The tremolo was switched off in a negative arc, yet it comes back positive: the restart at
    // phase 0 drops the old sign as well as the old phase.
    EXPECT_EQ(kernel->model().fTremoloPhase, 0.0f);
    EXPECT_FLOAT_EQ(kernel->model().fTremoloDepth, 3.0f);
}

TEST(VaneAC30, ResumeSetsTheOperatingPointAndKeepsTheTremoloPhase)
{
    auto kernel = kernelWith<VaneAC30>([](VaneAC30& k) { k.setParamTremoloDepth(1.0f); });
    // Moves the phase on from its start, so that a resume that reset it would show.
    runKernel(*kernel, silence(1000));
    const float phase = kernel->model().fTremoloPhase;
    kernel->resume();
    kernel->onControlRate();
    // The operating points are fixed fractions of this supply voltage. The reservoir, for example,
    // resumes at 0.6461 x 525 = 339.2.
    const float bPlus = 525.0f;
    EXPECT_EQ(kernel->model().fTremoloPhase, phase);
    EXPECT_FLOAT_EQ(kernel->supply().fReservoir, 0.6461f * bPlus);
    EXPECT_FLOAT_EQ(kernel->supply().node(0), 0.6052f * bPlus); // N2
    EXPECT_FLOAT_EQ(kernel->stages().vPlate.lane(2), 0.4556f * bPlus);
    EXPECT_FLOAT_EQ(kernel->powerCathode(), 0.3554f * bPlus);
    // Vector 1, lane 0 is B0, the lane of the brilliant volume: the ramp stands at zero after
    // resume and has yet to climb to its target.
    EXPECT_EQ(kernel->ramp().current(1).lane(0), 0.0f);
}

TEST(VaneAC30, OutputCouplingFollowsTheLoad)
{
    EXPECT_EQ(kernelWith<VaneAC30>([](VaneAC30&) {})->outputCoupling(), 0.0005f);
    // The last of the 24 floats in a load row scales the coupling. Without a cabinet row the
    // kernel uses the plain 0.0005, as if that factor were 1.
    EXPECT_EQ(kernelWith<VaneAC30>([](VaneAC30& k) { k.setCabinetImpedance(2, kResonantSpeakerRow); })
                  ->outputCoupling(),
              0.0005f * kResonantSpeakerRow[23]);
}

}  // namespace VaneAC30_test
