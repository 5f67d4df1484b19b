// The parametric equaliser kernel: its response against the analog bands,
// the warped peak, real roots, the design floors at high rates, the
// one-sample latency, texts and the curve.
#include "dsp/src/EQ_Param_DSP.h"

#include "EQTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace EQ_Param_test {

using namespace korvane_test;
using QZ::DSP::EQ_Param;

namespace {

struct tBand {
    float freq, gain, width;
};

struct tParam {
    tBand band1, band2;
    float volume;
};

std::unique_ptr<EQ_Param> paramWith(const tParam& p, float sampleRate)
{
    return settledEQ<EQ_Param>(sampleRate, [&](EQ_Param& k) {
        k.setFreq_1(p.band1.freq);
        k.setGain_1(p.band1.gain);
        k.setBandwidth_1(p.band1.width);
        k.setFreq_2(p.band2.freq);
        k.setGain_2(p.band2.gain);
        k.setBandwidth_2(p.band2.width);
        k.setVolume(p.volume);
    });
}

double bandHz(float x)
{
    return 20.0 * std::pow(1000.0, x);
}

// One analog band from its settings (20 x 1000^x Hz, 40x - 20 dB, edge ratio
// 10^((5.9x + 0.1)/20)), optionally designed for a floored frequency.
std::complex<double> bandPrototype(const tBand& b, double f, double floorHz = 0.0)
{
    const double w0 = 2.0 * M_PI * std::max(bandHz(b.freq), floorHz);
    const double g = dBGain(40.0 * b.gain - 20.0);
    const double ratio = dBGain(5.9 * b.width + 0.1);
    const double a = (w0 * ratio - w0 / ratio) / (2.0 * std::sqrt(g));
    return peaking(w0 * w0, a, g * a, f);
}

double paramPrototype(const tParam& p, double f)
{
    return std::abs(bandPrototype(p.band1, f) * bandPrototype(p.band2, f)) * dBGain(40.0 * p.volume - 20.0);
}

// The impulse response without the kernel's one sample of latency; checks
// that the first output sample is 0.
std::vector<float> responseOf(EQ_Param& kernel, size_t frames)
{
    std::vector<float> h = runMono(kernel, impulse(frames + 1));
    EXPECT_EQ(h[0], 0.0f);
    h.erase(h.begin());
    return h;
}

} // namespace

TEST(EQ_Param, ResponseIsThePrototypeAtWarpedFrequencies)
{
    const tParam cases[] = {
        {{0.4f, 0.9f, 0.5f}, {0.6f, 0.2f, 0.3f}, 0.5f},
        {{0.3f, 0.0f, 1.0f}, {0.7f, 1.0f, 0.0f}, 0.6f}, // band 1: real poles (g = 0.1, widest)
        {{0.5f, 0.75f, 0.8f}, {0.55f, 0.75f, 0.8f}, 0.4f},
    };
    for (const float rate : {44100.0f, 48000.0f}) {
        for (const tParam& p : cases) {
            auto kernel = paramWith(p, rate);
            expectMatchesPrototype(responseOf(*kernel, 32768), rate, [&](double f) { return paramPrototype(p, f); },
                                   "param");
        }
    }
}

// The digital peak of a band lies at (fs/pi) atan(pi f/fs) and reaches
// exactly the band's gain times the volume, also near the top at 44.1 kHz.
TEST(EQ_Param, PeakIsTheBandGainAtTheWarpedCentre)
{
    const struct {
        float freq, gain, volume;
    } cases[] = {{0.4f, 1.0f, 0.5f}, {0.95f, 0.8f, 0.6f}, {0.6f, 0.25f, 0.5f}};
    const float rate = 44100.0f;
    for (const auto& c : cases) {
        auto kernel = paramWith({{c.freq, c.gain, 0.2f}, {0.1f, 0.5f, 0.5f}, c.volume}, rate);
        const std::vector<float> h = responseOf(*kernel, 32768);
        const double peakHz = rate / M_PI * std::atan(M_PI * bandHz(c.freq) / rate);
        EXPECT_NEAR(toDB(magnitudeAt(h, peakHz, rate)), 40.0 * c.gain - 20.0 + 40.0 * c.volume - 20.0, 0.05);
    }
}

// Above 96 kHz the bands are designed for at least 25 Hz, above 192 kHz for
// at least 50 Hz: a 20 Hz band then filters like a band set to the floor.
// Up to 96 kHz it filters at 20 Hz, unlike a band at 25 Hz.
TEST(EQ_Param, LowBandsFollowTheFloorAboveNinetySixKilohertz)
{
    const auto settingOf = [](double hz) { return static_cast<float>(std::log(hz / 20.0) / std::log(1000.0)); };
    const auto lowBandResponse = [&](double hz, float rate) {
        auto kernel = paramWith({{settingOf(hz), 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, 0.5f}, rate);
        return responseOf(*kernel, 1 << 17);
    };
    const struct {
        float rate;
        double floorHz;
    } cases[] = {{176400.0f, 25.0}, {384000.0f, 50.0}};
    for (const auto& c : cases) {
        const std::vector<float> h20 = lowBandResponse(20.0, c.rate);
        const std::vector<float> hFloor = lowBandResponse(c.floorHz, c.rate);
        for (const double f : {20.0, 25.0, 35.0, 50.0, 100.0}) {
            EXPECT_NEAR(toDB(magnitudeAt(h20, f, c.rate)), toDB(magnitudeAt(hFloor, f, c.rate)), 0.05)
                << c.rate << " Hz at " << f;
        }
    }
    const std::vector<float> h20 = lowBandResponse(20.0, 96000.0f);
    const std::vector<float> h25 = lowBandResponse(25.0, 96000.0f);
    EXPECT_GT(std::abs(toDB(magnitudeAt(h20, 12.0, 96000.0)) - toDB(magnitudeAt(h25, 12.0, 96000.0))), 0.5);
    EXPECT_EQ(EQ_Param::designFloor(96000.0f), 0.0f);
    EXPECT_EQ(EQ_Param::designFloor(96001.0f), 25.0f);
    EXPECT_EQ(EQ_Param::designFloor(192000.0f), 25.0f);
    EXPECT_EQ(EQ_Param::designFloor(192001.0f), 50.0f);
}

// Both bands flat: the input one sample late, times the volume.
TEST(EQ_Param, FlatBandsDelayByOneSample)
{
    auto kernel = paramWith({{0.4f, 0.5f, 0.3f}, {0.6f, 0.5f, 0.9f}, 0.0f}, 48000.0f);
    std::vector<float> left(600), right(600);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(0.3f * static_cast<float>(i));
        right[i] = static_cast<float>(i % 5) - 2.0f;
    }
    const tStereo out = runEQ(*kernel, left, right);
    const double volume = tableGain(-20.0f);
    EXPECT_EQ(out.left[0], 0.0f);
    for (size_t i = 1; i < left.size(); ++i) {
        EXPECT_NEAR(out.left[i], volume * left[i - 1], 1e-7);
        EXPECT_NEAR(out.right[i], volume * right[i - 1], 2e-7);
    }
}

TEST(EQ_Param, Texts)
{
    const struct {
        void (*format)(float, std::string&);
        float x;
        const char* text;
    } cases[] = {
        {EQ_Param::getGainString, 1.0f, "+20.0dB"},       {EQ_Param::getVolumeString, 0.0f, "-20.0dB"},
        {EQ_Param::getFrequencyString, 0.0f, "  20 Hz"},  {EQ_Param::getFrequencyString, 0.4f, " 317 Hz"},
        {EQ_Param::getFrequencyString, 0.6f, "1262 Hz"},  {EQ_Param::getFrequencyString, 1.0f, "20000 Hz"},
    };
    for (const auto& c : cases) {
        std::string text;
        c.format(c.x, text);
        EXPECT_EQ(text, c.text) << c.x;
    }
}

// The curve lies on the axis note 15.4868 + 119.58943 i / (2 width): a
// narrow +20 dB band shows its top in the column of its frequency, clamped
// to height - 1; two -20 dB bands on one frequency go below the bottom.
TEST(EQ_Param, CurveShowsBandsOnTheLogarithmicAxis)
{
    constexpr unsigned kWidth = 240, kHeight = 100;
    auto boost = paramWith({{0.5f, 1.0f, 0.3f}, {0.5f, 0.5f, 0.5f}, 0.5f}, 48000.0f);
    std::vector<unsigned> curve(kWidth);
    boost->getFilterCurve(curve.data(), kWidth, kHeight, true);
    const double column = (69.0 + 12.0 * std::log2(bandHz(0.5f) / 440.0) - 15.4868) / 119.58943 * kWidth;
    const auto first = std::find(curve.begin(), curve.end(), kHeight - 1);
    const auto last = std::find_if(first, curve.end(), [](unsigned v) { return v != kHeight - 1; });
    ASSERT_NE(first, curve.end());
    EXPECT_EQ(*std::max_element(curve.begin(), curve.end()), kHeight - 1);
    EXPECT_NEAR(0.5 * static_cast<double>((first - curve.begin()) + (last - curve.begin()) - 1), column, 1.0);
    EXPECT_NEAR(static_cast<double>(curve[10]), kHeight / 2, 1.0);

    auto cut = paramWith({{0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, 0.5f}, 48000.0f);
    cut->getFilterCurve(curve.data(), kWidth, kHeight, true);
    EXPECT_EQ(curve[static_cast<size_t>(column)], ~0u);
    EXPECT_NEAR(static_cast<double>(curve[0]), kHeight / 2, 1.0);
}

}  // namespace EQ_Param_test
