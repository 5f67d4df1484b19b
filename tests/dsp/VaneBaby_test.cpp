// The Cry Wah kernel: the bilinear constant (held finite at low rates), the
// seven pedal functions at heel, middle and toe, the digital response at the
// prewarp frequency against the analogue stages, the two-sample latency, the
// heel position after a rate change, and the fade-in after resume.
#include "ModulationRig.h"
#include "ToneGain.h"

#include "dsp/src/VaneBaby_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace VaneBaby_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// Owns a kernel in a rig at 44.1 kHz. Each test gets a fresh fixture, so no pedal position or
// filter state carries over between tests.
class CryWahKernel : public ::testing::Test {
protected:
    void SetUp() override { m_aRig.setRate(44100.0f); }
    // Feeds silence in units of 128 frames, which gives the pedal ramp time to arrive without
    // exciting the filters.
    void run(int periods)
    {
        std::vector<float> l, r;
        m_aRig.runMono(std::vector<float>(128 * periods, 0.0f), l, r);
    }
    VaneBaby& kernel() { return m_aRig.kernel(); }

    // Declared before the rig, so it is constructed first and destroyed last and is in force for
    // the rig's whole life.
    AudioThreadMode m_aMode;
    KernelRig<VaneBaby> m_aRig;
};

double hzOf(float w)
{
    return w / (2.0 * M_PI);
}

TEST_F(CryWahKernel, BilinearConstantIsPrewarpedAndStaysFiniteAtLowRates)
{
    // In radians per second, equal to 3427.70 Hz. The expected constant is wp / tan(wp / 2 fs),
    // about 86440 at 44.1 kHz.
    const double wp = 21536.875;
    EXPECT_NEAR(VaneBaby::bilinearConstant(44100.0f), wp / std::tan(wp / 88200.0), 1e-6);
    EXPECT_NEAR(VaneBaby::bilinearConstant(96000.0f), wp / std::tan(wp / 192000.0), 1e-6);
    // The tangent has its pole where wp / 2 fs reaches pi / 2, at a rate of about 6855.4 Hz. The
    // first rate lies just above it; at 6000 and 4000 Hz the bare formula would turn negative, so
    // the constant has to be held there.
    for (float rate : {6856.0f, 6000.0f, 4000.0f, 1000.0f}) {
        const double k = VaneBaby::bilinearConstant(rate);
        EXPECT_TRUE(std::isfinite(k) && k > 0.0) << rate;
    }
}

TEST_F(CryWahKernel, PedalFunctionsAtHeelMiddleAndToe)
{
    const struct {
        float p;
        double hz, q, shelf, notchDB, notchQ, resGain, direct;
    } cases[] = {
        {0.0f, 461.6, 9.778, 0.7079, -16.92, 0.3662, 2.985, 0.0670},
        {0.5f, 1011.7, 4.816, 3.0309, -20.77, 0.235, 3.169, 0.1129},
        {1.0f, 2217.5, 3.195, 10.0, -32.33, 0.0621, 5.927, 0.1159},
    };
    for (const auto& c : cases) {
        const VaneBaby::tPedal v = VaneBaby::pedalFunctions(c.p);
        EXPECT_NEAR(hzOf(v.fResonanceW), c.hz, 0.002 * c.hz) << c.p;
        EXPECT_NEAR(v.fResonanceQ, c.q, 0.002 * c.q) << c.p;
        // The shelf and notch gains are stored less 1, as the amount added to the direct signal.
        // At the heel the shelf is 0.7079, stored as -0.2921.
        EXPECT_NEAR(v.fShelfGain + 1.0f, c.shelf, 0.001 * c.shelf) << c.p;
        EXPECT_NEAR(v.fNotchDB, c.notchDB, 0.01) << c.p;
        // At the heel -16.92 dB is a factor of 0.1426, so the stored notch gain is about -0.857.
        EXPECT_NEAR(v.fNotchGain + 1.0f, std::pow(10.0, c.notchDB / 20.0), 2e-3) << c.p;
        EXPECT_NEAR(v.fNotchQ, c.notchQ, 0.003 * c.notchQ + 1e-4) << c.p;
        EXPECT_NEAR(v.fResonanceGain, c.resGain, 1e-3) << c.p;
        EXPECT_NEAR(v.fDirectGain, c.direct, 1e-4) << c.p;
    }
}

// The bilinear transform is exact at the prewarp frequency, so the digital gain can be compared
// with the analogue formulas evaluated at s = j wp without allowing for warping.
TEST_F(CryWahKernel, ResponseAtThePrewarpFrequencyEqualsTheAnalogueStages)
{
    for (float p : {0.0f, 0.5f, 1.0f}) {
        kernel().setParamPedal(p);
        run(10);
        const VaneBaby::tPedal v = VaneBaby::pedalFunctions(p);
        const std::complex<double> j(0.0, 1.0);
        const double wp = VaneBaby::kPrewarp, w0 = v.fResonanceW, q = v.fResonanceQ;
        // The shelf's corner is the prewarp frequency itself, so its high-pass s / (s + wp)
        // becomes j / (1 + j).
        const std::complex<double> shelf = 1.0 + static_cast<double>(v.fShelfGain) * j / (1.0 + j);
        // The notch is centred on the same frequency, where its band-pass part is exactly 1. Its Q
        // therefore drops out of the sum.
        const double notch = 1.0 + v.fNotchGain;
        const std::complex<double> res =
            static_cast<double>(v.fDirectGain) +
            static_cast<double>(v.fResonanceGain) * (w0 / q) * j * wp / (w0 * w0 - wp * wp + j * (w0 / q) * wp);
        const double analogue = std::abs(shelf * notch * res);
        const float zero = 0.0f;
        // Runs the rig one frame at a time, with the signal on the left input and zero on the
        // right, and measures the left output.
        const double digital = toneGain(
            [&](float x) {
                float l = 0.0f, r = 0.0f;
                m_aRig.run(&x, &zero, &l, &r, 1);
                return l;
            },
            2.0 * M_PI * 3427.70 / 44100.0, 20000, 400);
        EXPECT_NEAR(digital, analogue, 0.01 * analogue) << p;
    }
}

TEST_F(CryWahKernel, AnImpulseArrivesTwoSamplesLater)
{
    kernel().setParamPedal(0.5f);
    run(10);
    std::vector<float> in(8, 0.0f), l, r;
    in[0] = 1.0f;
    // The silence before this lets the pedal ramp settle, so the impulse meets steady
    // coefficients.
    m_aRig.runMono(in, l, r);
    EXPECT_EQ(l[0], 0.0f);
    EXPECT_EQ(l[1], 0.0f);
    EXPECT_NE(l[2], 0.0f);
    EXPECT_EQ(l, r);
}

TEST_F(CryWahKernel, ARateChangeParksThePedalAtTheHeelUntilItMoves)
{
    kernel().setParamPedal(0.8f);
    run(10);
    m_aRig.setRate(48000.0f);
    run(1);
    const VaneBaby::tPedal heel = VaneBaby::pedalFunctions(0.0f);
    // Lane 4 carries the resonance frequency and lane 3 the resonance gain. Both must show the
    // heel although 0.8 was the last value sent.
    EXPECT_FLOAT_EQ(kernel().ramp().currentLane(4), heel.fResonanceW);
    EXPECT_FLOAT_EQ(kernel().ramp().currentLane(3), heel.fResonanceGain);
    EXPECT_NEAR(kernel().bilinear(), VaneBaby::bilinearConstant(48000.0f), 1.0);

    // The rack sends every value again after a rate change: back within one ramp.
    m_aRig.setRate(44100.0f);
    kernel().setParamPedal(0.8f);
    run(9);
    EXPECT_FLOAT_EQ(kernel().ramp().currentLane(4), VaneBaby::pedalFunctions(0.8f).fResonanceW);
    // Once the ramp has arrived, the coefficients are no longer rebuilt for each sample.
    EXPECT_FALSE(kernel().rebuildsPerSample());
}

TEST_F(CryWahKernel, ResumeStartsFromSilenceAndFadesIn)
{
    kernel().setParamPedal(0.5f);
    const std::vector<float> s = sine(1000.0, 44100.0, 128 * 20);
    std::vector<float> l, r;
    m_aRig.runMono(s, l, r);
    kernel().resume();
    m_aRig.runMono(s, l, r);
    // With two samples of latency the first output can come only from stored state, so a zero here
    // shows that resume cleared what the first pass left behind.
    EXPECT_EQ(l[0], 0.0f);
    EXPECT_LT(rms(l, 0, 128), 0.5 * rms(l, 128 * 10, 128 * 20));
}

TEST_F(CryWahKernel, StableAtARateBelowThePrewarpLimit)
{
    m_aRig.setRate(4000.0f, 32);
    kernel().setParamPedal(1.0f);
    // A fixed seed makes the noise the same on each run. The bound of 1000 catches a filter that
    // grows without yet reaching infinity.
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> in(20000), l, r;
    for (float& x : in)
        x = dist(gen);
    m_aRig.runMono(in, l, r);
    for (float y : l)
        ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 1000.0f);
}

} // namespace

}  // namespace VaneBaby_test
