// The graphic equaliser kernel: its response against the eight analog bands
// between their geometric edges, the one-sample latency, band edges on the
// curve's axis, the curve and its two flags, and extreme settings.
#include "dsp/src/EQ_Graphic_DSP.h"

#include "EQTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace EQ_Graphic_test {

using namespace korvane_test;
using QZ::DSP::EQ_Graphic;

namespace {

struct tGraphic {
    float minFreq, maxFreq, range, volume;
    std::array<float, 8> bands;
};

std::unique_ptr<EQ_Graphic> graphicWith(const tGraphic& g, float sampleRate = 44100.0f)
{
    return settledEQ<EQ_Graphic>(sampleRate, [&](EQ_Graphic& k) {
        k.setPitchMin(g.minFreq);
        k.setPitchMax(g.maxFreq);
        k.setGainRange(g.range);
        k.setVolume(g.volume);
        for (int b = 0; b < 8; ++b)
            k.setGain(b, g.bands[b]);
    });
}

// Edge note k of the settings: the centres 55x + 20 and 45x + 85 are the
// middles of the outer bands; each band is a seventh of their span wide.
double edgeNote(const tGraphic& g, int k)
{
    const double low = 55.0 * g.minFreq + 20.0;
    const double high = 45.0 * g.maxFreq + 85.0;
    return low + (high - low) * (2.0 * k - 1.0) / 14.0;
}

double graphicPrototype(const tGraphic& g, double f)
{
    const double range = 29.0 * g.range + 1.0;
    std::complex<double> h = 1.0;
    for (int k = 0; k < 8; ++k) {
        const double low = 2.0 * M_PI * noteHz(edgeNote(g, k));
        const double high = 2.0 * M_PI * noteHz(edgeNote(g, k + 1));
        const double a = dBGain(range * (2.0 * g.bands[k] - 1.0));
        const double alpha = 0.5 * (high - low) / std::sqrt(a);
        h *= peaking(low * high, alpha, a * alpha, f);
    }
    return std::abs(h) * dBGain(40.0 * g.volume - 20.0);
}

std::vector<float> responseOf(EQ_Graphic& kernel, size_t frames)
{
    std::vector<float> h = runMono(kernel, impulse(frames + 1));
    EXPECT_EQ(h[0], 0.0f);
    h.erase(h.begin());
    return h;
}

const tGraphic kDefaults = {0.5f, 0.5f, 0.5f, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}};

} // namespace

TEST(EQ_Graphic, ResponseIsTheBandsAtWarpedFrequencies)
{
    const tGraphic cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, {1.0f, 0.0f, 0.75f, 0.5f, 0.25f, 1.0f, 0.6f, 0.1f}},
        {0.2f, 0.8f, 0.7f, 0.7f, {0.2f, 0.9f, 0.8f, 0.6f, 0.5f, 0.3f, 0.9f, 0.5f}},
        {1.0f, 0.0f, 0.3f, 0.35f, {0.8f, 0.2f, 0.8f, 0.2f, 0.8f, 0.2f, 0.8f, 0.2f}},
    };
    for (const float rate : {44100.0f, 48000.0f}) {
        for (const tGraphic& g : cases) {
            auto kernel = graphicWith(g, rate);
            const std::vector<float> h = responseOf(*kernel, 32768);
            expectMatchesPrototype(h, rate, [&](double f) { return graphicPrototype(g, f); }, "graphic");
            double dc = 0.0;
            for (const float v : h)
                dc += v;
            EXPECT_NEAR(toDB(dc), 40.0 * g.volume - 20.0, 0.05);
        }
    }
}

// A band at full boost reaches the gain range at its geometric centre.
TEST(EQ_Graphic, BandPeaksAtItsGeometricCentre)
{
    tGraphic g = kDefaults;
    g.bands[3] = 1.0f;
    g.range = 1.0f; // 30 dB
    auto kernel = graphicWith(g, 48000.0f);
    const std::vector<float> h = responseOf(*kernel, 32768);
    const double centre = noteHz(0.5 * (edgeNote(g, 3) + edgeNote(g, 4)));
    const double digital = 48000.0 / M_PI * std::atan(M_PI * centre / 48000.0);
    EXPECT_NEAR(toDB(magnitudeAt(h, digital, 48000.0)), 30.0, 0.05);
    EXPECT_NEAR(centre, 561.0, 1.0);
}

// Every band flat: the input one sample late, times the volume.
TEST(EQ_Graphic, FlatBandsDelayByOneSample)
{
    tGraphic g = kDefaults;
    g.volume = 0.5f;
    auto kernel = graphicWith(g);
    std::vector<float> left(500), right(500);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::cos(0.7f * static_cast<float>(i));
        right[i] = (i % 3 == 0) ? 0.5f : -1.0f;
    }
    const tStereo out = runEQ(*kernel, left, right);
    EXPECT_EQ(out.left[0], 0.0f);
    for (size_t i = 1; i < left.size(); ++i) {
        EXPECT_EQ(out.left[i], left[i - 1]);
        EXPECT_EQ(out.right[i], right[i - 1]);
    }
}

TEST(EQ_Graphic, BandBoundsLieOnTheCurveAxis)
{
    auto kernel = graphicWith(kDefaults);
    unsigned columns[9];
    kernel->getBandBounds(columns, 400, true);
    const unsigned expected[9] = {93, 121, 150, 179, 207, 236, 265, 293, 322};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(columns[k], expected[k]) << k;

    // Lowest "Min Freq", highest "Max Freq": the outer edges lie beyond the
    // axis and are held at its ends.
    kernel->setPitchMin(0.0f);
    kernel->setPitchMax(1.0f);
    kernel->getBandBounds(columns, 400, true);
    EXPECT_EQ(columns[0], 0u);
    EXPECT_EQ(columns[8], 400u);
    for (int k = 0; k < 8; ++k)
        EXPECT_LT(columns[k], columns[k + 1]);
}

TEST(EQ_Graphic, Texts)
{
    const struct {
        void (*format)(float, std::string&);
        float x;
        const char* text;
    } cases[] = {
        {EQ_Graphic::getVolumeString, 0.5f, " +0.0dB"}, {EQ_Graphic::getRangeString, 0.0f, "  1.0dB"},
        {EQ_Graphic::getRangeString, 0.5f, " 15.5dB"},  {EQ_Graphic::getRangeString, 1.0f, " 30.0dB"},
        {EQ_Graphic::getPMinString, 0.0f, "  26 Hz"},   {EQ_Graphic::getPMinString, 0.5f, " 127 Hz"},
        {EQ_Graphic::getPMinString, 1.0f, " 622 Hz"},   {EQ_Graphic::getPMaxString, 0.0f, "1109 Hz"},
        {EQ_Graphic::getPMaxString, 0.5f, "4067 Hz"},   {EQ_Graphic::getPMaxString, 1.0f, "14917 Hz"},
    };
    for (const auto& c : cases) {
        std::string text;
        c.format(c.x, text);
        EXPECT_EQ(text, c.text) << c.x;
    }
}

// Rows span +-gain range: full boost at the top row, full cut at row 0.
TEST(EQ_Graphic, CurveSpansTheGainRange)
{
    constexpr unsigned kWidth = 400, kHeight = 80;
    tGraphic g = kDefaults;
    g.range = 1.0f;
    g.bands[2] = 1.0f;
    g.bands[6] = 0.0f;
    auto kernel = graphicWith(g);
    std::vector<unsigned> curve(kWidth);
    kernel->getFilterCurve(curve.data(), kWidth, kHeight, true);
    unsigned columns[9];
    kernel->getBandBounds(columns, kWidth, true);
    const auto middle = [&](int band) { return curve[(columns[band] + columns[band + 1]) / 2]; };
    EXPECT_EQ(middle(2), kHeight - 1);
    EXPECT_LE(middle(6), 1u); // -30 dB: row 0 (the analog peak falls between two points)
    EXPECT_NEAR(static_cast<double>(curve[0]), kHeight / 2, 1.0);
    EXPECT_NEAR(static_cast<double>(curve[kWidth - 1]), kHeight / 2, 1.0);
}

TEST(EQ_Graphic, FlagsFollowTheSettersThatMoveThem)
{
    const struct {
        const char* setter;
        void (*call)(EQ_Graphic&);
        bool curve, bounds;
    } cases[] = {
        {"volume", [](EQ_Graphic& k) { k.setVolume(0.9f); }, false, false},
        {"gain range", [](EQ_Graphic& k) { k.setGainRange(0.9f); }, true, false},
        {"band", [](EQ_Graphic& k) { k.setGain(5, 0.9f); }, true, false},
        {"min freq", [](EQ_Graphic& k) { k.setPitchMin(0.9f); }, true, true},
        {"max freq", [](EQ_Graphic& k) { k.setPitchMax(0.9f); }, true, true},
    };
    for (const auto& c : cases) {
        auto kernel = graphicWith(kDefaults);
        unsigned rows[16], columns[9];
        kernel->getFilterCurve(rows, 16, 16, true);
        kernel->getBandBounds(columns, 16, true);
        c.call(*kernel);
        EXPECT_EQ(kernel->getFilterCurveDirty(), c.curve) << c.setter;
        EXPECT_EQ(kernel->getBandBoundsDirty(), c.bounds) << c.setter;
        // Reading without clearing leaves the flags; clearing clears.
        kernel->getFilterCurve(rows, 16, 16, false);
        kernel->getBandBounds(columns, 16, false);
        EXPECT_EQ(kernel->getFilterCurveDirty(), c.curve) << c.setter;
        EXPECT_EQ(kernel->getBandBoundsDirty(), c.bounds) << c.setter;
        kernel->getFilterCurve(rows, 16, 16, true);
        kernel->getBandBounds(columns, 16, true);
        EXPECT_FALSE(kernel->getFilterCurveDirty());
        EXPECT_FALSE(kernel->getBandBoundsDirty());
    }
}

// The widest bands (lowest Min, highest Max) with a 30 dB range: full cut
// gives real poles, full boost real zeros; design, audio and curve stay
// finite and the response follows the prototype.
TEST(EQ_Graphic, WidestBandsAtFullBoostOrCutStayFinite)
{
    for (const float setting : {0.0f, 1.0f}) {
        tGraphic g = {0.0f, 1.0f, 1.0f, 0.5f, {}};
        g.bands.fill(setting);
        auto kernel = graphicWith(g);
        const std::vector<float> h = responseOf(*kernel, 32768);
        for (const float v : h)
            ASSERT_TRUE(std::isfinite(v));
        for (const double f : {30.0, 300.0, 3000.0}) {
            EXPECT_NEAR(toDB(magnitudeAt(h, f, 44100.0)), toDB(graphicPrototype(g, warped(f, 44100.0))), 0.1)
                << setting << " at " << f;
        }
        std::vector<unsigned> curve(300);
        kernel->getFilterCurve(curve.data(), 300, 90, true);
        for (const unsigned v : curve)
            EXPECT_TRUE(v < 90u || v == ~0u);
        EXPECT_EQ(curve[150], setting == 1.0f ? 89u : ~0u);
    }
}

}  // namespace EQ_Graphic_test
