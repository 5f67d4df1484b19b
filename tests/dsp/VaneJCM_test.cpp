/*
 * Checks how a tube amplifier kernel turns its settings into ramp targets, model values and supply
 * constants, and where its states start. A test builds its kernels with kernelWith, whose lambda
 * applies the settings, then compares accessor values with numbers worked out here. Levels are
 * read as ramp targets because their current values may still be on the way. Only the boost and
 * first-stage tests run audio, and that is silence.
 */
#include "dsp/src/VaneJCM_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace VaneJCM_test {

using namespace korvane_test;
using QZ::DSP::VaneJCM;

namespace {

// Flat target indices, four lanes to a row: B2 is 6, which is lane 2 of row 1 in current(1) and
// step(1).
enum { A0, A1, A2, A3, B0, B1, B2, B3 };

} // namespace

TEST(VaneJCM, PreVolumeAndBoostSetTheLevels)
{
    // Boost multiplies both levels by ten, and the tolerance grows with them. At volume 0 the
    // level stays slightly above zero: 1.4e-7 give or take 1e-7 rules out an exact 0.
    const struct {
        float volume;
        bool boost;
        double level, bright;
        double tolerance;
    } cases[] = {{0.0f, false, 1.4e-7, 5.6e-6, 1e-7},
                 {1.0f, false, 0.65313, 0.17864, 1e-4},
                 {1.0f, true, 6.5313, 1.7864, 1e-3}};
    for (const auto& c : cases) {
        auto kernel = kernelWith<VaneJCM>([&](VaneJCM& k) {
            k.setParamPreVolume(c.volume);
            k.setParamHiGain(c.boost);
        });
        EXPECT_NEAR(kernel->ramp().target(B2), c.level, c.tolerance) << c.volume << " " << c.boost;
        EXPECT_NEAR(kernel->ramp().target(B3), c.bright, c.tolerance) << c.volume << " " << c.boost;
    }
}

// The boost's level ramps, its coupling corner jumps at the tick.
TEST(VaneJCM, BoostMovesTheCouplingCornerAtOnce)
{
    auto kernel = kernelWith<VaneJCM>([](VaneJCM&) {});
    runKernel(*kernel, silence(128 * 8));
    EXPECT_NEAR(cornerHz(*kernel, kernel->block().vInputCorner.first()), 4.86, 0.01);
    kernel->setParamHiGain(true);
    // No audio follows this tick, so the corner must already have moved while the level has only
    // been given its step.
    kernel->onControlRate();
    EXPECT_NEAR(cornerHz(*kernel, kernel->block().vInputCorner.first()), 117.0, 0.1);
    EXPECT_LT(kernel->ramp().current(1).lane(2), kernel->ramp().target(B2));
    EXPECT_GT(kernel->ramp().step(1).lane(2), 0.0f);
}

TEST(VaneJCM, MasterMidTrebleAndBass)
{
    auto quiet = kernelWith<VaneJCM>([](VaneJCM& k) { k.setParamMaster(0.0f); });
    EXPECT_NEAR(quiet->model().fMaster, 2.2e-7, 1e-7);
    auto loud = kernelWith<VaneJCM>([](VaneJCM& k) {
        k.setParamMaster(1.0f);
        k.setParamMid(1.0f);
        k.setParamTreble(1.0f);
        k.setParamBass(1.0f);
    });
    EXPECT_NEAR(loud->model().fMaster, 2.0, 1e-4);
    const double mid = 0.43651584; // at 1: m (1.7356 - 0.7356 m) = 1
    // Mid is the base of the tone mix: treble and bass are stored as differences from it, all
    // scaled by the master. Here that gives 2 x 0.4365 = 0.873 for mid and 2 x (0.89125 - 0.4365)
    // = 0.909 for treble, so a change to the mid law moves all three targets.
    EXPECT_NEAR(loud->ramp().target(A1), 2.0 * mid, 2e-4);
    EXPECT_NEAR(loud->ramp().target(A2), 2.0 * (0.89125 - mid), 2e-4);
    EXPECT_EQ(loud->model().fBassNote, 63.0f);
    EXPECT_NEAR(loud->model().fBassLevel, dBToGain(-3.5), 1e-4);
    EXPECT_NEAR(loud->ramp().target(B1), 2.0 * (dBToGain(-3.5) - mid), 5e-4);
    // Note 0 is 8.1758 Hz, so note 63 is about 311 Hz. Turning the bass down raises the note to 84
    // and lowers the level.
    EXPECT_NEAR(cornerHz(*loud, loud->ramp().target(A3)), 8.1758 * std::pow(2.0, 63.0 / 12.0), 0.5);
    auto thin = kernelWith<VaneJCM>([](VaneJCM& k) { k.setParamBass(0.0f); });
    EXPECT_EQ(thin->model().fBassNote, 84.0f);
    EXPECT_NEAR(thin->model().fBassLevel, dBToGain(-14.0), 1e-4);
}

TEST(VaneJCM, SupplyLaws)
{
    auto kernel = kernelWith<VaneJCM>([](VaneJCM&) {});
    const float period = kernel->rates().fPeriod;
    EXPECT_EQ(kernel->supply().fBPlus, 395.0f);
    // About -159291, so a tolerance of 1 is still tight.
    EXPECT_NEAR(kernel->gridBias(), (395.0 * 0.84 * -0.07848 - 14.6) * 3919.59033, 1.0);
    // Dividing by the period takes the sample rate out of the per-sample steps; discharge is
    // negative.
    EXPECT_NEAR(kernel->supply().fCharge / period, 1000.0 * dBToGain(-13.0), 0.1);
    EXPECT_NEAR(kernel->supply().fDischarge / period, -476.4 * dBToGain(-40.0), 0.005);
    EXPECT_NEAR(cornerHz(*kernel, kernel->model().fSupplyCorner[0]), 8.1758 * std::pow(2.0, -5.0 / 12.0), 0.01);
    EXPECT_EQ(kernel->model().fSupplyCorner[1], kernel->model().fSupplyCorner[3]);
    EXPECT_EQ(kernelWith<VaneJCM>([](VaneJCM& k) { k.setParamVariac(0.0f); })->supply().fBPlus, 5.0f);
}

// A cabinet's two resonant sections weigh 1.33 times their gains.
TEST(VaneJCM, LoadSectionsWeighMore)
{
    const float* row = kResonantSpeakerRow;
    auto kernel = kernelWith<VaneJCM>([&](VaneJCM& k) { k.setCabinetImpedance(6, row); });
    EXPECT_FLOAT_EQ(kernel->speakerLoad().vGain.lane(0), 1.33f * row[8]);
    EXPECT_FLOAT_EQ(kernel->speakerLoad().vGain.lane(1), 1.33f * row[17]);
    EXPECT_FLOAT_EQ(kernel->speakerLoad().vGain.lane(2), row[22]);
    EXPECT_FLOAT_EQ(kernel->outputCoupling(), 0.0005f * row[23]);
    // Without a cabinet the coupling is what a row[23] of 1 would give.
    EXPECT_EQ(kernelWith<VaneJCM>([](VaneJCM&) {})->outputCoupling(), 0.0005f);
}

// The first stage resumes at its operating point (the level of the tone
// states it feeds) instead of at 0; its states and the feedback follower stay
// out of the denormal range in silence.
TEST(VaneJCM, FirstStageResumesAtItsOperatingPoint)
{
    auto kernel = kernelWith<VaneJCM>([](VaneJCM&) {});
    const float bPlus = 395.0f;
    EXPECT_FLOAT_EQ(kernel->firstStage().fPlate, 0.5128f * bPlus);
    EXPECT_FLOAT_EQ(kernel->supply().fReservoir, 0.9774f * bPlus);
    EXPECT_FLOAT_EQ(kernel->block().vPlate.lane(1), 0.3737f * bPlus);
    runKernel(*kernel, silence(22050));
    EXPECT_NEAR(kernel->firstStage().fPlate, 0.5128f * bPlus, 0.02f * 0.5128f * bPlus);
    // Exactly 0 passes, as does anything from the smallest normal float up; a NaN fails.
    for (float state : {kernel->firstStage().fCoupling, kernel->firstStage().fCathode,
                        kernel->feedbackFollower()})
        EXPECT_TRUE(state == 0.0f || std::fabs(state) >= FLT_MIN);
}

}  // namespace VaneJCM_test
