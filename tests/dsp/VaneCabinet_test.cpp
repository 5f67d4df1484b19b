// The cabinet kernel by what it does to signals: the D.I. path, distances,
// room, ramps, filter changes and voice moves, setter laws, hand-over and
// byte copies.
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/VaneCabinet_DSP.h"
#include "tests/dsp/CabinetResponse.h"
#include "tests/dsp/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace VaneCabinet_test {

using QZ::DSP::VaneCabinet;

namespace {

constexpr int kPeriod = 128;
constexpr int kRampTicks = 17; // 50 ms at 44.1 kHz in periods of 128

// A kernel run the way the rack runs it: a control tick at every period
// boundary, then the period's samples.
class CabinetRig {
public:
    explicit CabinetRig(float fs = 44100.0f, bool masterAtUnity = true) : m_kernel(new VaneCabinet)
    {
        m_kernel->init();
        m_kernel->setStorage(m_storage.reserve(VaneCabinet::kStorageFloats));
        m_kernel->m_fSampleRate = fs;
        m_kernel->m_iControlPeriod = kPeriod;
        m_kernel->updateRateDependantValues();
        m_kernel->resume();
        if (masterAtUnity)
            m_kernel->setParamMasterVolume(1.0f);
    }

    VaneCabinet& k() { return *m_kernel; }
    QZ::DSP::DelayMemory& storage() { return m_storage; }

    // A slot at 0 dB, centred, close, no room, flat shelves, switched on.
    void addSlot(int slot, int type, int mic = 0, int pos = 0)
    {
        k().setParamCabType(slot, type);
        k().setParamMicType(slot, mic);
        k().setParamMicPos(slot, pos);
        k().setParamVolume(slot, 0.5f);
        k().setParamBass(slot, 0.5f);
        k().setParamTreble(slot, 0.5f);
        k().setParamPan(slot, 0.5f);
        k().setParamRoom(slot, 0.0f);
        k().setParamCabOn(slot, true);
        k().setParamDistance(slot, 0.0f);
    }

    // Runs the inputs through; outputs are resized to the input length.
    void run(const std::vector<float>& l, const std::vector<float>& r, std::vector<float>& outL,
             std::vector<float>& outR)
    {
        outL.assign(l.size(), 0.0f);
        outR.assign(l.size(), 0.0f);
        size_t done = 0;
        while (done < l.size()) {
            if (m_iPhase == 0)
                k().onControlRate();
            const int n = static_cast<int>(std::min<size_t>(kPeriod - m_iPhase, l.size() - done));
            const float* in[2] = {l.data() + done, r.data() + done};
            float* out[2] = {outL.data() + done, outR.data() + done};
            k().processBuffer(in, out, n);
            m_iPhase = (m_iPhase + n) % kPeriod;
            done += n;
        }
    }

    // Left-only input; returns the left and right outputs.
    std::pair<std::vector<float>, std::vector<float>> run(const std::vector<float>& l)
    {
        std::vector<float> outL, outR;
        run(l, std::vector<float>(l.size(), 0.0f), outL, outR);
        return {outL, outR};
    }

    // Silence long enough for every ramp to end.
    void settle(int periods = 2 * kRampTicks + 4) { run(std::vector<float>(periods * kPeriod, 0.0f)); }

private:
    QZ::DSP::DelayMemory m_storage;
    std::unique_ptr<VaneCabinet> m_kernel;
    int m_iPhase = 0;
};

std::vector<float> impulse(size_t n, size_t at = 0, float value = 1.0f)
{
    std::vector<float> v(n, 0.0f);
    v[at] = value;
    return v;
}

std::vector<float> sine(size_t n, double freq, double fs = 44100.0, float amplitude = 0.5f)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * freq * i / fs));
    return v;
}

float peakOf(const std::vector<float>& v, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

} // namespace

TEST(CabinetKernel, DIAtUnityIsHalfTheSumOnBothSidesThreeSamplesLate)
{
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.settle();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> l(1000), r(1000), outL, outR;
    for (size_t i = 0; i < l.size(); ++i) {
        l[i] = noise(random);
        r[i] = noise(random);
    }
    rig.run(l, r, outL, outR);
    for (size_t i = 3; i < l.size(); ++i) {
        ASSERT_NEAR(outL[i], 0.5f * (l[i - 3] + r[i - 3]), 1e-6f) << i;
        ASSERT_EQ(outL[i], outR[i]) << i;
    }
}

TEST(CabinetKernel, MasterGainIsZeroUntilSet)
{
    CabinetRig rig(44100.0f, false);
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.settle();
    EXPECT_EQ(peakOf(rig.run(std::vector<float>(256, 1.0f)).first, 0, 256), 0.0f);
    rig.k().setParamMasterVolume(1.0f);
    rig.settle();
    EXPECT_NEAR(rig.run(std::vector<float>(256, 1.0f)).first.back(), 0.5f, 1e-6f);
}

TEST(CabinetKernel, SetterLawsReachTheSignal)
{
    struct Case {
        const char* what;
        void (*set)(VaneCabinet&);
        double dB; // level of a DC input at the left output, re 0 dB
    };
    const Case cases[] = {
        {"volume 0.25", [](VaneCabinet& k) { k.setParamVolume(0, 0.25f); }, -10.0},
        {"volume 1", [](VaneCabinet& k) { k.setParamVolume(0, 1.0f); }, 20.0},
        {"master 0", [](VaneCabinet& k) { k.setParamMasterVolume(0.0f); }, -30.0},
        {"master 0.5", [](VaneCabinet& k) { k.setParamMasterVolume(0.5f); }, -15.0},
        {"bass 1", [](VaneCabinet& k) { k.setParamBass(0, 1.0f); }, 15.0},
        {"bass 0", [](VaneCabinet& k) { k.setParamBass(0, 0.0f); }, -15.0},
        {"treble 1 (no effect at 0 Hz)", [](VaneCabinet& k) { k.setParamTreble(0, 1.0f); }, 0.0},
        {"pan 0", [](VaneCabinet& k) { k.setParamPan(0, 0.0f); }, 20.0 * std::log10(2.0)},
        {"phase", [](VaneCabinet& k) { k.setParamPhase(0, true); }, 0.0},
    };
    for (const Case& c : cases) {
        CabinetRig rig;
        rig.addSlot(0, VaneCabinet::kDIType);
        c.set(rig.k());
        rig.settle();
        const auto out = rig.run(std::vector<float>(8192, 1.0f));
        const float level = out.first.back();
        EXPECT_NEAR(20.0 * std::log10(std::fabs(level) / 0.5), c.dB, 0.05) << c.what;
        EXPECT_EQ(level < 0.0f, std::string(c.what) == "phase") << c.what;
    }
    // Treble at the top: an alternating input through treble +15 dB.
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.k().setParamTreble(0, 1.0f);
    rig.settle();
    std::vector<float> nyquist(8192);
    for (size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = (i % 2) ? 1.0f : -1.0f;
    const auto out = rig.run(nyquist);
    EXPECT_NEAR(20.0 * std::log10(std::fabs(out.first.back()) / 0.5), 15.0, 0.1);
}

TEST(CabinetKernel, DistancesDelayTheFarCabinetBehindTheNearOne)
{
    // x = 1 is 662 samples at 44.1 kHz, x = 0.5 is 165: the first plays 497
    // samples after the second, which plays undelayed.
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.addSlot(1, VaneCabinet::kDIType);
    rig.k().setParamDistance(0, 1.0f);
    rig.k().setParamDistance(1, 0.5f);
    rig.settle();
    const auto out = rig.run(impulse(2000));
    std::vector<size_t> hits;
    for (size_t i = 0; i < out.first.size(); ++i) {
        if (out.first[i] != 0.0f) {
            hits.push_back(i);
            EXPECT_NEAR(out.first[i], 0.5f, 1e-6f);
        }
    }
    EXPECT_EQ(hits, (std::vector<size_t>{3, 500}));
}

TEST(CabinetKernel, RoomTapsWeightsFeedbackAndPanSplit)
{
    // Taps at int(fs x t); a tap of t samples returns what entered the line
    // t + 1 samples before; the sends enter through a one-pole high-pass at
    // 261.6 Hz and a one-pole low-pass at 1108.7 Hz (first sample: k2 x send).
    const float fs = 44100.0f;
    const float k2 = std::min(6.283f * QZ::DSP::ExpTable::getValue(1806.8815918f) / fs, 1.0f);
    const int tapA0 = static_cast<int>(fs * 0.015f);   // 661
    const int tapA1 = static_cast<int>(fs * 0.0205335f); // 905
    const int tapB0 = static_cast<int>(fs * 0.01755f); // 773
    const size_t direct = 3;

    // The impulse response of a D.I. cabinet sending all of itself to the room.
    auto roomImpulse = [](float pan) {
        CabinetRig rig;
        rig.addSlot(0, VaneCabinet::kDIType);
        rig.k().setParamPan(0, pan);
        rig.k().setParamRoom(0, 1.0f);
        rig.settle();
        return rig.run(impulse(2000));
    };
    {   // Pan 0: the whole send goes to line A.
        const auto out = roomImpulse(0.0f);
        const size_t firstA = direct + tapA0 + 1;
        EXPECT_EQ(out.first[direct], 1.0f);
        EXPECT_EQ(peakOf(out.first, direct + 1, firstA), 0.0f);
        EXPECT_NEAR(out.first[firstA], k2, 1e-6f);
        // The second tap arrives with weight -0.7305136 (the jump over the
        // smooth tail of the first).
        const size_t secondA = direct + tapA1 + 1;
        EXPECT_NEAR(out.first[secondA] - out.first[secondA - 1], -0.7305136f * k2, 2e-3f);
        // Line B only hears the feedback: 0.16 of the first tap, tapB0 + 1 later.
        EXPECT_EQ(peakOf(out.second, 0, firstA + tapB0 + 1), 0.0f);
        EXPECT_NEAR(out.second[firstA + tapB0 + 1], k2 * 0.16f * k2, 1e-6f);
    }
    {   // Pan 1: 0.3 of the send to line A, 0.7 to line B.
        const auto out = roomImpulse(1.0f);
        EXPECT_NEAR(out.first[direct + tapA0 + 1], 0.3f * k2, 1e-6f);
        EXPECT_NEAR(out.second[direct + tapB0 + 1], 0.7f * k2, 1e-6f);
        EXPECT_EQ(out.second[direct], 1.0f);
    }
}

TEST(CabinetKernel, RoomStopsAtTheRampsEndAndRestartsCleared)
{
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.k().setParamRoom(0, 1.0f);
    rig.settle();
    rig.run(sine(4000, 300.0)); // fill the room lines
    rig.k().setParamRoom(0, 0.0f);
    // The sends fade out over the ramp; at its end the room stops: the tail
    // is cut although the lines still hold sound.
    rig.run(std::vector<float>((kRampTicks + 1) * kPeriod, 0.0f));
    const auto after = rig.run(std::vector<float>(3000, 0.0f));
    EXPECT_EQ(peakOf(after.first, 0, 3000), 0.0f);
    EXPECT_EQ(peakOf(after.second, 0, 3000), 0.0f);
    // Raising the room again starts from cleared lines: nothing comes back
    // before the first tap of the new impulse.
    rig.k().setParamRoom(0, 1.0f);
    rig.settle();
    const auto again = rig.run(impulse(1000));
    EXPECT_EQ(peakOf(again.first, 4, 3 + 661 + 1), 0.0f);
    EXPECT_NE(again.first[3 + 661 + 1], 0.0f);
}

TEST(CabinetKernel, RampsTakeFiftyMillisecondsInWholePeriods)
{
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.settle();
    EXPECT_EQ(rig.k().getRamp().length(), kRampTicks);
    rig.k().setParamVolume(0, 0.75f); // +10 dB
    const auto out = rig.run(std::vector<float>((kRampTicks + 3) * kPeriod, 1.0f));
    const double from = 0.5, to = 0.5 * std::pow(10.0, 0.5);
    for (int tick = 0; tick <= kRampTicks + 2; ++tick) {
        // The gains step once per sample from the first sample of the ramp
        // on; the input is constant, so the cascade's lateness does not show.
        const size_t i = tick * kPeriod + 3;
        const double steps = std::min<double>(i + 1, kRampTicks * kPeriod);
        const double expected = from + (to - from) * steps / (kRampTicks * kPeriod);
        EXPECT_NEAR(out.first[i], expected, 2e-4) << tick;
    }
}

TEST(CabinetKernel, RampsLastAtLeastOneTickAtAnyRate)
{
    // 50 ms at 1 kHz is less than half a period of 128: still one tick.
    CabinetRig rig(1000.0f);
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.run(std::vector<float>(kPeriod, 0.0f));
    EXPECT_EQ(rig.k().getRamp().length(), 1);
    rig.settle(4);
    const auto out = rig.run(std::vector<float>(2 * kPeriod, 1.0f));
    EXPECT_NEAR(out.first.back(), 0.5f, 1e-6f);
}

TEST(CabinetKernel, ChangesBelowTheSnapThresholdLandAtOnce)
{
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.k().setParamVolume(0, 0.0f);
    rig.k().setParamMasterVolume(0.0f);
    rig.settle();
    // A pan step of 1e-7 at a gain of 0.00316: increments of 1.5e-13 per
    // sample, squares below 1e-25.
    rig.k().setParamPan(0, 0.5f + 1e-7f);
    rig.run(std::vector<float>(kPeriod, 0.0f));
    EXPECT_EQ(rig.k().getRamp().ticksLeft(), 1);
    rig.k().setParamPan(0, 0.6f);
    rig.run(std::vector<float>(kPeriod, 0.0f));
    EXPECT_EQ(rig.k().getRamp().ticksLeft(), kRampTicks);
}

TEST(CabinetKernel, FilterChangeFadesOutSwitchesAndFadesInRestartedByASecondChange)
{
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.settle();
    const std::vector<float> tone = sine(kPeriod * 60, 1000.0, 44100.0, 1.0f);
    // DI to type 7: the D.I. fades out (linearly, to silence), then the
    // cabinet fades in.
    rig.k().setParamCabType(0, 7);
    std::vector<float> l(tone.begin(), tone.begin() + 8 * kPeriod);
    auto first = rig.run(l);
    EXPECT_EQ(rig.k().getSelectedRow(0), VaneCabinet::getFilterRow(7, 0, 0));
    // A second change at period 8 restarts the fade-out from where it is:
    // silence comes 17 periods later, at period 25, not at 17.
    rig.k().setParamMicType(0, 1);
    std::vector<float> rest(tone.begin() + 8 * kPeriod, tone.end());
    auto second = rig.run(rest);
    std::vector<float> out(first.first);
    out.insert(out.end(), second.first.begin(), second.first.end());
    // The gains act at the cascade's output, so periods show them directly.
    auto periodPeak = [&](int p) { return peakOf(out, p * kPeriod, (p + 1) * kPeriod); };
    for (int p = 1; p < 25; ++p)
        EXPECT_LE(periodPeak(p), periodPeak(p - 1) + 1e-6f) << p;
    EXPECT_GT(periodPeak(20), 0.0f);
    EXPECT_EQ(periodPeak(25), 0.0f);
    EXPECT_GT(periodPeak(40), periodPeak(27));
    EXPECT_EQ(rig.k().getSelectedRow(0), VaneCabinet::getFilterRow(7, 1, 0));
}

TEST(CabinetKernel, ProcessedCabinetFollowsItsRowsResponse)
{
    // An impulse through a switched-on cabinet: its spectrum is the row's
    // response (sign rules and all) times the slot's gains.
    CabinetRig rig;
    rig.addSlot(0, 2, 0, 0);
    rig.settle();
    const auto out = rig.run(impulse(16384));
    const int row = VaneCabinet::getFilterRow(2, 0, 0);
    const auto freqs = std::vector<double>{150.0, 700.0, 2500.0, 5000.0};
    const auto expected = korvane_test::cabinetRowDb(row, 44100.0, 1.0f, freqs);
    for (size_t k = 0; k < freqs.size(); ++k) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < out.first.size(); ++i) {
            re += out.first[i] * std::cos(2.0 * M_PI * freqs[k] * i / 44100.0);
            im -= out.first[i] * std::sin(2.0 * M_PI * freqs[k] * i / 44100.0);
        }
        // 0.5: the centred pan.
        EXPECT_NEAR(20.0 * std::log10(std::hypot(re, im) / 0.5), expected[k], 0.05) << freqs[k];
    }
}

TEST(CabinetKernel, SwitchingOffAMiddleVoiceMovesTheLastWithoutAClick)
{
    // Slots 0, 1, 2 on; slot 1 only plays right, the others left. Switching
    // slot 1 off moves slot 2's voice (filter states and all) into its place:
    // the left output continues exactly as in a run where slot 1 stays.
    auto build = [](CabinetRig& rig) {
        rig.addSlot(0, 7, 0, 0);
        rig.addSlot(1, VaneCabinet::kDIType);
        rig.addSlot(2, 3, 2, 1);
        rig.k().setParamPan(0, 0.0f);
        rig.k().setParamPan(1, 1.0f);
        rig.k().setParamPan(2, 0.0f);
        rig.settle();
    };
    CabinetRig moved, kept;
    build(moved);
    build(kept);
    const std::vector<float> tone = sine(kPeriod * 10, 440.0);
    moved.run(tone);
    kept.run(tone);
    moved.k().setParamCabOn(1, false);
    const auto a = moved.run(tone);
    const auto b = kept.run(tone);
    EXPECT_EQ(moved.k().getActiveCount(), 2);
    for (size_t i = 0; i < tone.size(); ++i)
        ASSERT_EQ(a.first[i], b.first[i]) << i;
    EXPECT_EQ(peakOf(a.second, 0, a.second.size()), 0.0f);
}

TEST(CabinetKernel, SlotsOutsideTheRangeAreIgnored)
{
    CabinetRig rig;
    for (int slot : {-1, 8, 1000}) {
        rig.k().setParamCabType(slot, 3);
        rig.k().setParamCabOn(slot, true);
        rig.k().setParamVolume(slot, 1.0f);
        rig.k().setParamDistance(slot, 1.0f);
        EXPECT_FALSE(rig.k().isSlotSwitchedOn(slot));
    }
    rig.settle();
    EXPECT_EQ(rig.k().getActiveCount(), 0);
    // Type, microphone and position are clamped into the vocabulary.
    rig.k().setParamCabType(0, -5);
    rig.k().setParamMicType(0, 99);
    rig.k().setParamMicPos(0, -2);
    rig.k().setParamCabOn(0, true);
    rig.settle();
    EXPECT_EQ(rig.k().getSelectedRow(0), VaneCabinet::getFilterRow(0, 4, 0));
}

TEST(CabinetKernel, BrokenInputReadsAsSilence)
{
    CabinetRig rig;
    rig.addSlot(0, 12, 0, 0);
    rig.k().setParamRoom(0, 0.5f);
    rig.settle();
    std::vector<float> l = sine(4096, 200.0);
    l[100] = std::nanf("");
    l[200] = INFINITY;
    const auto out = rig.run(l);
    for (float v : out.first)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(CabinetKernel, ResumeClearsTheMemoriesAndFadesIn)
{
    CabinetRig rig;
    rig.addSlot(0, VaneCabinet::kDIType);
    rig.k().setParamDistance(0, 1.0f);
    rig.k().setParamRoom(0, 1.0f);
    rig.settle();
    rig.run(sine(24 * kPeriod, 500.0)); // lines full
    rig.k().suspend();
    rig.k().resume();
    const auto out = rig.run(std::vector<float>(6000, 0.0f));
    EXPECT_EQ(peakOf(out.first, 0, out.first.size()), 0.0f);
    const auto fade = rig.run(std::vector<float>(kRampTicks * kPeriod, 1.0f));
    EXPECT_LT(fade.first[kPeriod], fade.first[10 * kPeriod]);
}

TEST(CabinetKernel, AByteCopyContinuesExactlyLikeTheOriginal)
{
    // The rack stores the audio data byte for byte and restores it later;
    // the lines live in the owner's storage. A kernel restored from its bytes
    // (with the storage as it was) plays on exactly as it did.
    CabinetRig rig;
    rig.addSlot(0, 10, 1, 2);
    rig.addSlot(1, 16, 3, 4);
    rig.k().setParamRoom(1, 0.4f);
    rig.k().setParamDistance(1, 0.6f);
    rig.settle();
    rig.run(sine(8 * kPeriod, 300.0));
    std::vector<unsigned char> bytes(sizeof(VaneCabinet));
    std::memcpy(bytes.data(), static_cast<const void*>(&rig.k()), bytes.size());
    const std::vector<float> lines(rig.storage().data(), rig.storage().data() + rig.storage().size());

    const std::vector<float> tone = sine(kPeriod * 8, 300.0);
    const auto first = rig.run(tone);
    std::memcpy(static_cast<void*>(&rig.k()), bytes.data(), bytes.size());
    std::copy(lines.begin(), lines.end(), rig.storage().data());
    const auto again = rig.run(tone);
    for (size_t i = 0; i < tone.size(); ++i) {
        ASSERT_EQ(first.first[i], again.first[i]) << i;
        ASSERT_EQ(first.second[i], again.second[i]) << i;
    }
    EXPECT_GT(peakOf(first.first, 0, tone.size()), 0.01f);
}

TEST(CabinetKernel, BuffersPlayBitForBitAsSingleSamples)
{
    // A buffer whose voices do not move reads their gains and shelves as
    // they stand; while the level is learnt every increment is added. Blocks
    // of a control period and buffers of one frame with the learn
    // measurement on, through ramps and the still periods between them, with
    // an inverted phase and a hard pan (zero gains of either sign), give the
    // same bits: with one cabinet (whose frames go to the outputs without
    // the sums of several) and with two.
    const korvane_test::AudioThreadMode mode;
    for (int voices : {1, 2}) {
        CabinetRig buffered, single;
        std::mt19937 noise(7);
        std::uniform_real_distribution<float> spread(-0.3f, 0.3f);
        std::vector<float> take = sine(90 * kPeriod, 220.0);
        for (float& x : take)
            x += spread(noise);
        for (CabinetRig* rig : {&buffered, &single}) {
            rig->addSlot(0, 10, 1, 2);
            if (voices == 1) {
                rig->k().setParamPhase(0, true);
                continue;
            }
            rig->addSlot(1, 16, 3, 4);
            rig->k().setParamPhase(1, true);
            rig->k().setParamPan(1, 1.0f);
        }
        single.k().setLearnMeasuring(true);
        std::vector<float> outL, outR;
        std::vector<float> sampleL(take.size()), sampleR(take.size());
        const std::vector<float> none(take.size(), 0.0f);
        for (int p = 0; p < 90; ++p) {
            for (CabinetRig* rig : {&buffered, &single}) {
                if (p == 30) {
                    rig->k().setParamBass(0, 0.8f);
                    rig->k().setParamTreble(0, 0.2f);
                    rig->k().setParamVolume(1, 0.3f);
                }
                if (p == 60)
                    rig->k().setParamPan(0, 0.0f);
            }
            const size_t at = static_cast<size_t>(p) * kPeriod;
            std::vector<float> l(take.begin() + at, take.begin() + at + kPeriod), r(kPeriod, 0.0f), ol, orr;
            buffered.run(l, r, ol, orr);
            outL.insert(outL.end(), ol.begin(), ol.end());
            outR.insert(outR.end(), orr.begin(), orr.end());
            single.k().onControlRate();
            for (int i = 0; i < kPeriod; ++i) {
                const float* in[2] = {&take[at + i], &none[at + i]};
                float* frame[2] = {&sampleL[at + i], &sampleR[at + i]};
                single.k().processBuffer(in, frame, 1);
            }
        }
        ASSERT_EQ(0, std::memcmp(outL.data(), sampleL.data(), outL.size() * sizeof(float)));
        ASSERT_EQ(0, std::memcmp(outR.data(), sampleR.data(), outR.size() * sizeof(float)));
        EXPECT_GT(peakOf(outL, 0, outL.size()), 0.01f);
        EXPECT_GT(peakOf(outR, 0, outR.size()), 0.01f);
        // The meters' peaks, taken four frames at a time in the blocks.
        float meters[2][2];
        buffered.k().displayVolume(&meters[0][0], &meters[0][1]);
        single.k().displayVolume(&meters[1][0], &meters[1][1]);
        EXPECT_EQ(meters[0][0], meters[1][0]);
        EXPECT_EQ(meters[0][1], meters[1][1]);
        EXPECT_EQ(meters[0][0], peakOf(outL, 0, outL.size()));
        EXPECT_EQ(meters[0][1], peakOf(outR, 0, outR.size()));
    }
}

TEST(CabinetKernel, TheNearestVoicesRunReadsGiveTheLinesBits)
{
    // A run of pushes onto a full input line, read at a position below one
    // frame (and at -0 and NaN, which the line reads at 0): readNewestRun
    // from the run's frames and the newest before them gives readLinearRun's
    // bits, in both rounding modes, whether the run wraps the line's storage
    // or not. The frames hold zeros of both signs beside each other and
    // beside other values (where the fraction's own zero decides the sign),
    // a denormal and large values.
    const float samples[] = {0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.75f, -0.0f, 1e-40f, -2.5f, 0.0f, 3e30f, -3e30f, 0.1f};
    const int kinds = static_cast<int>(std::size(samples));
    const float positions[] = {0.0f, -0.0f, std::nanf(""), -3.0f, 1e-30f, 0.25f, 0.5f, 0.99999994f};
    for (bool audioMode : {false, true}) {
        std::unique_ptr<korvane_test::AudioThreadMode> mode(audioMode ? new korvane_test::AudioThreadMode : nullptr);
        for (int length : {29, 64}) {
            for (int n : {1, 5, 8, 13, length - 1}) {
                for (int before = length; before < 2 * length + 9; before += 3) {
                    std::vector<float> storage(static_cast<size_t>(length));
                    QZ::DSP::MonoDelayLine line;
                    line.attach(storage.data(), length);
                    for (int i = 0; i < before; ++i)
                        line.push(samples[(i * 5) % kinds]);
                    std::vector<float> history(static_cast<size_t>(n) + 1);
                    history[0] = line.at(0);
                    for (int k = 0; k < n; ++k)
                        history[static_cast<size_t>(k) + 1] = samples[(k + before) % kinds];
                    for (float back : positions) {
                        QZ::DSP::MonoDelayLine read = line;
                        ASSERT_TRUE(read.holdsRun(back, n));
                        read.pushRun(history.data() + 1, n);
                        std::vector<float> expected(static_cast<size_t>(n)), got(static_cast<size_t>(n), 7.0f);
                        read.readLinearRun(back, n, expected.data());
                        VaneCabinet::readNewestRun(history.data(), back, n, got.data());
                        ASSERT_EQ(0, std::memcmp(expected.data(), got.data(), expected.size() * sizeof(float)))
                            << "length " << length << ", run " << n << ", after " << before << " pushes, position "
                            << back << (audioMode ? ", rounding down" : "");
                    }
                }
            }
        }
    }
}

TEST(CabinetKernel, LinesFollowTheRateFormula)
{
    // 15 ms of input history and 45 ms of room at every rate up to 192 kHz
    // (the room lines hold 4096 at 48 kHz): the farthest cabinet and the
    // longest tap arrive whole.
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        CabinetRig rig(fs);
        rig.addSlot(0, VaneCabinet::kDIType);
        rig.addSlot(1, VaneCabinet::kDIType);
        rig.k().setParamDistance(0, 1.0f);
        rig.k().setParamRoom(0, 1.0f);
        rig.k().setParamPan(0, 1.0f);
        rig.k().setParamPan(1, 0.0f);
        rig.settle(2 * static_cast<int>(0.05f * fs / kPeriod + 0.5f) + 4);
        const size_t n = static_cast<size_t>(0.1f * fs);
        const auto out = rig.run(impulse(n));
        const size_t far = 3 + static_cast<size_t>(std::floor(0.015 * fs + 0.5));
        // Left: slot 1 undelayed. Right: slot 0 at its distance, its longest
        // tap (line B's last) after that.
        EXPECT_NEAR(out.first[3], 1.0f, 1e-6f) << fs;
        EXPECT_EQ(peakOf(out.second, 0, far), 0.0f) << fs;
        EXPECT_NEAR(out.second[far], 1.0f, 1e-6f) << fs;
        const size_t lastTap = far + static_cast<size_t>(fs * 0.04501862f) + 1;
        EXPECT_NE(out.second[lastTap], out.second[lastTap - 1]) << fs;
    }
}

}  // namespace VaneCabinet_test
