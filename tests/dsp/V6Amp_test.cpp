// The V6Amp output stage: its oversampling rows, taps and Hermite weights,
// the drive law with and without compensation, flat and modelled speaker
// loads (factors by cabinet type, pole/zero mapping), the 10 ms ramp, the
// rest state in silence, the drive text and its standard parameter list.
#include "ModulationRig.h"
#include "support/DSPStart.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/StandardV6Amp_DSP.h"
#include "dsp/src/V6Amp_DSP.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <string>

namespace V6Amp_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// A speaker impedance model: a resonance near 100 Hz, a presence bump near
// 2 kHz and a first-order rise, with unity section gains and model scale 2.
const float c_fV6Model[24] = {
    -20.0f, 0.0f, -300.0f, 0.0f,    -15.0f, 100.0f, -15.0f, -100.0f, 1.0f,
    -500.0f, 0.0f, -5000.0f, 0.0f,  -300.0f, 2000.0f, -300.0f, -2000.0f, 0.5f,
    -50.0f, 0.0f, -4000.0f, 0.0f, 0.25f,
    2.0f,
};

// GoogleTest builds a new fixture for each test, so no kernel state, ramp or load carries over
// from one test to the next. Tests that need several rates or loads build their own KernelRig
// inside the loop for the same reason.
class V6 : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }
    void start(float rate = 44100.0f)
    {
        m_rig.setRate(rate);
        k().resume();
    }
    V6Amp& k() { return m_rig.kernel(); }
    void run(const std::vector<float>& in) { m_rig.runMono(in, m_left, m_right); }
    // One block of 128 silent samples. Setters are followed by at least one such block before a
    // test reads the load or the ramp.
    void tick() { run(std::vector<float>(128, 0.0f)); }

    // Declared ahead of the rig, so it is constructed before the kernel and destroyed after it.
    AudioThreadMode m_aMode;
    KernelRig<V6Amp> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(V6, OversamplingRowsTapsAndHermiteWeights)
{
    // Row r holds the four Hermite weights at the fraction r/4, for offsets 1, 0, -1 and -2. Row
    // 1, lane 0 is Hermite(1, 0.25) = ((-0.125 + 1) * 0.25 - 0.5) * 0.25 = -0.0703125. Row 0
    // passes the input sample through, row 3 is row 1 mirrored, and each row sums to 1, so a
    // constant input stays constant.
    const float rows[4][4] = {{0.0f, 1.0f, 0.0f, 0.0f},
                              {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f},
                              {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
                              {-0.0234375f, 0.2265625f, 0.8671875f, -0.0703125f}};
    for (int r = 0; r < 4; ++r) {
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Upsampler<4>::row(r).lane(j), rows[r][j]) << r << j;
    }
    // Fifteen taps symmetric about the 0.25 at index 7; the sixteenth is zero and fills the last
    // group of four lanes.
    const float taps[16] = {-0.00585938f, -0.015625f, -0.0175781f, 0.0f, 0.0566406f, 0.140625f, 0.216797f, 0.25f,
                            0.216797f,    0.140625f,  0.0566406f,  0.0f, -0.0175781f, -0.015625f, -0.00585938f, 0.0f};
    float sum = 0.0f;
    for (int m = 0; m < 16; ++m) {
        EXPECT_NEAR(Decimator<4>::taps(m / 4).lane(m % 4), taps[m], 1e-6f) << m;
        sum += Decimator<4>::taps(m / 4).lane(m % 4);
    }
    // Unity gain at DC: the six taps on either side of the centre add up to 0.375, and 2 * 0.375 +
    // 0.25 = 1.
    EXPECT_FLOAT_EQ(sum, 1.0f);
    const float x = 0.3f;
    EXPECT_FLOAT_EQ(V6Amp::Hermite(1, x), ((-0.5f * x + 1.0f) * x - 0.5f) * x);
    EXPECT_FLOAT_EQ(V6Amp::Hermite(0, x), (1.5f * x - 2.5f) * x * x + 1.0f);
    EXPECT_FLOAT_EQ(V6Amp::Hermite(-1, x), ((-1.5f * x + 2.0f) * x + 0.5f) * x);
    EXPECT_FLOAT_EQ(V6Amp::Hermite(-2, x), (0.5f * x - 0.5f) * x * x);
    // Offsets outside -2 to 1 lie beyond the four-point kernel and must weigh nothing.
    EXPECT_EQ(V6Amp::Hermite(2, x), 0.0f);
    EXPECT_EQ(V6Amp::Hermite(-3, x), 0.0f);
}

TEST_F(V6, DriveLawAndCompensation)
{
    start();
    // The gain is 60 * x - 30 in dB, so x = 0 gives 0.0316228 and x = 1 gives 31.6228. With
    // compensation the output factor is 300 / gain + 150: 450 at unity gain, about 159.5 at full
    // drive.
    const struct { float x; bool compensation; float gain; float outputPerScale; } cases[] = {
        {0.5f, true, 1.0f, 450.0f},
        {0.0f, false, 0.0316228f, 151.0f},
        {1.0f, true, 31.6228f, 300.0f / 31.6228f + 150.0f},
        {0.0f, true, 0.0316228f, 300.0f / 0.0316228f + 150.0f},
    };
    for (const auto& c : cases) {
        k().setCompensation(c.compensation);
        k().setParamDrive(c.x);
        // Eight blocks outlast the 10 ms ramp, so the lanes are read at their targets and not on
        // the way there.
        run(std::vector<float>(128 * 8, 0.0f));
        const float scale = k().loadScale();
        EXPECT_NEAR(k().ramp().currentLane(V6Amp::eDriveGain), c.gain, 2e-3f * c.gain) << c.x;
        EXPECT_NEAR(k().ramp().currentLane(V6Amp::eOutputScale), scale * c.outputPerScale,
                    2e-3f * scale * c.outputPerScale)
            << c.x << c.compensation;
    }
}

TEST_F(V6, FlatLoadWithoutAModelOrForTheDirectBox)
{
    // Type 0 comes without a model, while type 25 is given a valid one that must be ignored.
    for (const int type : {0, 25}) {
        KernelRig<V6Amp> rig;
        rig.setRate(48000.0f);
        rig.kernel().setCabinetImpedance(type, type == 0 ? nullptr : c_fV6Model);
        rig.kernel().resume();
        std::vector<float> l, r;
        rig.runMono(std::vector<float>(128, 0.0f), l, r);
        const SpeakerLoad& load = rig.kernel().speakerLoad();
        for (int lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(load.vB1.lane(lane), 0.0f);
            EXPECT_EQ(load.vB2.lane(lane), 0.0f);
            EXPECT_EQ(load.vA1.lane(lane), 0.0f);
            EXPECT_EQ(load.vA2.lane(lane), 0.0f);
            // With all other coefficients zero, the single unit gain in lane 2 passes the signal
            // once, unfiltered; a gain in a second lane would add another copy.
            EXPECT_EQ(load.vGain.lane(lane), lane == 2 ? 1.0f : 0.0f);
        }
        EXPECT_EQ(rig.kernel().loadScale(), 7.5e-6f);
    }
}

TEST_F(V6, LoadFactorsByCabinetType)
{
    const struct { int type; float factor; } cases[] = {{4, 0.375f}, {8, 0.4f},   {9, 0.85f}, {11, 0.625f},
                                                       {12, 0.625f}, {17, 0.45f}, {3, 0.5f},  {24, 0.5f}};
    start();
    for (const auto& c : cases) {
        k().setCabinetImpedance(c.type, c_fV6Model);
        tick();
        // The scale is the model's last entry (2) times the type's factor times the flat load's
        // 7.5e-6. Type 9 gives 2 * 0.85 * 7.5e-6 = 1.275e-5.
        EXPECT_FLOAT_EQ(k().loadScale(), 2.0f * c.factor * 7.5e-6f) << c.type;
    }
    // The output target follows the new load scale at once.
    k().setCompensation(true);
    k().setParamDrive(0.5f);
    run(std::vector<float>(128 * 8, 0.0f));
    // Only the load changes here, with no new drive setting. The output must move from 450 *
    // 7.5e-6 (type 24, factor 0.5) to 450 * 1.275e-5, about 0.00574.
    k().setCabinetImpedance(9, c_fV6Model);
    run(std::vector<float>(128 * 8, 0.0f));
    EXPECT_NEAR(k().ramp().currentLane(V6Amp::eOutputScale), 450.0f * 2.0f * 0.85f * 7.5e-6f, 1e-8f);
}

TEST_F(V6, PolesAndZerosMapBilinearly)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        KernelRig<V6Amp> rig;
        rig.setRate(rate);
        rig.kernel().setCabinetImpedance(3, c_fV6Model);
        std::vector<float> l, r;
        rig.runMono(std::vector<float>(128, 0.0f), l, r);
        const SpeakerLoad& load = rig.kernel().speakerLoad();
        // The model's poles and zeros are in Hz. The bilinear constant 2 * rate for rad/s becomes
        // rate / pi once 2 * pi is divided out, about 14037.5 at 44.1 kHz.
        const double w = rate / M_PI;
        const auto z = [w](float re, float im) {
            const std::complex<double> s(re, im);
            return (w + s) / (w - s);
        };
        for (int section = 0; section < 2; ++section) {
            // Nine entries a section: two zeros and two poles as real and imaginary parts, then
            // the gain.
            const float* m = c_fV6Model + 9 * section;
            const auto za = z(m[0], m[1]), zb = z(m[2], m[3]), zc = z(m[4], m[5]), zd = z(m[6], m[7]);
            EXPECT_NEAR(load.vB1.lane(section), -(za.real() + zb.real()), 1e-5) << rate << section;
            EXPECT_NEAR(load.vB2.lane(section), za.real() * zb.real() - za.imag() * zb.imag(), 1e-5);
            // The feedback coefficients are stored with their sign turned, to be added and not
            // subtracted: the sum of the poles, then minus their product. For a conjugate or real
            // pair the product is real, so its real part is enough.
            EXPECT_NEAR(load.vA1.lane(section), zc.real() + zd.real(), 1e-5);
            EXPECT_NEAR(load.vA2.lane(section), -(zc.real() * zd.real() - zc.imag() * zd.imag()), 1e-5);
            EXPECT_EQ(load.vGain.lane(section), m[8]);
        }
        // The third section is first order: one real zero, one real pole and a gain. At 44.1 kHz
        // the zero at -50 maps to 13987.5 / 14087.5, about 0.9929.
        EXPECT_NEAR(load.vB1.lane(2), -z(-50.0f, 0.0f).real(), 1e-5);
        EXPECT_NEAR(load.vA1.lane(2), z(-4000.0f, 0.0f).real(), 1e-5);
        EXPECT_EQ(load.vB2.lane(2), 0.0f);
        EXPECT_EQ(load.vGain.lane(2), 0.25f);
    }
}

TEST_F(V6, ABrokenModelIsAFlatLoad)
{
    start();
    float broken[24];
    std::copy(c_fV6Model, c_fV6Model + 24, broken);
    // One bad entry, in a pole of the first section, must discard the whole model.
    broken[5] = std::numeric_limits<float>::quiet_NaN();
    k().setCabinetImpedance(3, broken);
    k().setParamDrive(1.0f);
    run(sine(110.0, 44100.0, 4410, 0.5f));
    // The model holds 0.25 here, so a gain of 1 shows that the flat load took its place.
    EXPECT_EQ(k().speakerLoad().vGain.lane(2), 1.0f);
    EXPECT_EQ(k().loadScale(), 7.5e-6f);
    // A NaN that reached a feedback state would stay there, so every sample of the run is checked.
    for (float y : m_left)
        ASSERT_TRUE(std::isfinite(y));
}

TEST_F(V6, TenMillisecondRampAndOneRampForTwoSetters)
{
    // A control period longer than 20 ms still ramps over one tick.
    const struct { float rate; int period; int ticks; } cases[] = {
        {44100.0f, 128, 3}, {48000.0f, 128, 4}, {96000.0f, 128, 8}, {44100.0f, 4096, 1}};
    // The length is 10 ms in control periods, rounded to the nearest and at least 1. 441 / 128 =
    // 3.4 gives 3, 480 / 128 = 3.75 gives 4, 960 / 128 = 7.5 gives 8, and 441 / 4096 rounds to 0
    // and is raised to 1.
    for (const auto& c : cases) {
        KernelRig<V6Amp> rig;
        rig.setRate(c.rate, c.period);
        EXPECT_EQ(rig.kernel().ramp().clock().length(), c.ticks) << c.rate;
    }
    start();
    run(std::vector<float>(128 * 4, 0.0f));
    k().setParamDrive(0.8f);
    k().setParamDrive(0.5f); // the same period: one ramp to the latest target
    tick();
    // Drive 0.5 is 0 dB, a gain of 1; the overridden 0.8 would have left 18 dB, about 7.94.
    EXPECT_EQ(k().ramp().target(V6Amp::eDriveGain), 1.0f);
    const float first = k().ramp().currentLane(V6Amp::eDriveGain);
    EXPECT_GT(first, 0.0316f);
    EXPECT_LT(first, 1.0f);
    run(std::vector<float>(128 * 3, 0.0f));
    // Exact equality: the ramp must end on the target itself, without a remainder from summed
    // steps.
    EXPECT_EQ(k().ramp().currentLane(V6Amp::eDriveGain), 1.0f);
}

TEST_F(V6, SilenceSettlesNearTheRestState)
{
    start();
    k().setParamDrive(1.0f);
    k().setCabinetImpedance(8, c_fV6Model);
    // Half a second of loud input moves the tube states well away from rest before two seconds of
    // silence let them return.
    run(sine(82.4, 44100.0, 22050, 0.8f));
    run(std::vector<float>(88200, 0.0f));
    const Vec4 restT(185.582f, -0.00752259f, -0.00752259f, 0.0f);
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_NEAR(k().tubeCurrents().lane(lane), restT.lane(lane), 2.0f) << lane;
    // The coupling state's lane 0 and the splitter state's lane 2 settle at the same value.
    EXPECT_NEAR(k().couplingState().lane(0), 181.71f, 2.0f);
    EXPECT_NEAR(k().splitterState().lane(2), 181.71f, 2.0f);
    EXPECT_LT(rms(m_left, 80000), 1e-4);
    for (float y : m_left)
        ASSERT_FALSE(isDenormal(y));
}

TEST_F(V6, FullDriveThroughALoadModelShapesTheSound)
{
    start();
    k().setParamDrive(1.0f);
    run(sine(110.0, 44100.0, 8820, 0.5f));
    // Kept for comparison with a second kernel that gets the same input and drive, so the load
    // model is the difference under test.
    const std::vector<float> flat = m_left;
    KernelRig<V6Amp> loaded;
    loaded.setRate(44100.0f);
    loaded.kernel().setParamDrive(1.0f);
    loaded.kernel().setCabinetImpedance(3, c_fV6Model);
    loaded.kernel().resume();
    std::vector<float> l, r;
    loaded.runMono(sine(110.0, 44100.0, 8820, 0.5f), l, r);
    // Both outputs must sound first, otherwise a silent one would satisfy the inequality below.
    EXPECT_GT(rms(flat, 4410), 1e-3);
    EXPECT_GT(rms(l, 4410), 1e-4);
    EXPECT_NE(flat, l);
    EXPECT_EQ(l, r);
}

// Texts are made off the audio thread, in the default rounding mode.
TEST(V6Text, DriveTextAndStandardParameter)
{
    startDSPOnce();
    V6Amp amp;
    amp.init();
    std::string t;
    // The text follows the same 60 * x - 30 law, with two decimals and a plus sign even at zero.
    const struct { float x; const char* text; } cases[] = {{0.0f, "-30.00 dB"}, {0.5f, "+0.00 dB"}, {1.0f, "+30.00 dB"},
                                                          {0.25f, "-15.00 dB"}};
    for (const auto& c : cases) {
        amp.getDriveString(c.x, t);
        EXPECT_EQ(t, c.text);
    }
    StandardV6Amp standard;
    standard.init();
    // The drive is the only parameter, at index 0; 0.75 reads back unchanged and prints as 60 *
    // 0.75 - 30 = +15 dB.
    ASSERT_EQ(standard.getNumParams(), 1u);
    standard.setParam(0, 0.75f);
    EXPECT_EQ(standard.getParam(0), 0.75f);
    standard.getParamAsString(0, t);
    EXPECT_EQ(t, "+15.00 dB");
    standard.deInit();
}

} // namespace

}  // namespace V6Amp_test
