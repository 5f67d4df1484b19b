// What the VevozIdu kernel does: its supply laws, the volume knee, the bright
// and normal paths and the tone tilt, the speaker load at the input rate, a
// quiet resume, stability with hostile input, byte-copy round trips, and a
// voice of its own among the tube amplifiers.
#include "dsp/src/VaneAC30_DSP.h"
#include "dsp/src/VaneBassman_DSP.h"
#include "dsp/src/VaneJCM_DSP.h"
#include "dsp/src/VaneRectifier_DSP.h"
#include "dsp/src/VaneVevozIdu_DSP.h"
#include "dsp/src/VaneZeruz_DSP.h"

#include "TubeKernelTestSupport.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace VaneVevozIdu_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

constexpr float kRate = 44100.0f;
constexpr size_t kRun = 8820;    // 0.2 s per measurement
constexpr size_t kWindow = 4410; // the last 0.1 s
constexpr float kSmall = 0.003f;

using Setting = std::function<void(VaneVevozIdu&)>;

std::unique_ptr<VaneVevozIdu> prepared(const Setting& setting = [](VaneVevozIdu&) {}, float rate = kRate)
{
    auto kernel = std::make_unique<VaneVevozIdu>();
    prepareKernel(*kernel, rate);
    setting(*kernel);
    kernel->onControlRate();
    return kernel;
}

double gainAt(const Setting& setting, float frequency, float amplitude = kSmall)
{
    auto kernel = prepared(setting);
    const std::vector<float> out = runKernel(*kernel, sine(frequency, amplitude, kRate, kRun));
    return toneAmplitude(out, frequency, kRate, kWindow) / amplitude;
}

// Treble over bass in dB.
double trebleOverBass(const Setting& setting)
{
    return 20.0 * std::log10(gainAt(setting, 4000.0f) / gainAt(setting, 150.0f));
}

Setting brightOnly(float volume)
{
    return [volume](VaneVevozIdu& k) {
        k.setParamVolNormal(0.0f);
        k.setParamVolBright(volume);
    };
}

Setting normalOnly(float volume)
{
    return [volume](VaneVevozIdu& k) {
        k.setParamVolBright(0.0f);
        k.setParamVolNormal(volume);
    };
}

bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

TEST(VaneVevozIdu, VariacSetsBPlusAndThePlateScale)
{
    const struct {
        float variac;
        float bPlus;
        float plateScale;
    } cases[] = {
        {0.5f, 595.0f, 726.0f / 350.0f}, // the centre: k = 726 / 350 = 2.074
        {1.0f, 1190.0f, 726.0f / 700.0f},
        {0.25f, 297.5f, 726.0f / 175.0f},
        {0.0f, 1.0f, 14.52f}, // the floor; the node below 50 V keeps k at 14.52
    };
    for (const auto& c : cases) {
        auto kernel = prepared([&](VaneVevozIdu& k) { k.setParamVariac(c.variac); });
        EXPECT_FLOAT_EQ(kernel->bPlus(), c.bPlus) << c.variac;
        EXPECT_NEAR(kernel->model().fPlateScale, c.plateScale, 1e-5f * c.plateScale) << c.variac;
    }
    EXPECT_NEAR(prepared()->model().fPlateScale, 2.0743f, 1e-4f);
}

// The channel gain is 11.118749037824555 x the knob up to 0.045 and
// 1 / (2 - taper) above it; the two laws meet there, and the taper rises
// from 0 to 1.
TEST(VaneVevozIdu, VolumeKneeIsContinuous)
{
    auto gain = [](float knob) { return prepared(brightOnly(knob))->model().fChannelGain[0]; };
    EXPECT_NEAR(gain(0.045f), 0.045f * 11.118749037824555f, 1e-6f);
    EXPECT_NEAR(gain(0.04501f), gain(0.045f), 1e-4f);
    EXPECT_EQ(gain(0.0f), 0.0f);
    EXPECT_NEAR(gain(1.0f), 1.0f, 1e-5f);
    float previous = -1.0f;
    for (int i = 0; i <= 20; ++i) {
        const float taper = prepared(normalOnly(i / 20.0f))->model().fTaper[1];
        EXPECT_GT(taper, previous) << i;
        previous = taper;
    }
    EXPECT_NEAR(previous, 1.0f, 1e-5f);
}

TEST(VaneVevozIdu, BrightPathIsBrighterThanNormal)
{
    for (float volume : {0.3f, 0.6f})
        EXPECT_GT(trebleOverBass(brightOnly(volume)), trebleOverBass(normalOnly(volume)) + 3.0) << volume;
}

// The bright capacitor's lift fades as the bright volume rises.
TEST(VaneVevozIdu, BrightLiftFadesWithVolume)
{
    EXPECT_GT(trebleOverBass(brightOnly(0.3f)), trebleOverBass(brightOnly(1.0f)) + 3.0);
}

TEST(VaneVevozIdu, ToneTiltsTheResponse)
{
    for (const Setting& channel : {brightOnly(0.5f), normalOnly(0.5f)}) {
        auto withTone = [&](float tone) {
            return [&channel, tone](VaneVevozIdu& k) {
                channel(k);
                k.setParamTone(tone);
            };
        };
        EXPECT_GT(trebleOverBass(withTone(1.0f)), trebleOverBass(withTone(0.0f)) + 4.0);
    }
}

TEST(VaneVevozIdu, VolumesAtZeroAreSilent)
{
    const double open = gainAt([](VaneVevozIdu&) {}, 440.0f, 0.1f);
    const double muted = gainAt(
        [](VaneVevozIdu& k) {
            k.setParamVolBright(0.0f);
            k.setParamVolNormal(0.0f);
        },
        440.0f, 0.1f);
    EXPECT_LT(muted, 1e-3 * open);
}

// The load's sections come from the row with the bilinear constant of the
// input rate; cabinet 16 and the rotators 21 to 24 weaken one section.
TEST(VaneVevozIdu, SpeakerLoadRunsAtTheInputRate)
{
    float row[24];
    std::memcpy(row, kResonantSpeakerRow, sizeof row);
    row[17] = 0.2f; // section 1 on
    row[23] = 1.5f;
    const struct {
        int type;
        float gain0;
        float gain1;
    } cases[] = {{3, row[8], row[17]},          {16, row[8], 0.55f * row[17]}, {21, 0.5f * row[8], row[17]},
                 {22, 0.5f * row[8], row[17]}, {23, 0.5f * row[8], row[17]},  {24, 0.5f * row[8], row[17]},
                 {25, 0.0f, 0.0f}};
    for (float rate : {44100.0f, 96000.0f}) {
        SpeakerLoad expected;
        expected.setFromRow(row, rate / static_cast<float>(M_PI), rate * 7.936502e-5f);
        for (const auto& c : cases) {
            auto kernel = prepared([](VaneVevozIdu&) {}, rate);
            kernel->setCabinetImpedance(c.type, row);
            kernel->onControlRate();
            const SpeakerLoad& load = kernel->speakerLoad();
            EXPECT_FLOAT_EQ(load.vGain.lane(0), c.gain0) << c.type;
            EXPECT_FLOAT_EQ(load.vGain.lane(1), c.gain1) << c.type;
            if (c.type == tSpeakerRow::c_iDirectBox) {
                EXPECT_FLOAT_EQ(kernel->outputCoupling(), 0.00439632684f);
                continue;
            }
            EXPECT_FLOAT_EQ(kernel->outputCoupling(), 0.00439632684f * 1.5f) << c.type;
            for (int lane = 0; lane < 3; ++lane) {
                EXPECT_NEAR(load.vA1.lane(lane), expected.vA1.lane(lane), 1e-6f) << c.type << " " << rate;
                EXPECT_NEAR(load.vA2.lane(lane), expected.vA2.lane(lane), 1e-6f) << c.type << " " << rate;
            }
        }
    }
}

// The row's resonance shows at its frequency whatever the sample rate.
TEST(VaneVevozIdu, SpeakerRowRaisesItsResonanceAtEveryRate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        auto level = [rate](const float* row, float frequency) {
            auto kernel = prepared([](VaneVevozIdu&) {}, rate);
            kernel->setCabinetImpedance(row != nullptr ? 3 : 0, row);
            const size_t frames = static_cast<size_t>(0.3f * rate);
            const auto out = runKernel(*kernel, sine(frequency, kSmall, rate, frames));
            return toneAmplitude(out, frequency, rate, frames / 3);
        };
        const double atResonance = level(kResonantSpeakerRow, kResonanceHz) / level(nullptr, kResonanceHz);
        const double above = level(kResonantSpeakerRow, 2000.0f) / level(nullptr, 2000.0f);
        EXPECT_GT(atResonance, 1.5 * above) << rate;
    }
}

// After a resume on silence the output makes no thump above the kernel's own
// steady hum at any setting; at the variac's centre and ends the stages and
// the reservoir also stay where the resume put them (at the extremes of sag
// and response the reservoir's ripple moves its mean a few per cent, slowly
// and silently).
TEST(VaneVevozIdu, NoThumpAtResume)
{
    const double signal = gainAt([](VaneVevozIdu&) {}, 440.0f, 0.1f) * 0.1;
    const struct {
        const char* what;
        Setting setting;
        bool holds;
    } cases[] = {{"defaults", [](VaneVevozIdu&) {}, true},
                 {"variac 0", [](VaneVevozIdu& k) { k.setParamVariac(0.0f); }, true},
                 {"variac 1", [](VaneVevozIdu& k) { k.setParamVariac(1.0f); }, true},
                 {"hot, fast, stiff",
                  [](VaneVevozIdu& k) {
                      k.setParamBias(0.0f);
                      k.setParamResponse(1.0f);
                      k.setParamSag(0.0f);
                  },
                  false},
                 {"cold, slow, saggy",
                  [](VaneVevozIdu& k) {
                      k.setParamVariac(0.8f);
                      k.setParamBias(1.0f);
                      k.setParamResponse(0.0f);
                      k.setParamSag(1.0f);
                  },
                  false}};
    for (const auto& c : cases) {
        auto kernel = prepared(c.setting);
        kernel->resume();
        kernel->onControlRate();
        const Vec4 plates = kernel->stages().vPlate;
        const float reservoir = kernel->supply().fReservoir;
        const std::vector<float> start = runKernel(*kernel, silence(22050));
        const std::vector<float> later = runKernel(*kernel, silence(22050));
        EXPECT_LT(peak(start), 1.5 * peak(later) + 0.005 * signal) << c.what;
        if (!c.holds)
            continue;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(kernel->stages().vPlate.lane(lane), plates.lane(lane), 0.03f * plates.lane(lane) + 1e-3f)
                << c.what << " plate " << lane;
        EXPECT_NEAR(kernel->supply().fReservoir, reservoir, 0.03f * reservoir + 1e-3f) << c.what;
    }
    // At the defaults the reservoir rests at 0.5251412 / 0.74 of B+.
    EXPECT_NEAR(prepared()->supply().fReservoir, 595.0f * 0.5251412f / 0.74f, 0.5f);
}

TEST(VaneVevozIdu, StableWithHostileInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::function<float(size_t)> sample;
    } cases[] = {
        {"silence", [](size_t) { return 0.0f; }},
        {"DC", [](size_t) { return 1.0f; }},
        {"full-scale square", [](size_t i) { return (i / 50) % 2 != 0 ? 1.0f : -1.0f; }},
        {"NaN and infinities", [&](size_t i) { return i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf); }},
    };
    const Setting settings[] = {[](VaneVevozIdu&) {},
                                [](VaneVevozIdu& k) {
                                    k.setParamVolBright(1.0f);
                                    k.setParamVolNormal(1.0f);
                                    k.setParamVariac(0.0f);
                                    k.setParamSag(1.0f);
                                    k.setParamBias(1.0f);
                                },
                                [](VaneVevozIdu& k) {
                                    k.setParamVolBright(1.0f);
                                    k.setParamVariac(1.0f);
                                    k.setParamResponse(1.0f);
                                    k.setParamBias(0.0f);
                                }};
    // After the input stops, the kernel returns to what it gives on silence
    // alone (its hum), whatever it was fed.
    for (const Setting& setting : settings) {
        const std::vector<float> quiet = runKernel(*prepared(setting), silence(33075));
        const float hum = peak(quiet, quiet.size() - 4410);
        for (const auto& c : cases) {
            auto kernel = prepared(setting);
            std::vector<float> input(11025);
            for (size_t i = 0; i < input.size(); ++i)
                input[i] = c.sample(i);
            const std::vector<float> loud = runKernel(*kernel, input);
            const std::vector<float> after = runKernel(*kernel, silence(22050));
            EXPECT_TRUE(allFinite(loud)) << c.what;
            EXPECT_LT(peak(loud), 10.0f) << c.what;
            EXPECT_TRUE(allFinite(after)) << c.what;
            EXPECT_LT(peak(after, after.size() - 4410), 1.5f * hum + 0.002f) << c.what;
        }
    }
}

TEST(VaneVevozIdu, BrokenInputIsReadAsSilence)
{
    std::vector<float> clean = sine(440.0f, 0.2f, kRate, 4096);
    std::vector<float> broken = clean;
    for (size_t i = 100; i < clean.size(); i += 97) {
        clean[i] = 0.0f;
        broken[i] = (i % 2) != 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    }
    EXPECT_EQ(runKernel(*prepared(), clean), runKernel(*prepared(), broken));
}

// A byte copy of a running kernel (the rack's store and restore of audio
// data) is the same kernel: stored again it gives the same bytes, and it
// plays on exactly like the original.
TEST(VaneVevozIdu, ByteCopyRoundTrip)
{
    auto original = prepared([](VaneVevozIdu& k) {
        k.setParamTone(0.8f);
        k.setParamVolBright(0.7f);
    });
    original->setCabinetImpedance(3, kResonantSpeakerRow);
    runKernel(*original, sine(330.0f, 0.5f, kRate, 3000));

    std::vector<unsigned char> saved(sizeof(VaneVevozIdu));
    std::memcpy(saved.data(), static_cast<const void*>(original.get()), saved.size());
    void* storage = ::operator new(sizeof(VaneVevozIdu), std::align_val_t(alignof(VaneVevozIdu)));
    std::memcpy(storage, saved.data(), saved.size());
    auto* restored = static_cast<VaneVevozIdu*>(storage);
    EXPECT_EQ(std::memcmp(storage, saved.data(), saved.size()), 0);

    const std::vector<float> more = sine(550.0f, 0.5f, kRate, 5000);
    EXPECT_EQ(runKernel(*original, more), runKernel(*restored, more));
    ::operator delete(storage, std::align_val_t(alignof(VaneVevozIdu)));
}

TEST(VaneVevozIdu, RampLastsAtLeastOneTick)
{
    const struct {
        float rate;
        int period;
        int ticks;
    } cases[] = {{44100.0f, 128, 7}, {48000.0f, 128, 8}, {8000.0f, 4096, 1}};
    for (const auto& c : cases) {
        auto kernel = std::make_unique<VaneVevozIdu>();
        startDSPOnce();
        kernel->init();
        kernel->m_fSampleRate = c.rate;
        kernel->m_iControlPeriod = c.period;
        kernel->updateRateDependantValues();
        kernel->onControlRate();
        EXPECT_EQ(kernel->ramp().clock().length(), c.ticks) << c.rate;
    }
}

// At their defaults the VevozIdu and each of the other tube amplifiers differ
// in small-signal response.
TEST(VaneVevozIdu, DiffersFromTheOtherAmpsAtDefaults)
{
    const float probes[] = {80.0f, 500.0f, 2000.0f, 5000.0f};
    auto responseOf = [&](auto kernelType) {
        using Kernel = typename decltype(kernelType)::type;
        std::vector<double> dB;
        for (float f : probes) {
            auto kernel = std::make_unique<Kernel>();
            prepareKernel(*kernel, kRate);
            const auto out = runKernel(*kernel, sine(f, kSmall, kRate, kRun));
            dB.push_back(20.0 * std::log10(toneAmplitude(out, f, kRate, kWindow) / kSmall));
        }
        return dB;
    };
    const std::vector<double> own = responseOf(std::type_identity<VaneVevozIdu>());
    const struct {
        const char* name;
        std::vector<double> dB;
    } others[] = {{"Zeruz", responseOf(std::type_identity<VaneZeruz>())},
                  {"AC30", responseOf(std::type_identity<VaneAC30>())},
                  {"Bassman", responseOf(std::type_identity<VaneBassman>())},
                  {"JCM", responseOf(std::type_identity<VaneJCM>())},
                  {"Rectifier", responseOf(std::type_identity<VaneRectifier>())}};
    for (const auto& other : others) {
        double largest = 0.0;
        for (size_t p = 0; p < own.size(); ++p)
            largest = std::max(largest, std::fabs(own[p] - other.dB[p]));
        EXPECT_GT(largest, 1.0) << other.name;
    }
}

}  // namespace VaneVevozIdu_test
