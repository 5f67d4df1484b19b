/*
 * Pins the numbers that this tube amplifier kernel derives from its knobs, from a resume and from
 * a speaker row. Weights that glide are read as ramp targets, the bass corners from the model, and
 * voltages and rates from the supply. The tests compare this state with closed formulas and do not
 * measure an output signal, so a changed constant shows up directly.
 */
#include "dsp/src/VaneZeruz_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

namespace VaneZeruz_test {


using namespace korvane_test;
using QZ::DSP::VaneZeruz;

namespace {

// Ramp lanes: A0..A3 are 0..3, B0..B3 are 4..7.
enum { A0, A1, A2, A3, B0, B1, B2, B3 };


} // namespace

TEST(VaneZeruz, SettersGiveTheirTargets)
{
    // A quadratic in the bass knob, 0.6913 at 0.5. The mid rows below do not set the bass, so they
    // hold only while its default is 0.5.
    const double q05 = (-0.3862 * 0.5 + 1.1957) * 0.5 + 0.19; // the bass shape at 0.5
    // Each row gives a name, a setter, the ramp lane to read, the expected target and the
    // tolerance. Mid 1 takes its own weight out of the bass weight: (0.5125 - 0.1426) x 0.5 =
    // 0.185, against 0.256 at mid 0. Presence moves one weight, 0.00389367, from lane A0 to lane
    // B0. Bright volume 1 comes to 2.0 in B2 and 1.6 in A2.
    expectTargets<VaneZeruz>({
        {"bright volume 0", [](VaneZeruz& k) { k.setParamVolume1(0.0f); }, B2, 0.0, 2.1e-7},
        {"bright volume 0, high-pass", [](VaneZeruz& k) { k.setParamVolume1(0.0f); }, A2, 0.0, 1.7e-7},
        {"bright volume 1", [](VaneZeruz& k) { k.setParamVolume1(1.0f); }, B2, 2.065311 * (1 - 0.031622775), 1e-4},
        {"bright volume 1, high-pass", [](VaneZeruz& k) { k.setParamVolume1(1.0f); }, A2, 1.6522487 * (1 - 0.031622775), 1e-4},
        {"warm volume 0", [](VaneZeruz& k) { k.setParamVolume2(0.0f); }, B3, 0.0, 2.1e-7},
        {"mid 1", [](VaneZeruz& k) { k.setParamMid(1.0f); }, A1, 0.14255, 1e-6},
        {"mid 1, bass weight", [](VaneZeruz& k) { k.setParamMid(1.0f); }, B1, (0.74131 * q05 - 0.14255) * 0.5, 1e-5},
        {"mid 0, bass weight", [](VaneZeruz& k) { k.setParamMid(0.0f); }, B1, 0.74131 * q05 * 0.5, 1e-5},
        {"treble 1", [](VaneZeruz& k) { k.setParamTreble(1.0f); }, A3, 0.5 * dBToGain(-3.9), 2e-4},
        {"treble 0", [](VaneZeruz& k) { k.setParamTreble(0.0f); }, A3, 0.5 * dBToGain(-37.1), 2e-5},
        {"presence 1, full band", [](VaneZeruz& k) { k.setParamPresence(1.0f); }, A0, 0.0, 0.0},
        {"presence 1, low band", [](VaneZeruz& k) { k.setParamPresence(1.0f); }, B0, 0.00389367, 1e-9},
        {"presence 0, full band", [](VaneZeruz& k) { k.setParamPresence(0.0f); }, A0, 0.00389367, 1e-9},
    });
}

TEST(VaneZeruz, BassSetsItsCornersAtOnce)
{
    const struct {
        float bass;
        double highPassHz;
        double lowPassHz;
    } cases[] = {{0.0f, 46.25, 917.0}, {0.5f, 19.45, 222.0}, {1.0f, 8.18, 147.0}};
    // Both corners fall as the bass rises. They are read from the model instead of the ramp, so a
    // new setting is not smoothed.
    for (const auto& c : cases) {
        auto kernel = kernelWith<VaneZeruz>([&](VaneZeruz& k) { k.setParamBass(c.bass); });
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fBassHighPass), c.highPassHz, 0.01 * c.highPassHz);
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fBassLowPass), c.lowPassHz, 0.01 * c.lowPassHz);
    }
}

TEST(VaneZeruz, SupplyLaws)
{
    auto defaults = kernelWith<VaneZeruz>([](VaneZeruz&) {});
    // The supply keeps its rates per sample; dividing by the period gives them per second, so the
    // expected figures do not depend on the sample rate.
    const float period = defaults->rates().fPeriod;
    EXPECT_EQ(defaults->supply().fBPlus, 485.0f);
    EXPECT_NEAR(defaults->gridBias(), (485.0 * -0.0742 - 14.6) * 3919.5903, 0.5);
    EXPECT_NEAR(defaults->supply().fCharge / period, 1000.0 * dBToGain(-30.0), 0.05);
    EXPECT_NEAR(defaults->supply().fDischarge / period, -476.4 * dBToGain(-40.0), 0.005);
    EXPECT_NEAR(defaults->supply().fHumIncrement / period, 100.0, 1e-3);
    // Semitones relative to 8.1758 Hz: 2 gives about 9.18 Hz, -68 about 0.161 Hz and -56 about
    // 0.322 Hz.
    const double corners[] = {2.0, -68.0, -56.0, -56.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(cornerHz(*defaults, defaults->model().fSupplyCorner[i]), 8.1758 * std::pow(2.0, corners[i] / 12.0),
                    0.002 * 8.1758 * std::pow(2.0, corners[i] / 12.0));

    // Variac 0 stops at a B+ of 1 instead of 0. Even there a leftover mains share in the bias
    // would be 0.0742 x 3919.59, about 291, far beyond the 0.5 tolerance.
    auto floorAndSixty = kernelWith<VaneZeruz>([](VaneZeruz& k) {
        k.setParamVariac(0.0f);
        k.setParamHz(true);
        k.setParamBias(1.0f);
    });
    EXPECT_EQ(floorAndSixty->supply().fBPlus, 1.0f);
    EXPECT_NEAR(floorAndSixty->supply().fHumIncrement / period, 120.0, 1e-3);
    EXPECT_NEAR(floorAndSixty->gridBias(), -14.6 * 3919.5903, 0.5); // bias 1: no mains share

    auto sagged = kernelWith<VaneZeruz>([](VaneZeruz& k) {
        k.setParamSag(1.0f);
        k.setParamResponse(1.0f);
    });
    EXPECT_NEAR(sagged->model().fSagOffset, -10.0f, 1e-5);
    // The sag offset enters the charge rate as decibels: 12 - 40 - 10 = -38 dB, or about 12.6 per
    // second, against 31.6 at the defaults.
    EXPECT_NEAR(sagged->supply().fCharge / period, 1000.0 * dBToGain(12.0 - 40.0 - 10.0), 0.01);
}

TEST(VaneZeruz, ResumeSetsTheOperatingPointAndFadesIn)
{
    auto kernel = kernelWith<VaneZeruz>([](VaneZeruz&) {});
    // The resting voltages are fixed fractions of B+, so the reservoir starts at about 444.4 and
    // the first plate at about 181.8 instead of charging up from zero.
    const float bPlus = 485.0f;
    EXPECT_FLOAT_EQ(kernel->supply().fReservoir, 0.9162f * bPlus);
    EXPECT_FLOAT_EQ(kernel->supply().fFilter, 0.9169f * bPlus);
    EXPECT_FLOAT_EQ(kernel->supply().node(0), 0.6691f * bPlus);
    EXPECT_FLOAT_EQ(kernel->supply().node(2), 0.5409f * bPlus);
    EXPECT_EQ(kernel->supply().fChoke, 1.0f);
    EXPECT_FLOAT_EQ(kernel->stages().vPlate.lane(0), 0.3748f * bPlus);
    EXPECT_FLOAT_EQ(kernel->stages().vPlate.lane(3), 0.4406f * bPlus);
    EXPECT_FLOAT_EQ(kernel->stages().vCathode.lane(0), 0.0054f * bPlus);
    // The weights start from 0 and ramp towards their targets.
    EXPECT_EQ(kernel->ramp().current(1).lane(2), 0.0f);
    // Vector 1, lane 2 is B2, the bright volume weight. A zero value with a positive step shows
    // that the fade has been set up but has not yet advanced.
    EXPECT_GT(kernel->ramp().step(1).lane(2), 0.0f);
}

TEST(VaneZeruz, OutputCouplingFollowsTheLoad)
{
    auto flat = kernelWith<VaneZeruz>([](VaneZeruz&) {});
    EXPECT_EQ(flat->outputCoupling(), 0.0005f);
    float row[24];
    std::copy(std::begin(kResonantSpeakerRow), std::end(kResonantSpeakerRow), row);
    // The last entry of the row scales the coupling: 0.0005 x 0.8 = 0.0004. The edit is made on a
    // copy, which leaves the shared row as it is for other tests.
    row[23] = 0.8f;
    auto cabinet = kernelWith<VaneZeruz>([&](VaneZeruz& k) { k.setCabinetImpedance(4, row); });
    EXPECT_FLOAT_EQ(cabinet->outputCoupling(), 0.0004f);
}

}  // namespace VaneZeruz_test
