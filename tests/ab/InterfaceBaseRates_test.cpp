// Internal-rate choice, forced conversion, event-position scaling, and a
// test instrument running end to end at 44.1, 48 and 96 kHz with and without
// conversion.
#include "ab/TestInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace InterfaceBaseRates_test {

using namespace QZ::AB;
using korvane_test::PassThroughInstrument;
using korvane_test::TestInterface;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The rates are set before init, because init already chooses an internal rate. An empty set means
// that the instrument accepts the host's rate. EXPECT is used since ASSERT does not compile in a
// function that returns a value.
std::unique_ptr<TestInterface> makeInterface(std::set<uint32_t> rates)
{
    auto iface = std::make_unique<TestInterface>();
    iface->attachPassThrough()->rates = std::move(rates);
    EXPECT_TRUE(iface->init());
    return iface;
}

// Renders a stereo sine through the interface in host blocks of the given
// sizes (cycled); returns the left output.
std::vector<float> renderSine(TestInterface& iface, double freq, uint32_t hostRate, size_t total,
                              std::vector<uint32_t> blocks, std::vector<float>* right = nullptr)
{
    std::vector<float> out;
    size_t pos = 0;
    for (size_t bi = 0; pos < total; ++bi) {
        // The last block is cut so that exactly total frames are rendered.
        uint32_t n = uint32_t(std::min<size_t>(blocks[bi % blocks.size()], total - pos));
        // The outputs start at -9, far outside the sine, so a frame that render leaves unwritten
        // stands out.
        std::vector<float> inL(n), inR(n), outL(n, -9.0f), outR(n, -9.0f);
        for (uint32_t i = 0; i < n; ++i) {
            // The phase follows from the absolute position, so the sine runs on without a jump
            // from block to block.
            inL[i] = float(0.8 * std::sin(kTwoPi * freq * double(pos + i) / hostRate));
            // The right channel is the negated left, which lets a caller detect swapped or mixed
            // channels.
            inR[i] = -inL[i];
        }
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        iface.render(ins, outs, n);
        out.insert(out.end(), outL.begin(), outL.end());
        if (right != nullptr)
            right->insert(right->end(), outR.begin(), outR.end());
        pos += n;
    }
    return out;
}

// Largest deviation of y (from index skip on) from the best-fitting sine of
// the given frequency: a glitch, a dropped or doubled sample, or a wrong
// level shows up here.
double sineFitError(const std::vector<float>& y, double freq, double rate, size_t skip, double* amplitude)
{
    // Sums for a least squares fit of a * sin + b * cos. The phase stays free, so the delay of a
    // conversion does not count as an error.
    double sc = 0, ss = 0, cc = 0, sy = 0, cy = 0;
    for (size_t n = skip; n < y.size(); ++n) {
        double s = std::sin(kTwoPi * freq * double(n) / rate);
        double c = std::cos(kTwoPi * freq * double(n) / rate);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        sy += s * y[n];
        cy += c * y[n];
    }
    // Solves a * ss + b * sc = sy and a * sc + b * cc = cy. The determinant is zero without at
    // least two independent samples, so y must be clearly longer than skip.
    double det = ss * cc - sc * sc;
    double a = (sy * cc - cy * sc) / det;
    double b = (cy * ss - sy * sc) / det;
    *amplitude = std::hypot(a, b);
    double worst = 0;
    // The first skip samples are left out here as well, as the start of a converted stream does
    // not yet follow the steady sine.
    for (size_t n = skip; n < y.size(); ++n) {
        double fit = a * std::sin(kTwoPi * freq * double(n) / rate) + b * std::cos(kTwoPi * freq * double(n) / rate);
        worst = std::max(worst, std::fabs(fit - y[n]));
    }
    return worst;
}

} // namespace

TEST(InterfaceBaseRates, InternalRateChoice)
{
    struct Case {
        std::set<uint32_t> rates;
        uint32_t host;
        uint32_t internal; // 0: none found
        bool converting;
    };
    // A factor n, d leads from host to internal rate as host * n / d: 88200 * 1 / 2 = 44100 and
    // 36000 * 4 / 3 = 48000.
    const Case cases[] = {
        {{}, 96000, 96000, false},
        {{}, 44100, 44100, false},
        {{44100}, 88200, 44100, true},   // factor 1, 2
        {{44100}, 48000, 44100, true},   // search fails, 44100 fallback
        {{44100}, 132300, 44100, true},  // factor 1, 3
        {{48000}, 44100, 48000, true},   // 48000 fallback
        {{48000}, 96000, 48000, true},
        {{48000}, 36000, 48000, true},   // factor 4, 3
        {{88200}, 44100, 88200, true},   // factor 2, 1
        {{96000}, 44100, 96000, true},   // fallback through 48000's factor 2
        {{96000}, 22050, 96000, true},   // fallback: 48000 x 2
        {{7}, 44100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << ", first supported "
                                        << (c.rates.empty() ? 0u : *c.rates.begin()));
        auto iface = makeInterface(c.rates);
        PassThroughInstrument* inst = iface->instrument();
        // Drops anything noted during init, so that the check below sees this change alone.
        inst->rateNotes.clear();
        iface->notifySampleRateChange(c.host);
        EXPECT_EQ(iface->getHostSampleRate(), c.host);
        // Without a usable rate processing stops and the instrument is not told, yet the host rate
        // is still recorded.
        if (c.internal == 0) {
            EXPECT_FALSE(iface->isProcessingEnabled());
            EXPECT_TRUE(inst->rateNotes.empty());
            continue;
        }
        EXPECT_TRUE(iface->isProcessingEnabled());
        EXPECT_EQ(iface->getSampleRate(), c.internal);
        EXPECT_EQ(iface->isConverting(), c.converting);
        EXPECT_EQ(iface->isEventPositionScaling(), c.converting);
        // Exactly one notification, carrying the internal rate and not the host's.
        EXPECT_EQ(inst->rateNotes, std::vector<uint32_t>{c.internal});
        if (c.converting) {
            // While converting, host input goes to the interface's own array and reaches the
            // instrument only after conversion; otherwise the host works on the instrument's array
            // directly.
            EXPECT_EQ(iface->getHostInputArray(), &iface->getOwnInputArray());
            EXPECT_EQ(inst->getOutputArray().getSizedFrames(), c.internal); // one second
            EXPECT_DOUBLE_EQ(iface->getEventPositionRatio(), double(c.internal) / c.host);
        } else {
            EXPECT_EQ(iface->getHostInputArray(), &inst->getInputArray());
        }
    }
}

TEST(InterfaceBaseRates, SupportedRates)
{
    auto only44 = makeInterface({44100});
    EXPECT_TRUE(only44->doesSupportSampleRate(88200));
    EXPECT_TRUE(only44->doesSupportSampleRate(48000));
    // This answer is stricter than the choice made on a rate change: EndToEndAtCommonRates runs a
    // 96000 host with an instrument that is limited to 44100.
    EXPECT_FALSE(only44->doesSupportSampleRate(96000));
    uint32_t n = 0, d = 0;
    EXPECT_EQ(only44->findSampleRateFactor(88200, n, d), 44100u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, 2u);
    // Recognisable values, to show that a failed search does not write its results.
    n = d = 77;
    EXPECT_EQ(only44->findSampleRateFactor(96000, n, d), 0u);
    EXPECT_EQ(n, 77u);

    auto only48 = makeInterface({48000});
    EXPECT_TRUE(only48->doesSupportSampleRate(44100));

    auto nothing = makeInterface({1});
    for (uint32_t r : {0u, 22050u, 44100u, 48000u, 96000u})
        EXPECT_FALSE(nothing->doesSupportSampleRate(r)) << r;
    nothing->instrument()->rateNotes.clear();
    nothing->notifySampleRateChange(44100);
    EXPECT_FALSE(nothing->isProcessingEnabled());
    EXPECT_TRUE(nothing->instrument()->rateNotes.empty());
}

TEST(InterfaceBaseRates, HostRateZeroKeepsSilence)
{
    auto iface = makeInterface({});
    iface->notifySampleRateChange(0);
    EXPECT_FALSE(iface->isProcessingEnabled());
    // The outputs start at 3.0, so the zero found later proves that silence was written and the
    // buffer was not just skipped.
    std::vector<float> l(32, 0.5f), r(32, 0.5f), ol(32, 3.0f), orr(32, 3.0f);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    iface->render(ins, outs, 32);
    EXPECT_EQ(iface->silentRenders, 1u);
    EXPECT_EQ(ol[10], 0.0f);
    EXPECT_EQ(iface->instrument()->renders, 0u);
    // A later valid rate brings processing back.
    iface->notifySampleRateChange(48000);
    iface->render(ins, outs, 32);
    EXPECT_EQ(iface->instrument()->renders, 1u);
    // The instrument passes its input through, and without conversion 0.5 arrives unchanged.
    EXPECT_EQ(ol[10], 0.5f);
}

TEST(InterfaceBaseRates, ForcedConversion)
{
    auto iface = makeInterface({});
    iface->notifySampleRateChange(44100);
    // The first number stands for the host and the second for the internal side: 44100 * 2 / 1 =
    // 88200.
    iface->doForceSRC(1, 2);
    EXPECT_EQ(iface->getSampleRate(), 88200u);
    EXPECT_TRUE(iface->isConverting());
    uint32_t a = 0, b = 0;
    EXPECT_TRUE(iface->getForceSRC(a, b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // Posted event positions are doubled.
    Event e(eEventAutomation);
    // At twice the rate, host frame 21 is internal frame 42.
    e.position = 21;
    iface->addEvent(e);
    iface->setEventFilter(0);
    std::vector<float> buf(64, 0.0f);
    float* ch[2] = {buf.data(), buf.data()};
    std::vector<float> o1(64), o2(64);
    float* outs[2] = {o1.data(), o2.data()};
    iface->render(ch, outs, 64);
    ASSERT_EQ(iface->instrument()->events.size(), 1u);
    EXPECT_EQ(iface->instrument()->events[0].event.position, 42u);

    // Equal factors are reduced to 1 and 1. The internal rate is then the host's again and
    // conversion ends, though getForceSRC still reports a forced setting.
    iface->doForceSRC(2, 2);
    EXPECT_TRUE(iface->getForceSRC(a, b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(iface->getSampleRate(), 44100u);
    EXPECT_FALSE(iface->isConverting());
    // Zero factors name no rate and are ignored.
    iface->doForceSRC(0, 3);
    EXPECT_EQ(iface->getSampleRate(), 44100u);
}

// The factors are remembered until init applies them; 88200 is twice the 44100 the interface
// starts from.
TEST(InterfaceBaseRates, ForcedBeforeInitAppliesAtInit)
{
    TestInterface iface;
    iface.attachPassThrough();
    iface.doForceSRC(1, 2);
    ASSERT_TRUE(iface.init());
    EXPECT_EQ(iface.getSampleRate(), 88200u);
    EXPECT_TRUE(iface.isConverting());
}

TEST(InterfaceBaseRates, PostedPositionsScaleWithTheRateRatio)
{
    auto iface = makeInterface({44100});
    iface->notifySampleRateChange(88200);
    iface->setEventFilter(0);
    // Posted in descending order, yet the instrument sees them sorted. The ratio is 0.5: 100
    // becomes 50, and 11 becomes 5.5 and is cut to 5.
    for (uint32_t p : {100u, 11u, 0u}) {
        Event e(eEventAutomation);
        e.position = p;
        e.index = p;
        iface->addEvent(e);
    }
    std::vector<float> buf(256, 0.0f), o1(256), o2(256);
    float* ins[2] = {buf.data(), buf.data()};
    float* outs[2] = {o1.data(), o2.data()};
    iface->render(ins, outs, 256);
    const auto& seen = iface->instrument()->events;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].event.position, 0u);
    EXPECT_EQ(seen[1].event.position, 5u);
    EXPECT_EQ(seen[2].event.position, 50u);
    // 256 host frames at half the rate.
    EXPECT_EQ(iface->instrument()->lastFrames, 128u);
}

TEST(InterfaceBaseRates, EndToEndAtCommonRates)
{
    struct Case {
        uint32_t host;
        std::set<uint32_t> rates;
        uint32_t internal;
        double tolerance; // largest deviation from a clean sine, amplitude 0.8
    };
    const Case cases[] = {
        {44100, {}, 44100, 0.0},        {48000, {}, 48000, 0.0},         {96000, {}, 96000, 0.0},
        {44100, {48000}, 48000, 0.01},  {48000, {44100}, 44100, 0.02},   {96000, {48000}, 48000, 0.002},
        {44100, {88200}, 88200, 0.002}, {96000, {44100}, 44100, 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " internal " << c.internal);
        auto iface = makeInterface(c.rates);
        iface->notifySampleRateChange(c.host);
        ASSERT_EQ(iface->getSampleRate(), c.internal);
        const double freq = 997.0;
        std::vector<float> right;
        // A fifth of a second in blocks of very uneven size, so that frames carried over between
        // blocks are exercised too.
        std::vector<float> out = renderSine(*iface, freq, c.host, c.host / 5, {64, 441, 32, 1000, 7}, &right);
        ASSERT_EQ(out.size(), size_t(c.host / 5));
        // Here equality is exact, against the very expression renderSine uses for its input.
        if (c.internal == c.host) {
            // Without conversion the host's buffers pass unchanged.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], float(0.8 * std::sin(kTwoPi * freq * double(i) / c.host))) << i;
        } else {
            double amplitude = 0;
            // The fit does not fix the level, so the amplitude is checked apart from the
            // deviation.
            double err = sineFitError(out, freq, c.host, 400, &amplitude);
            EXPECT_NEAR(amplitude, 0.8, 0.01);
            EXPECT_LT(err, c.tolerance);
        }
        // This holds bit for bit even with conversion: both channels go through the same
        // arithmetic, and negation changes only the sign.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(right[i], -out[i]) << i;
        EXPECT_GT(iface->instrument()->renders, 0u);
    }
}

TEST(InterfaceBaseRates, EmptyHostBlocksRenderWithoutHarm)
{
    // Runs once without and once with conversion, since an empty block takes a different path in
    // each.
    for (std::set<uint32_t> rates : {std::set<uint32_t>{}, std::set<uint32_t>{48000}}) {
        auto iface = makeInterface(rates);
        iface->notifySampleRateChange(44100);
        // A known value to compare with, since a block of zero frames has no duration to relate
        // the load to.
        iface->setCPULoad(12.0f);
        // With zero frames the channel pointers may be null and must not be read.
        float* none[2] = {nullptr, nullptr};
        iface->render(none, none, 0);
        EXPECT_EQ(iface->getCPULoad(), 12.0f); // no duration, no estimate
        // The stream continues normally afterwards.
        std::vector<float> out = renderSine(*iface, 500.0, 44100, 4410, {256});
        double amplitude = 0;
        EXPECT_LT(sineFitError(out, 500.0, 44100, 300, &amplitude), 0.01);
        EXPECT_NEAR(amplitude, 0.8, 0.01);
    }
}

TEST(InterfaceBaseRates, InstanceWithoutInputsConvertsItsOutputs)
{
    // No inputs and two outputs, so render is later given null for the inputs.
    TestInterface iface(0, 2);
    iface.attachPassThrough()->rates = {48000};
    ASSERT_TRUE(iface.init());
    iface.notifySampleRateChange(44100);
    ASSERT_TRUE(iface.isConverting());
    EXPECT_EQ(iface.getOwnInputArray().getNumBlocks(), 0u);
    size_t internalFrames = 0;
    for (uint32_t n : {64u, 100u, 441u, 32u}) {
        std::vector<float> l(n, 5.0f), r(n, 5.0f);
        float* outs[2] = {l.data(), r.data()};
        iface.render(nullptr, outs, n);
        // lastFrames describes only the latest render, so it is added up after each one.
        internalFrames += iface.instrument()->lastFrames;
        for (float v : l)
            ASSERT_EQ(v, 0.0f); // the instrument writes silence, converted
    }
    // The input side's bookkeeping advanced as if converting: about 48/44.1
    // internal frames per host frame.
    EXPECT_NEAR(double(internalFrames), 637 * 48000.0 / 44100.0, 2.0);
}

TEST(InterfaceBaseRates, ConversionOffAndOnAgainUsesBuffersOfItsOwn)
{
    // Between two stretches with conversion the host's buffers were placed
    // straight into the instrument's blocks; conversion at the same internal
    // rate again must not go on writing through those stale host pointers.
    struct Case {
        uint32_t supported;
        uint32_t converting;
        uint32_t direct;
    };
    // The first rate is the instrument's own; the second host rate needs conversion and the third
    // does not.
    const Case cases[] = {{44100, 48000, 44100}, {48000, 44100, 48000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "instrument at " << c.supported);
        auto iface = makeInterface({c.supported});
        // The reference is held across all rate changes, so the array must keep its block object
        // and exchange only the buffers inside.
        AudioBlock& instOut = *iface->instrument()->getOutputArray().getBlock(0);
        iface->notifySampleRateChange(c.converting);
        ASSERT_TRUE(iface->isConverting());
        renderSine(*iface, 500.0, c.converting, 2048, {256});

        iface->notifySampleRateChange(c.direct);
        ASSERT_FALSE(iface->isConverting());
        // The buffers of the converting time are released here, not by the
        // render that places the host's buffers.
        EXPECT_FALSE(instOut.ownsBuffers());
        std::vector<float> direct = renderSine(*iface, 500.0, c.direct, 1024, {256});
        // An exact match shows that the host's samples went through without conversion.
        EXPECT_EQ(direct[100], float(0.8 * std::sin(kTwoPi * 500.0 * 100 / c.direct)));

        iface->notifySampleRateChange(c.converting);
        ASSERT_TRUE(iface->isConverting());
        // The host vectors that the direct renders placed here were locals of renderSine and no
        // longer exist, so the block needs memory of its own before the next render.
        EXPECT_TRUE(instOut.ownsBuffers());
        // At least one second at the internal rate, the same size InternalRateChoice expects for
        // the output array.
        EXPECT_GE(instOut.getFrameCapacity(), c.supported);
        std::vector<float> out = renderSine(*iface, 500.0, c.converting, 8192, {256, 64});
        double amplitude = 0;
        EXPECT_LT(sineFitError(out, 500.0, c.converting, 400, &amplitude), 0.02);
        EXPECT_NEAR(amplitude, 0.8, 0.01);
    }
}

}  // namespace InterfaceBaseRates_test
