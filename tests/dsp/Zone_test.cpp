/*
 * Checks what the Zone kernel derives from its knobs: ramp targets, band dampings and the corners
 * recovered from filter coefficients. Most tests set the knobs, run one control-rate step and read
 * the results without any audio. The last one runs noise to look at the filter states.
 */
#include "dsp/src/Zone_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace Zone_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// Returns a fresh kernel with all knobs at the same position and its control values already worked
// out. The high default rate is the one the table of corners is read back at.
std::unique_ptr<Zone> settled(float x, float rate = 192000.0f)
{
    auto k = newDrive<Zone>(rate);
    setAllKnobs(*k, x);
    k->onControlRate();
    return k;
}

} // namespace

TEST(Zone, SettersGiveTheirGainsAndCorners)
{
    // Volume and drive span 40 dB, ten times per half turn, while the dampings are linear: the
    // middle bassQ is (1.12 + 0.358) / 2 = 0.739. Treble is a gain minus 1 over 17 dB either way,
    // so -17 dB gives 0.141254 - 1 = -0.858746 and the flat middle gives 0.
    const struct {
        float x;
        double volume, bassQ, midQ, midFreq, treble, drive, preBass, preQ, preFreq, preTreble;
    } cases[] = {
        {0.0f, 0.0053088, 1.12, 1.55, 196.00, -0.858746, 3373.6, 1975.53, 1.02, 466.16, 82.41},
        {0.5f, 0.053088, 0.739, 1.021, 987.77, 0.0, 33736.0, 123.47, 0.54, 932.33, 830.61},
        {1.0f, 0.53088, 0.358, 0.492, 4978.03, 6.0795, 337360.0, 7.72, 0.06, 1864.66, 8372.02},
    };
    for (const auto& c : cases) {
        auto k = settled(c.x);
        EXPECT_NEAR(k->ramp().target(1), c.volume, 1e-3 * c.volume) << c.x;
        EXPECT_NEAR(k->bandDamping()[2], c.bassQ, 1e-5) << c.x;
        EXPECT_NEAR(k->bandDamping()[3], c.midQ, 1e-5) << c.x;
        EXPECT_NEAR(cornerOf(k->bandFrequency()[3], 192000.0), c.midFreq, 1e-3 * c.midFreq) << c.x;
        EXPECT_NEAR(k->ramp().target(3), c.treble, 1e-4) << c.x;
        // The pre band's input gain is drive x damping: the band's peak is the drive.
        EXPECT_NEAR(k->ramp().target(0) / k->bandDamping()[0], c.drive, 1e-3 * c.drive) << c.x;
        EXPECT_NEAR(cornerOf(k->onePoleCoeff()[0], 192000.0), c.preBass, 1e-3 * c.preBass) << c.x;
        EXPECT_NEAR(k->bandDamping()[0], c.preQ, 1e-5) << c.x;
        EXPECT_NEAR(cornerOf(k->bandFrequency()[0], 192000.0), c.preFreq, 1e-3 * c.preFreq) << c.x;
        EXPECT_NEAR(cornerOf(k->peakFrequency()[0], 192000.0), c.preTreble, 1e-3 * c.preTreble) << c.x;
    }
    auto k = settled(0.5f, 44100.0f);
    EXPECT_EQ(k->ramp().target(6), 0.0f); // Bass flat
    // A band's boost is its damping times the gain minus 1, so a flat band gives exactly 0 and
    // 0.15 dB gives 1.021 x 0.01742, about 0.0178.
    EXPECT_NEAR(k->ramp().target(7), 1.021f * (std::pow(10.0f, 0.15f / 20.0f) - 1.0f), 1e-4f); // Mid +0.15 dB
    EXPECT_NEAR(k->ramp().target(2), -0.683772f, 1e-5f);
    EXPECT_FLOAT_EQ(k->ramp().target(4), Zone::c_fLowPeak);
    EXPECT_FLOAT_EQ(k->ramp().target(5), Zone::c_fHighPeak);
    EXPECT_NEAR(cornerOf(k->bandFrequency()[2], 44100.0), 103.83, 0.01);
    EXPECT_NEAR(cornerOf(k->peakFrequency()[2], 44100.0), 103.83, 0.01);
    EXPECT_NEAR(cornerOf(k->peakFrequency()[3], 44100.0), 4978.03, 0.5);
}

// Pre Mid-Q sets the limit of the pre band's frequency: the band is the same
// whichever of the two arrives last, and never left at 0 Hz.
TEST(Zone, PreBandDoesNotDependOnTheOrderOfItsTwoValues)
{
    auto first = newDrive<Zone>();
    first->setParamPreMidFreq(0.5f);
    // Stepping after each setter lets the first value take effect while the other is still at its
    // start, so a limit applied too early would remain visible in the result.
    first->onControlRate();
    first->setParamPreMidQ(0.5f);
    first->onControlRate();
    auto second = newDrive<Zone>();
    second->setParamPreMidQ(0.5f);
    second->onControlRate();
    second->setParamPreMidFreq(0.5f);
    second->onControlRate();
    // The absolute value is checked as well as the equality, since both orders could otherwise
    // agree on a wrong frequency.
    EXPECT_NEAR(cornerOf(first->bandFrequency()[0], 44100.0), 932.33, 0.5);
    EXPECT_EQ(first->bandFrequency()[0], second->bandFrequency()[0]);
    // Mid and Mid Freq likewise.
    first->setParamMid(0.2f);
    first->onControlRate();
    first->setParamMidFreq(0.9f);
    first->onControlRate();
    second->setParamMidFreq(0.9f);
    second->onControlRate();
    second->setParamMid(0.2f);
    second->onControlRate();
    EXPECT_EQ(first->bandFrequency()[3], second->bandFrequency()[3]);
}

// Lane 1 of every chain carries nothing, whatever the input.
TEST(Zone, LaneOneStaysSilent)
{
    auto k = settled(0.7f, 44100.0f);
    // Noise excites the filters over a wide range, so anything leaking into the unused lane would
    // leave a state other than exactly 0.
    runMono(*k, noise(20000));
    for (int which = 0; which < 6; ++which)
        EXPECT_EQ(k->stateLanes(which).lane(1), 0.0f) << which;
}

}  // namespace Zone_test
