/*
 * Checks how control settings turn into model values, ramp targets, supply voltages and start
 * values of the kernel. The tests build their own kernels through kernelWith, whose lambda makes
 * the settings, and then read the state back, so no state passes from one test to the next. A
 * setter called later on a finished kernel needs onControlRate() before its result can be read.
 * Only the mode change test runs audio.
 */
#include "dsp/src/VaneRectifier_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

namespace VaneRectifier_test {

using namespace korvane_test;
using QZ::DSP::VaneRectifier;

namespace {

// Indices into the ramp's targets, four lanes to a vector: A0 is lane 0 of vector 0, which the
// mode change test reads directly.
enum { A0, A1, A2, A3, B0, B1, B2, B3 };

// Equal-tempered pitch with note 0 at 8.1758 Hz and 12 notes to the octave: 69 gives 440 Hz, 112
// about 5274 Hz.
double noteHz(double note)
{
    return 8.1758 * std::pow(2.0, (note) / 12.0);
}

} // namespace

TEST(VaneRectifier, ModeTable)
{
    const struct {
        int mode;
        float output;
        double cornerE, cornerD;
        double levelDB;
        // Hertz, unlike the two tone corners, which are note numbers.
        double followerHz; // 0: follows at once
        float feedback;
    } modes[] = {{0, 0.0056f, 119, 112, -19.8, 0, -0.00562233f},
                 {1, 0.002248f, 119, 112, -19.8, 87.3077, -0.00562233f},
                 {2, 0.001264f, 63, 112, -9.8, 87.3077, -0.00562233f},
                 {3, 0.000896f, 63, 106, -9.8, 87.3077, -0.000272121f}};
    for (const auto& m : modes) {
        auto kernel = kernelWith<VaneRectifier>([&](VaneRectifier& k) { k.setParamMode(m.mode); });
        const auto& model = kernel->model();
        EXPECT_EQ(model.iMode, m.mode);
        EXPECT_EQ(model.fModeOutput, m.output);
        EXPECT_EQ(kernel->outputCoupling(), m.output); // flat load: Om x Kc with Kc 1
        EXPECT_NEAR(cornerHz(*kernel, model.fToneCornerE), noteHz(m.cornerE), 0.002 * noteHz(m.cornerE));
        EXPECT_NEAR(cornerHz(*kernel, model.fToneCornerD), noteHz(m.cornerD), 0.002 * noteHz(m.cornerD));
        EXPECT_NEAR(model.fModeLevel, dBToGain(m.levelDB), 1e-4);
        // A follower coefficient of exactly 1 has no corner to convert, so the zero in the table
        // selects a direct comparison.
        if (m.followerHz == 0.0)
            EXPECT_EQ(model.fBiasFollower, 1.0f);
        else
            EXPECT_NEAR(cornerHz(*kernel, model.fBiasFollower), m.followerHz, 0.01);
        EXPECT_EQ(model.fFeedbackWeight, m.feedback);
        // With g the level as a gain, the target is (1 - g) / g: -19.8 dB is g = 0.1023 and gives
        // 8.77, -9.8 dB gives 2.09.
        EXPECT_NEAR(kernel->ramp().target(A2), (1.0 - dBToGain(m.levelDB)) / dBToGain(m.levelDB), 1e-3);
    }
}

TEST(VaneRectifier, ModeNumbersOutsideTheTableAreIgnored)
{
    auto kernel = kernelWith<VaneRectifier>([](VaneRectifier& k) {
        k.setParamMode(2);
        k.setParamMode(7);
        // -1 is also the value of a kernel without a mode, so accepting it here would undo mode 2.
        k.setParamMode(-1);
    });
    EXPECT_EQ(kernel->model().iMode, 2);
    auto none = kernelWith<VaneRectifier>([](VaneRectifier&) {});
    EXPECT_EQ(none->model().iMode, -1);
    EXPECT_EQ(none->outputCoupling(), 0.0f); // no mode yet: silent
}

// Clean to Modern changes the output, corners, level, follower and
// feedback at once; the gains move over the ramp, the corners jump.
TEST(VaneRectifier, ModeChangeMovesGainsOverTheRampAndCornersAtOnce)
{
    auto kernel = kernelWith<VaneRectifier>([](VaneRectifier& k) { k.setParamMode(0); });
    runKernel(*kernel, silence(128 * 8));
    const float cleanLevel = kernel->ramp().current(0).lane(0);
    kernel->setParamMode(3);
    // Takes up the new mode without processing a sample: target and step are already new while the
    // current gain still has its old value.
    kernel->onControlRate();
    EXPECT_NEAR(cornerHz(*kernel, kernel->model().fToneCornerD), noteHz(106), 1.0);
    EXPECT_EQ(kernel->ramp().current(0).lane(0), cleanLevel);
    EXPECT_NE(kernel->ramp().target(A0), cleanLevel);
    EXPECT_NE(kernel->ramp().step(0).lane(0), 0.0f);
}

TEST(VaneRectifier, GainAndMasterLaws)
{
    auto half = kernelWith<VaneRectifier>([](VaneRectifier& k) {
        k.setParamMode(0);
        k.setParamGain(0.5f);
    });
    EXPECT_NEAR(half->model().fLowDrive, 1.575f, 1e-5);
    EXPECT_NEAR(half->ramp().target(B0), half->model().fDrive * half->model().fModeLevel * 1.575, 1e-6);
    auto high = kernelWith<VaneRectifier>([](VaneRectifier& k) {
        k.setParamMode(0);
        k.setParamGain(0.73f);
    });
    // Exactly zero, not merely small, so B0, which has the low drive as a factor, vanishes too.
    EXPECT_EQ(high->model().fLowDrive, 0.0f);
    EXPECT_EQ(high->ramp().target(B0), 0.0f);
    auto silentMaster = kernelWith<VaneRectifier>([](VaneRectifier& k) {
        k.setParamMode(0);
        k.setParamMaster(0.0f);
    });
    EXPECT_EQ(silentMaster->ramp().target(B3), 0.0f);
    EXPECT_EQ(silentMaster->ramp().target(B2), 0.0f);
}

TEST(VaneRectifier, SupplyLaws)
{
    auto kernel = kernelWith<VaneRectifier>([](VaneRectifier&) {});
    EXPECT_EQ(kernel->supply().fBPlus, 404.0f);
    EXPECT_NEAR(kernel->gridBias(), -51066.66, 0.5);
    // Increment per sample over the sample period is hertz; the hum runs at twice the mains
    // frequency.
    EXPECT_NEAR(kernel->supply().fHumIncrement / kernel->rates().fPeriod, 120.0, 1e-3); // 60 Hz by default
    EXPECT_EQ(kernelWith<VaneRectifier>([](VaneRectifier& k) { k.setParamVariac(0.0f); })->supply().fBPlus, 20.0f);
    EXPECT_EQ(VaneRectifier::c_fOutputFollower, 0.309609f);
}

// A cabinet sets the level Kc; a flat load afterwards keeps it.
TEST(VaneRectifier, OutputLevelIsTheModeTimesTheCabinetLevel)
{
    float row[24];
    std::copy(std::begin(kResonantSpeakerRow), std::end(kResonantSpeakerRow), row);
    // The last value of a row is its level Kc; 0.5 makes the expected coupling 0.002248 x 0.5 =
    // 0.001124.
    row[23] = 0.5f;
    auto kernel = kernelWith<VaneRectifier>([&](VaneRectifier& k) {
        k.setParamMode(1);
        k.setCabinetImpedance(8, row);
    });
    EXPECT_FLOAT_EQ(kernel->outputCoupling(), 0.002248f * 0.5f);
    // Drops the row: the load's gain goes to 0, but Kc stays at 0.5 instead of returning to 1.
    kernel->setCabinetImpedance(0, nullptr);
    kernel->onControlRate();
    EXPECT_FLOAT_EQ(kernel->outputCoupling(), 0.002248f * 0.5f);
    EXPECT_EQ(kernel->speakerLoad().vGain.lane(0), 0.0f);
}

TEST(VaneRectifier, ResumeSetsTheOperatingPoint)
{
    auto kernel = kernelWith<VaneRectifier>([](VaneRectifier& k) { k.setParamMode(0); });
    const float bPlus = 404.0f;
    // Start voltages are fixed fractions of the supply, here 0.8986 x 404 = 363 V.
    EXPECT_FLOAT_EQ(kernel->supply().fReservoir, 0.8986f * bPlus);
    EXPECT_FLOAT_EQ(kernel->stages().vPlate.lane(2), 0.7235f * bPlus);
    EXPECT_FLOAT_EQ(kernel->stages().vCathode.lane(0), 0.0062f * bPlus);
    // Both sides of the phase inverter start at their operating points.
    EXPECT_FLOAT_EQ(kernel->inverter().vPlate.lane(2), 0.5493f * bPlus);
    EXPECT_FLOAT_EQ(kernel->inverter().vPlate.lane(3), 0.536f * bPlus);
}

}  // namespace VaneRectifier_test
