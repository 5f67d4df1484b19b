/*
 * Sets parameters on a VaneBassman kernel and compares its ramp targets, filter corners, supply,
 * grid bias and speaker load with worked numbers. kernelWith applies a lambda of setters to a new
 * kernel, at a chosen sample rate where one is given, and the tests read the state that follows.
 * Corners are converted to hertz with cornerHz, so the expected figures do not depend on the
 * sample rate unless a test says so. The cabinet test works on a 24-float load row and shows which
 * of its gains the cabinet type changes.
 */
#include "dsp/src/VaneBassman_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

namespace VaneBassman_test {


using namespace korvane_test;
using QZ::DSP::VaneBassman;

namespace {

// Ramp lanes in groups of four: A0..A3 are 0..3 and B0..B3 are 4..7.
enum { A0, A1, A2, A3, B0, B1, B2, B3 };


} // namespace

TEST(VaneBassman, SettersGiveTheirTargets)
{
    // Comes to 0.2138. The treble scale of -1 dB, 0.8913, multiplies it, so the middle lane should
    // reach 0.1906 at the default settings.
    const double middleAtHalf = (2.0 - 0.5) * 0.5 * 0.2851;
    const double trebleScaleAtHalf = dBToGain(-1.0);
    expectTargets<VaneBassman>({
        {"bright volume 0", [](VaneBassman& k) { k.setParamVolBright(0.0f); }, B2, 0.0, 0.0},
        {"bright volume 1", [](VaneBassman& k) { k.setParamVolBright(1.0f); }, B2, 1.0, 1e-4},
        {"bright boost at 0.5", [](VaneBassman& k) { k.setParamVolBright(0.5f); }, B3, 0.625, 1e-7},
        {"bright boost at 1", [](VaneBassman& k) { k.setParamVolBright(1.0f); }, B3, 0.0, 0.0},
        {"normal volume 0", [](VaneBassman& k) { k.setParamVolNormal(0.0f); }, A2, 0.0, 0.0},
        {"normal volume 1", [](VaneBassman& k) { k.setParamVolNormal(1.0f); }, A2, 1.0, 1e-4},
        {"treble 1", [](VaneBassman& k) { k.setParamTreble(1.0f); }, A3, dBToGain(-3.9), 2e-4},
        {"middle at defaults", [](VaneBassman&) {}, A1, middleAtHalf * trebleScaleAtHalf, 1e-5},
        {"bass weight clamped at 0", [](VaneBassman& k) {
             // Full middle with bass and treble at zero drives the bass weight to its lower limit.
             // The tolerance of 0.0 asks for exactly 0 there.
             k.setParamMid(1.0f);
             k.setParamBass(0.0f);
             k.setParamTreble(0.0f);
         }, B1, 0.0, 0.0},
        {"presence 1, direct", [](VaneBassman& k) { k.setParamPresence(1.0f); }, A0, 0.0, 0.0},
        {"presence 1, low-passed", [](VaneBassman& k) { k.setParamPresence(1.0f); }, B0, 0.009448642, 1e-9},
        {"presence 0, direct", [](VaneBassman& k) { k.setParamPresence(0.0f); }, A0, 0.009448642, 1e-9},
    });
}

// Bass lowers both corners as it rises, while treble lowers the stack's scale. With the -1 dB used
// at half treble in the test above, the scale falls by 2 dB over the knob's travel, ending at
// 0.7943.
TEST(VaneBassman, BassAndTrebleShapeTheStack)
{
    const struct {
        float x;
        double highPassHz, lowPassHz, trebleScale;
    } cases[] = {{0.0f, 46.25, 918.0, 1.0}, {1.0f, 8.176, 147.0, dBToGain(-2.0)}};
    for (const auto& c : cases) {
        auto kernel = kernelWith<VaneBassman>([&](VaneBassman& k) {
            k.setParamBass(c.x);
            k.setParamTreble(c.x);
        });
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fToneKCorner[1]), c.highPassHz, 0.01 * c.highPassHz);
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fToneGCorner[1]), c.lowPassHz, 0.01 * c.lowPassHz);
        EXPECT_NEAR(kernel->model().fTreble, c.trebleScale, 1e-4);
    }
}

// The feedback corner lies at 0.1 fs - 450 Hz.
TEST(VaneBassman, FeedbackCornerFollowsTheRate)
{
    // The expected corners are 3960 Hz at 44.1 kHz and 4350 Hz at 48 kHz.
    for (float rate : {44100.0f, 48000.0f}) {
        auto kernel = kernelWith<VaneBassman>([](VaneBassman&) {}, rate);
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fFeedbackCorner), 0.1 * rate - 450.0, 0.5) << rate;
    }
}

// At bias 1 the grid sits at a fixed -9.7 x 3919.59 = -38020, whatever the variac. At bias 0 a
// share of the supply is added: a variac of 0.2 gives 188 V, and (-35.19 - 9.7) x 3919.59 is about
// -175965.
TEST(VaneBassman, GridBiasFollowsTheMainsUnlessBiasIsFull)
{
    const double scale = 3919.59033;
    for (float variac : {0.2f, 0.9f}) {
        auto full = kernelWith<VaneBassman>([&](VaneBassman& k) {
            k.setParamVariac(variac);
            k.setParamBias(1.0f);
        });
        EXPECT_NEAR(full->gridBias(), -9.7 * scale, 0.5);
        auto none = kernelWith<VaneBassman>([&](VaneBassman& k) {
            k.setParamVariac(variac);
            k.setParamBias(0.0f);
        });
        // The supply follows the variac in proportion. The 470 V of the default kernel fits this
        // law at 0.5.
        const double bPlus = 940.0 * variac;
        EXPECT_NEAR(none->supply().fBPlus, bPlus, 1e-3);
        EXPECT_NEAR(none->gridBias(), (-0.0936 * 2.0 * bPlus - 9.7) * scale, 1.0);
    }
}

TEST(VaneBassman, SupplyLaws)
{
    auto kernel = kernelWith<VaneBassman>([](VaneBassman&) {});
    const float period = kernel->rates().fPeriod;
    EXPECT_EQ(kernel->supply().fBPlus, 470.0f);
    // Dividing by the period turns steps per sample into rates per second: about 501.2 for
    // charging and, below, -7.94 for discharging.
    EXPECT_NEAR(kernel->supply().fCharge / period, 1000.0 * dBToGain(-6.0), 0.5);
    EXPECT_NEAR(kernel->supply().fDischarge / period, -316.23 * dBToGain(-32.0), 0.01);
    const double corners[] = {9.177, 1.718, 2.044};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(cornerHz(*kernel, kernel->model().fSupplyCorner[i]), corners[i], 0.005 * corners[i]);
}

// Bass and rotary cabinets get reduced section gains; the direct box is the
// flat load.
TEST(VaneBassman, CabinetTypesAdjustTheLoad)
{
    // Floats 8 and 17 are the gains of the row's two resonance sections, and float 23 scales the
    // output coupling.
    const float* row = kResonantSpeakerRow;
    auto bass = kernelWith<VaneBassman>([&](VaneBassman& k) { k.setCabinetImpedance(16, row); });
    // Type 16 has its second section cut to 0.55 and its first left alone. The rotary types 21 to
    // 24 do the reverse, halving the first section and keeping the second.
    EXPECT_FLOAT_EQ(bass->speakerLoad().vGain.lane(1), 0.55f * row[17]);
    EXPECT_FLOAT_EQ(bass->speakerLoad().vGain.lane(0), row[8]);
    for (int rotator = 21; rotator <= 24; ++rotator) {
        auto k = kernelWith<VaneBassman>([&](VaneBassman& kernel) { kernel.setCabinetImpedance(rotator, row); });
        EXPECT_FLOAT_EQ(k->speakerLoad().vGain.lane(0), 0.5f * row[8]) << rotator;
        EXPECT_FLOAT_EQ(k->speakerLoad().vGain.lane(1), row[17]) << rotator;
    }
    auto other = kernelWith<VaneBassman>([&](VaneBassman& k) { k.setCabinetImpedance(3, row); });
    EXPECT_FLOAT_EQ(other->speakerLoad().vGain.lane(0), row[8]);
    EXPECT_FLOAT_EQ(other->outputCoupling(), 0.00062945f * row[23]);
    // Type 25 gets the same row, but its coupling does not pick up float 23: the row is passed
    // over in favour of the flat load.
    auto direct = kernelWith<VaneBassman>([&](VaneBassman& k) { k.setCabinetImpedance(25, row); });
    EXPECT_EQ(direct->outputCoupling(), 0.00062945f);
    EXPECT_EQ(direct->speakerLoad().vGain.lane(2), 1.0f);
}

// The first stage's cathode resumes at its equilibrium k (supply - plate).
TEST(VaneBassman, ResumeSetsTheOperatingPoint)
{
    auto kernel = kernelWith<VaneBassman>([](VaneBassman&) {});
    // The supply nodes and the plate resume at fixed fractions of this voltage; the reservoir, for
    // example, at 446.9.
    const float bPlus = 470.0f;
    EXPECT_FLOAT_EQ(kernel->supply().fReservoir, 0.95087f * bPlus);
    EXPECT_FLOAT_EQ(kernel->supply().node(0), 0.852872f * bPlus); // N1
    EXPECT_FLOAT_EQ(kernel->supply().node(1), 0.715555f * bPlus); // N2
    EXPECT_FLOAT_EQ(kernel->stages().vPlate.lane(1), 0.42942f * bPlus);
    // Here k is 0.01312, the supply is node N2 and the stage's plate stands at 0.36056 of B+. That
    // gives 0.01312 x 0.354995 x 470 = 2.189.
    EXPECT_NEAR(kernel->stages().vCathode.lane(0), 0.01312f * (0.715555f - 0.36056f) * bPlus, 1e-4);
}

}  // namespace VaneBassman_test
