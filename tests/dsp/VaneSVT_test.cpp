#include "dsp/src/VaneSVT_DSP.h"

#include "TubeKernelTestSupport.h"
#include "dsp/src/Biquad_DSP.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace VaneSVT_test {

using namespace korvane_test;
using QZ::DSP::VaneSVT;

namespace {

enum { G0, G1, G2, G3, g0, g1, g2, g3 };

constexpr float kRate = 44100.0f;
constexpr double kTwoPi = 2.0 * M_PI;

// Where the bilinear map without prewarping puts an analog frequency.
double digitalHz(double analogHz, double rate = kRate)
{
    return rate / M_PI * std::atan(M_PI * analogHz / rate);
}

// |H| of a section with its gain, at f hertz.
double sectionResponse(const VaneSVT::tSection& s, double gain, double hertz, double rate = kRate)
{
    return gain * QZ::DSP::Biquad::magnitude(1.0, s.a, s.d, -s.b, -s.c, kTwoPi * hertz / rate);
}

double dB(double gain)
{
    return 20.0 * std::log10(gain);
}

using Setting = std::function<void(VaneSVT&)>;

void (VaneSVT::*const kBandSetters[VaneSVT::c_iBands])(float) = {
    &VaneSVT::setParamGraphic40Hz,  &VaneSVT::setParamGraphic90Hz, &VaneSVT::setParamGraphic180Hz,
    &VaneSVT::setParamGraphic300Hz, &VaneSVT::setParamGraphic500Hz, &VaneSVT::setParamGraphic1kHz,
    &VaneSVT::setParamGraphic2kHz,  &VaneSVT::setParamGraphic4kHz, &VaneSVT::setParamGraphic10kHz};

// The small-signal level (dB) at `hertz` of a settled kernel with a setting.
double smallSignalLevel(const Setting& setting, double hertz)
{
    auto kernel = kernelWith<VaneSVT>(setting);
    const std::vector<float> out = runKernel(*kernel, sine(static_cast<float>(hertz), 0.002f, kRate, 8820));
    return dB(toneAmplitude(out, hertz, kRate, 4410));
}

// The change (dB) a setting makes at `hertz` against the defaults.
double changeAt(const Setting& setting, double hertz)
{
    static std::map<double, double> s_defaults;
    auto found = s_defaults.find(hertz);
    if (found == s_defaults.end())
        found = s_defaults.emplace(hertz, smallSignalLevel([](VaneSVT&) {}, hertz)).first;
    return smallSignalLevel(setting, hertz) - found->second;
}

} // namespace

TEST(VaneSVT, SetterLaws)
{
    expectTargets<VaneSVT>({
        {"stage-1 input", [](VaneSVT&) {}, G0, 0.735, 1e-7},
        {"gain 1", [](VaneSVT& k) { k.setParamGain(1.0f); }, G1, (1.0 - 0.0396278) * 0.5855022, 1e-4},
        {"gain 1, bright",
         [](VaneSVT& k) {
             k.setParamGain(1.0f);
             k.setParamBright(true);
         },
         G1, 0.4650644 * (1.0 - 0.0396278), 1e-4},
        {"gain 0", [](VaneSVT& k) { k.setParamGain(0.0f); }, G1, 0.0, 1e-5},
        {"drive 0", [](VaneSVT& k) { k.setParamDrive(0.0f); }, G2, -1.13501 * dBToGain(-19.5), 1e-4},
        {"drive 1, ultra lo",
         [](VaneSVT& k) {
             k.setParamDrive(1.0f);
             k.setParamUltraLo(true);
         },
         G2, -1.2589 * dBToGain(-17.0), 1e-4},
        {"drive boost at 1", [](VaneSVT& k) { k.setParamDrive(1.0f); }, g0, dBToGain(15.35), 1e-2},
        {"ultra lo", [](VaneSVT& k) { k.setParamUltraLo(true); }, g1, 2.1134889, 1e-6},
        {"ultra hi", [](VaneSVT& k) { k.setParamUltraHi(true); }, g2, 1.54881, 1e-6},
        {"bright", [](VaneSVT& k) { k.setParamBright(true); }, g3, 0.7943, 1e-6},
        {"no bright", [](VaneSVT&) {}, g3, 0.0, 0.0},
    });
    auto drive = kernelWith<VaneSVT>([](VaneSVT& k) { k.setParamDrive(1.0f); });
    EXPECT_NEAR(cornerHz(*drive, drive->stage2OutputCorner()), 4434.9, 5.0);
    EXPECT_NEAR(drive->model().fDriveComp, (1.0 - 0.469) * 0.0354813, 1e-7);
    auto bright = kernelWith<VaneSVT>([](VaneSVT& k) {
        k.setParamBright(true);
        k.setParamUltraLo(true);
    });
    EXPECT_NEAR(cornerHz(*bright, bright->stage2FeedbackCorner()), 4.861, 0.01);
    EXPECT_NEAR(cornerHz(*bright, bright->ultraLoCorner()), 233.082, 0.1);
    auto plain = kernelWith<VaneSVT>([](VaneSVT&) {});
    EXPECT_EQ(plain->stage2FeedbackCorner(), 1.0f);
    EXPECT_EQ(plain->ultraLoCorner(), 1.0f);
}

// The sections as designed: the shelf gives B below and T above, the
// bypass lifts the top by (T + 1) / T, peaks reach their decibels at their
// centres.
TEST(VaneSVT, SectionDesigns)
{
    auto bassy = kernelWith<VaneSVT>([](VaneSVT& k) {
        k.setParamBass(1.0f);
        k.setParamTreble(0.0f);
    });
    const VaneSVT::tModel& m = bassy->model();
    EXPECT_NEAR(dB(sectionResponse(bassy->sectionTarget(0), m.fShelfGain, 10.0)), 15.0, 0.3);
    EXPECT_NEAR(dB(sectionResponse(bassy->sectionTarget(0), m.fShelfGain, 15000.0)), -19.0, 0.6);
    EXPECT_NEAR(dB(sectionResponse(bassy->sectionTarget(1), m.fBypassGain, 50.0)), 0.0, 0.05);
    const double lift = dB((m.fTreble + 1.0) / m.fTreble);
    EXPECT_NEAR(lift, 19.9, 0.05);
    EXPECT_NEAR(dB(sectionResponse(bassy->sectionTarget(1), m.fBypassGain, 20000.0)), lift, 1.5);

    // A band at 1 boosts by its own range; its gain goes into G3 only while
    // the equaliser is on.
    const struct {
        int band;
        float centreHz, range;
    } bands[] = {{0, 41.2f, 11.3f}, {4, 493.9f, 10.6f}, {8, 12543.9f, 12.4f}};
    for (const auto& b : bands) {
        auto kernel = kernelWith<VaneSVT>([&](VaneSVT& k) {
            k.setParamGraphicOn(true);
            (k.*kBandSetters[b.band])(1.0f);
        });
        const VaneSVT::tSection section = kernel->sectionTarget(3 + b.band);
        EXPECT_NEAR(dB(sectionResponse(section, kernel->model().fBandGain[b.band], digitalHz(b.centreHz))), b.range, 0.1)
            << b.centreHz;
    }
    auto mid = kernelWith<VaneSVT>([](VaneSVT& k) {
        k.setParamMid(1.0f);
        k.setParamMidFreq(0.5f);
    });
    EXPECT_NEAR(dB(sectionResponse(mid->sectionTarget(2), mid->model().fMidGain, digitalHz(800.0))), 10.7, 0.1);
}

// The level (dB) of the running section cascade with the output gain G3,
// from the section targets.
double cascadeDB(const VaneSVT& k, double hertz)
{
    double level = dB(k.ramp().target(G3));
    const int sections = 4 * k.model().iTargetVectors;
    for (int s = 0; s < sections; ++s)
        level += dB(sectionResponse(k.sectionTarget(s), 1.0, hertz));
    return level;
}

struct tDesignedCase {
    const char* what;
    Setting set;
    std::vector<double> hertz;
};

// Each setting changes the small-signal response of the whole kernel as its
// sections and output gain say.
void expectDesignedChanges(const std::vector<tDesignedCase>& cases)
{
    auto defaults = kernelWith<VaneSVT>([](VaneSVT&) {});
    for (const tDesignedCase& c : cases) {
        auto changed = kernelWith<VaneSVT>(c.set);
        for (double hertz : c.hertz) {
            const double designed = cascadeDB(*changed, hertz) - cascadeDB(*defaults, hertz);
            EXPECT_NEAR(changeAt(c.set, hertz), designed, 0.3) << c.what << " at " << hertz << " Hz";
        }
    }
}

TEST(VaneSVT, ToneControlsChangeTheResponseAsDesigned)
{
    expectDesignedChanges({
        {"bass up", [](VaneSVT& k) { k.setParamBass(1.0f); }, {40.0, 3000.0}},
        {"treble down", [](VaneSVT& k) { k.setParamTreble(0.0f); }, {2500.0, 12000.0}},
        {"mid up, mid frequency low",
         [](VaneSVT& k) {
             k.setParamMid(1.0f);
             k.setParamMidFreq(0.0f);
         },
         {200.0}},
    });
    EXPECT_NEAR(changeAt([](VaneSVT& k) { k.setParamBass(1.0f); }, 40.0), 13.0, 2.0);
}

TEST(VaneSVT, EqualiserChangesTheResponseAsDesigned)
{
    expectDesignedChanges({
        {"40 Hz band up",
         [](VaneSVT& k) {
             k.setParamGraphicOn(true);
             k.setParamGraphic40Hz(1.0f);
         },
         {41.2, 500.0}},
        {"4 kHz band down, EQ volume up",
         [](VaneSVT& k) {
             k.setParamGraphicOn(true);
             k.setParamGraphic4kHz(0.0f);
             k.setParamGraphicVolume(1.0f);
         },
         {digitalHz(4434.9)}},
        {"EQ volume ignored while the equaliser is off", [](VaneSVT& k) { k.setParamGraphicVolume(1.0f); }, {500.0}},
    });
}

// The preamplifier's switches lift their band against the rest: Ultra Lo
// the lows against a scooped middle, Ultra Hi and Bright the top.
TEST(VaneSVT, SwitchesActInTheirBands)
{
    const struct {
        const char* what;
        Setting set;
        double inBand, outOfBand, atLeast;
    } cases[] = {
        {"ultra lo", [](VaneSVT& k) { k.setParamUltraLo(true); }, 40.0, 1000.0, 2.0},
        {"ultra hi", [](VaneSVT& k) { k.setParamUltraHi(true); }, 6000.0, 300.0, 3.0},
        {"bright", [](VaneSVT& k) { k.setParamBright(true); }, 6000.0, 100.0, 3.0},
    };
    for (const auto& c : cases)
        EXPECT_GT(changeAt(c.set, c.inBand) - changeAt(c.set, c.outOfBand), c.atLeast) << c.what;
}

// With every band and the EQ volume at mid travel the equaliser changes
// nothing; switched on it runs all three section vectors once the ramp is
// over, switched off only the first again.
TEST(VaneSVT, NeutralEqualiserAndItsSwitch)
{
    auto off = kernelWith<VaneSVT>([](VaneSVT&) {});
    auto on = kernelWith<VaneSVT>([](VaneSVT& k) { k.setParamGraphicOn(true); });
    const std::vector<float> in = sine(300.0f, 0.05f, kRate, 8192);
    const std::vector<float> a = runKernel(*off, in);
    const std::vector<float> b = runKernel(*on, in);
    double worst = 0.0;
    for (size_t i = 2048; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    EXPECT_LT(worst, 1e-4 * peak(a));
    EXPECT_EQ(on->activeVectors(), 3);
    EXPECT_EQ(off->activeVectors(), 1);

    auto kernel = kernelWith<VaneSVT>([](VaneSVT&) {});
    runKernel(*kernel, silence(128 * 10));
    kernel->setParamGraphicOn(true);
    kernel->setParamGraphic1kHz(1.0f);
    kernel->onControlRate();
    EXPECT_EQ(kernel->activeVectors(), 1); // during the ramp
    runKernel(*kernel, silence(128 * 7));
    EXPECT_EQ(kernel->activeVectors(), 3);
    kernel->setParamGraphicOn(false);
    runKernel(*kernel, silence(128 * 8));
    EXPECT_EQ(kernel->activeVectors(), 1);
}

TEST(VaneSVT, DriveRaisesHarmonics)
{
    auto harmonics = [](float drive) {
        auto kernel = kernelWith<VaneSVT>([&](VaneSVT& k) {
            k.setParamDrive(drive);
            k.setParamGain(1.0f);
        });
        const std::vector<float> out = runKernel(*kernel, sine(110.0f, 0.3f, kRate, 22050));
        return harmonicRatio(out, 110.0, kRate, 8820);
    };
    EXPECT_GT(harmonics(1.0f), 1.5 * harmonics(0.0f));
}

// Without a row or with the D.I. box the load is flat and Kc is 1; a row's
// last value goes into the output gain; at the input rate.
TEST(VaneSVT, SpeakerLoadAtTheInputRate)
{
    auto kernel = kernelWith<VaneSVT>([](VaneSVT&) {});
    const float flatG3 = kernel->ramp().target(G3);
    kernel->setCabinetImpedance(3, kResonantSpeakerRow);
    kernel->onControlRate();
    EXPECT_FLOAT_EQ(kernel->model().fCabinetLevel, kResonantSpeakerRow[23]);
    EXPECT_NEAR(kernel->ramp().target(G3), flatG3 * kResonantSpeakerRow[23], 1e-6 * flatG3);
    const std::vector<float> low = runKernel(*kernel, sine(kResonanceHz, 0.002f, kRate, 22050));
    kernel->setCabinetImpedance(25, kResonantSpeakerRow);
    kernel->onControlRate();
    EXPECT_EQ(kernel->model().fCabinetLevel, 1.0f);
    EXPECT_EQ(kernel->speakerLoad().vGain.lane(2), 1.0f);
    EXPECT_GT(toneAmplitude(low, kResonanceHz, kRate, 8820), 0.0);
}

// After resume on silence the output starts at 0 and stays small while the
// gains fade in over S control periods (7 at 44.1 kHz).
TEST(VaneSVT, ResumeFadesInWithoutAStep)
{
    auto kernel = kernelWith<VaneSVT>([](VaneSVT&) {});
    const std::vector<float> out = runKernel(*kernel, silence(128 * 6));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_LT(kernel->ramp().current(0).lane(G3), kernel->ramp().target(G3));
    runKernel(*kernel, silence(128 * 2));
    EXPECT_EQ(kernel->ramp().current(0).lane(G3), kernel->ramp().target(G3));
    float step = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        step = std::max(step, std::fabs(out[i] - out[i - 1]));
    EXPECT_LT(step, 0.01f);
}

TEST(VaneSVT, StableWithHostileInput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> inputs = {
        silence(8192), std::vector<float>(8192, 1.0f), sine(80.0f, 1.0f, kRate, 8192),
        std::vector<float>(8192, std::numeric_limits<float>::quiet_NaN()), std::vector<float>(8192, inf)};
    for (const std::vector<float>& in : inputs) {
        auto kernel = kernelWith<VaneSVT>([](VaneSVT& k) {
            k.setParamGraphicOn(true);
            k.setParamDrive(1.0f);
            k.setParamGain(1.0f);
        });
        for (float v : runKernel(*kernel, in))
            ASSERT_TRUE(std::isfinite(v));
    }
}

}  // namespace VaneSVT_test
