// The facts of the shared waveshaping curves on which the drive pedals'
// constants rest: the biases that read 0 (or the rest values the kernels
// preload), and the flat ends of the diode clippers.
#include "dsp/src/CurveLookup_DSP.h"
#include "dsp/src/DriveKernel_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace DriveCurveAnchors_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

const WaveshapingTables::tEntry& entry(int curve, int i)
{
    startDSPOnce();
    return WaveshapingTables::s_WaveshapingTables[curve * 256 + i];
}

} // namespace

// Curve 0 (Zedavedo, Demon): 0 at the bias 128; flat first and last segments.
TEST(DriveCurveAnchors, TubeScreamerClipper)
{
    EXPECT_EQ(entry(0, 128).value, 0.0f);
    EXPECT_EQ(entry(0, 0).slope, 0.0f);
    EXPECT_EQ(entry(0, 254).slope, 0.0f);
    EXPECT_EQ(entry(0, 255).slope, 0.0f);
    EXPECT_EQ(CurveLookup::read(driveCurve(0), 128.0f), 0.0f);
}

// Curve 1 (Distortion, MeZone): the values at 126 and 127 put its zero
// crossing where both pedals centre their input; flat ends.
TEST(DriveCurveAnchors, DistortionClipperCrossesZeroAtTheBias)
{
    EXPECT_NEAR(entry(1, 126).value, -0.017333984f, 1e-9f);
    EXPECT_NEAR(entry(1, 127).value, 0.0014038089f, 1e-9f);
    EXPECT_EQ(entry(1, 0).slope, 0.0f);
    EXPECT_EQ(entry(1, 254).slope, 0.0f);
    EXPECT_NEAR(CurveLookup::read(driveCurve(1), 126.924797f), 0.0f, 1e-5f);
    EXPECT_NEAR(CurveLookup::read(driveCurve(1), 126.925102f), 0.0f, 1e-5f);
}

// Curve 21 (Cat): the value at the centre the Cat preloads.
TEST(DriveCurveAnchors, RatClipperCentreValue)
{
    EXPECT_NEAR(entry(21, 128).value, 0.010856806f, 1e-9f);
}

// Curve 22 (Fuzz Ace): the rest value at the bias 125.44 that the Fuzz Ace
// preloads.
TEST(DriveCurveAnchors, FuzzTransistorRestValue)
{
    EXPECT_NEAR(CurveLookup::read(driveCurve(22), 125.44f), -5.29264f, 1e-5f);
}

// Curve 23 (Big Fuzz Psi): odd about 127.5, +-0.235159 at the ends.
TEST(DriveCurveAnchors, BigFuzzDiodeIsOdd)
{
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR(entry(23, i).value, -entry(23, 255 - i).value, 1e-7f) << i;
    EXPECT_NEAR(entry(23, 0).value, -0.235159f, 1e-6f);
    EXPECT_NEAR(entry(23, 255).value, 0.235159f, 1e-6f);
    EXPECT_NEAR(CurveLookup::read(driveCurve(23), 127.5f), 0.0f, 1e-7f);
}

}  // namespace DriveCurveAnchors_test
