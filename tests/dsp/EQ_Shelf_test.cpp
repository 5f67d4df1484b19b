// The shelving equaliser kernel: its response against the analog shelves,
// pass-through without latency, texts, and the curve's pixel rule.
#include "dsp/src/EQ_Shelf_DSP.h"

#include "EQTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace EQ_Shelf_test {

using namespace korvane_test;
using QZ::DSP::EQ_Shelf;

namespace {

// Settings as the setters take them, on a 0 to 1 scale, not in Hz or dB. The cases below fill the
// struct by position, so reordering the fields would silently change their meaning.
struct tShelf {
    float lowFreq, lowGain, highFreq, highGain, volume;
};

// The low shelf goes to the _1 setters and the high shelf to the _2 setters, the same pairing as
// f1, g1 and f2, g2 in shelfPrototype. Swapping them would break the comparison of the two.
std::unique_ptr<EQ_Shelf> shelfWith(const tShelf& s, float sampleRate = 44100.0f)
{
    return settledEQ<EQ_Shelf>(sampleRate, [&](EQ_Shelf& k) {
        k.setFreq_1(s.lowFreq);
        k.setGain_1(s.lowGain);
        k.setFreq_2(s.highFreq);
        k.setGain_2(s.highGain);
        k.setVolume(s.volume);
    });
}

// The analog prototype, from the settings' own mappings (40 x 50^x Hz,
// 200 x 50^x Hz, 40x - 20 dB).
double shelfPrototype(const tShelf& s, double f)
{
    const double f1 = 40.0 * std::pow(50.0, s.lowFreq);
    const double f2 = 200.0 * std::pow(50.0, s.highFreq);
    const double g1 = dBGain(40.0 * s.lowGain - 20.0);
    const double g2 = dBGain(40.0 * s.highGain - 20.0);
    const std::complex<double> jf(0.0, f);
    // Zero and pole of a shelf lie a factor sqrt(g) either side of its corner. With g1 = 10 the
    // low shelf's zero is at 3.16 f1 and its pole at f1 / 3.16, so at f1 it reaches half its
    // boost, +10 dB. At f = 0 the quotient reduces to g1, and far above both corners it tends to
    // g2.
    const std::complex<double> h = g2 * (jf + f1 * std::sqrt(g1)) * (jf + f2 / std::sqrt(g2)) /
                                   ((jf + f1 / std::sqrt(g1)) * (jf + f2 * std::sqrt(g2)));
    return std::abs(h) * dBGain(40.0 * s.volume - 20.0);
}

// In the second case the corners are crossed: the low shelf sits at 40 x 50 = 2000 Hz and the high
// shelf at 200 Hz.
const tShelf kShelfCases[] = {
    {0.4f, 1.0f, 0.6f, 0.0f, 0.5f},  // +20 dB low, -20 dB high
    {1.0f, 0.0f, 0.0f, 1.0f, 0.75f}, // overlapping shelves, +10 dB volume
    {0.0f, 0.8f, 1.0f, 0.3f, 0.25f}, // far apart
};

} // namespace

TEST(EQ_Shelf, ResponseIsThePrototypeAtWarpedFrequencies)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const tShelf& s : kShelfCases) {
            auto kernel = shelfWith(s, rate);
            // The response is compared from its first sample on; nothing is cut off the front,
            // because this kernel has no latency.
            const std::vector<float> h = runMono(*kernel, impulse(8192));
            expectMatchesPrototype(h, rate, [&](double f) { return shelfPrototype(s, f); }, "shelf");
            // DC: g1 x volume; Nyquist (the prototype far above both corners): g2 x volume.
            double dc = 0.0, nyquist = 0.0;
            // The plain sum of an impulse response is its gain at DC, and the sum with alternating
            // signs is its gain at half the sample rate. The second case must give -20 + 10 = -10
            // dB and +20 + 10 = +30 dB.
            for (size_t n = 0; n < h.size(); ++n) {
                dc += h[n];
                nyquist += (n % 2 == 0 ? 1.0 : -1.0) * h[n];
            }
            const double volume = 40.0 * s.volume - 20.0;
            EXPECT_NEAR(toDB(dc), 40.0 * s.lowGain - 20.0 + volume, 0.05);
            // The alternating sum may be negative, so its magnitude is taken before the logarithm.
            EXPECT_NEAR(toDB(std::abs(nyquist)), 40.0 * s.highGain - 20.0 + volume, 0.05);
        }
    }
}

// Flat shelves: the input comes out unchanged, without delay, times the volume.
TEST(EQ_Shelf, FlatShelvesPassTheInputWithoutLatency)
{
    // Gains and volume of 0.5 map to 40 x 0.5 - 20 = 0 dB; the two corner frequencies must then
    // have no effect.
    auto kernel = shelfWith({0.2f, 0.5f, 0.9f, 0.5f, 0.5f});
    std::vector<float> left(1000), right(1000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(0.05f * static_cast<float>(i));
        right[i] = (i % 7 == 0) ? 1.0f : -0.25f;
    }
    const tStereo out = runEQ(*kernel, left, right);
    // Exact equality is intended: a rounding error in one sample, or a shift by one sample, fails
    // the test.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

TEST(EQ_Shelf, Texts)
{
    // The formatters are held as plain function pointers, so they must stay static members with
    // this signature. The texts fix the padding too: 40 x sqrt(50) = 282.8 becomes " 283 Hz",
    // while five digits widen the text instead of being cut.
    const struct {
        void (*format)(float, std::string&);
        float x;
        const char* text;
    } cases[] = {
        {EQ_Shelf::getGainString, 0.0f, "-20.0dB"},   {EQ_Shelf::getGainString, 0.5f, " +0.0dB"},
        {EQ_Shelf::getVolumeString, 1.0f, "+20.0dB"}, {EQ_Shelf::getFrequency1String, 0.0f, "  40 Hz"},
        {EQ_Shelf::getFrequency1String, 0.5f, " 283 Hz"}, {EQ_Shelf::getFrequency1String, 1.0f, "2000 Hz"},
        {EQ_Shelf::getFrequency2String, 0.0f, " 200 Hz"}, {EQ_Shelf::getFrequency2String, 0.5f, "1414 Hz"},
        {EQ_Shelf::getFrequency2String, 1.0f, "10000 Hz"},
    };
    for (const auto& c : cases) {
        std::string text;
        c.format(c.x, text);
        EXPECT_EQ(text, c.text) << c.x;
    }
}

TEST(EQ_Shelf, CurveColumnsFollowThePixelRule)
{
    constexpr unsigned kWidth = 100, kHeight = 60;
    // A level below the bottom row is reported as ~0u and not as row 0, which is why the -40 dB
    // case differs from the one just above -20 dB.
    const struct {
        tShelf settings;
        unsigned column;
        unsigned expected;
    } cases[] = {
        {{1.0f, 1.0f, 0.5f, 0.5f, 0.5f}, 0, kHeight - 1},       // just under +20 dB: clamped
        {{1.0f, 0.0f, 0.5f, 0.5f, 0.5f}, 0, 0},                 // just above -20 dB
        {{1.0f, 0.0f, 0.0f, 0.0f, 0.5f}, kWidth / 2, ~0u},      // both cut: near -40 dB
        {{0.3f, 0.5f, 0.7f, 0.5f, 0.0f}, kWidth / 2, kHeight / 2}, // flat; volume not drawn
    };
    for (const auto& c : cases) {
        auto kernel = shelfWith(c.settings);
        // The fill value equals none of the expected rows, so a column the kernel never wrote is
        // noticed.
        std::vector<unsigned> curve(kWidth, 12345u);
        kernel->getFilterCurve(curve.data(), kWidth, kHeight, true);
        EXPECT_EQ(curve[c.column], c.expected);
    }
}

TEST(EQ_Shelf, FlatCurveIsHalfTheHeightEverywhere)
{
    auto kernel = shelfWith({0.4f, 0.5f, 0.6f, 0.5f, 0.5f});
    std::vector<unsigned> curve(321);
    kernel->getFilterCurve(curve.data(), 321, 81, true);
    // Half of 81 is 40.5, so the tolerance accepts row 40 or 41, whichever way the kernel rounds.
    for (const unsigned v : curve)
        EXPECT_NEAR(static_cast<double>(v), 40.5, 1.0);
}

}  // namespace EQ_Shelf_test
