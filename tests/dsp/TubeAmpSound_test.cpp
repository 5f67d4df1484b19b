// What the tube amplifiers do to signals: each holds its operating point
// after a resume, its tone controls tilt the small-signal response towards
// their band, its drive controls add harmonics, its volumes cut the signal,
// and it compresses above a knee.
#include "dsp/src/RadoZev_DSP.h"
#include "dsp/src/VaneAC30_DSP.h"
#include "dsp/src/VaneBassman_DSP.h"
#include "dsp/src/VaneFender_DSP.h"
#include "dsp/src/VaneJCM_DSP.h"
#include "dsp/src/VaneRectifier_DSP.h"
#include "dsp/src/VaneSVT_DSP.h"
#include "dsp/src/VaneZeruz_DSP.h"

#include "TubeKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TubeAmpSound_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// At this rate the window holds a tenth of a second, so a frequency that is a multiple of 10 Hz
// fits whole periods into it: 80 Hz makes 8 and 440 Hz makes 44. The frequencies used below all
// keep to this; a new one should too.
constexpr float kRate = 44100.0f;
constexpr size_t kRun = 8820;      // 0.2 s per measurement
constexpr size_t kWindow = 4410;   // the last 0.1 s
constexpr float kSmall = 0.003f;   // a small signal
constexpr float kDriven = 0.05f;   // a signal that the drive controls shape

// Runs after voice() in playSine, so a setting may override what the voicing chose.
template <class K>
using Setting = std::function<void(K&)>;

template <class K>
struct ToneCase {
    std::string name;
    std::function<void(K&, float)> set;
    float band;      // where the control acts
    float elsewhere; // where it acts less
    // The measured dB change is multiplied by this, so one set of limits serves controls that work
    // either way.
    int direction;   // +1: turning it up raises the band
};

// Each setting gets its own fresh kernel, so nothing carries over from gentle to hard and each
// must set all it needs.
template <class K>
struct DriveCase {
    std::string name;
    Setting<K> gentle;
    Setting<K> hard;
};

// The typed tests reach a model only through these static members: the kernel type, its voicing,
// its tone and drive cases, and a way to silence it. A model that joins AllAmps needs them all.
struct ZeruzTraits {
    using Kernel = VaneZeruz;
    static void voice(Kernel&) {}
    static std::vector<ToneCase<Kernel>> tones()
    {
        return {{"Bass", [](Kernel& k, float v) { k.setParamBass(v); }, 80, 8000, +1},
                {"Mid", [](Kernel& k, float v) { k.setParamMid(v); }, 2000, 80, +1},
                {"Treble", [](Kernel& k, float v) { k.setParamTreble(v); }, 8000, 80, +1},
                {"Presence", [](Kernel& k, float v) { k.setParamPresence(v); }, 2000, 80, +1}};
    }
    static std::vector<DriveCase<Kernel>> drives()
    {
        // The returned closure holds v by value, because the outer call has ended by the time the
        // setting runs. The other volume stays at 0 in both settings, so the two runs differ only
        // in the volume under test.
        auto bright = [](float v) {
            return [v](Kernel& k) {
                k.setParamVolume2(0.0f);
                k.setParamVolume1(v);
            };
        };
        auto warm = [](float v) {
            return [v](Kernel& k) {
                k.setParamVolume1(0.0f);
                k.setParamVolume2(v);
            };
        };
        return {{"Bright Volume", bright(0.2f), bright(1.0f)}, {"Warm Volume", warm(0.2f), warm(1.0f)}};
    }
    static void mute(Kernel& k)
    {
        k.setParamVolume1(0.0f);
        k.setParamVolume2(0.0f);
    }
};

struct AC30Traits {
    using Kernel = VaneAC30;
    static void voice(Kernel&) {}
    static std::vector<ToneCase<Kernel>> tones()
    {
        // Tone Cut lowers its band when turned up, hence -1: a change of -6 dB at 8000 Hz then
        // counts as +6 dB.
        return {{"Bass", [](Kernel& k, float v) { k.setParamBass(v); }, 80, 8000, +1},
                {"Treble", [](Kernel& k, float v) { k.setParamTreble(v); }, 8000, 80, +1},
                {"Tone Cut", [](Kernel& k, float v) { k.setParamToneCut(v); }, 8000, 80, -1}};
    }
    static std::vector<DriveCase<Kernel>> drives()
    {
        // The Normal Volume case sets the Brilliant Volume to 0 in both settings, while the
        // Brilliant Volume case leaves the Normal Volume at its default.
        return {{"Brilliant Volume", [](Kernel& k) { k.setParamBrilliantVolume(0.2f); },
                 [](Kernel& k) { k.setParamBrilliantVolume(1.0f); }},
                {"Normal Volume",
                 [](Kernel& k) {
                     k.setParamBrilliantVolume(0.0f);
                     k.setParamNormalVolume(0.2f);
                 },
                 [](Kernel& k) {
                     k.setParamBrilliantVolume(0.0f);
                     k.setParamNormalVolume(1.0f);
                 }}};
    }
    static void mute(Kernel& k)
    {
        k.setParamNormalVolume(0.0f);
        k.setParamBrilliantVolume(0.0f);
    }
};

struct BassmanTraits {
    using Kernel = VaneBassman;
    static void voice(Kernel&) {}
    static std::vector<ToneCase<Kernel>> tones()
    {
        return {{"Bass", [](Kernel& k, float v) { k.setParamBass(v); }, 80, 8000, +1},
                {"Mid", [](Kernel& k, float v) { k.setParamMid(v); }, 2000, 80, +1},
                {"Treble", [](Kernel& k, float v) { k.setParamTreble(v); }, 8000, 80, +1},
                {"Presence", [](Kernel& k, float v) { k.setParamPresence(v); }, 2000, 80, +1}};
    }
    static std::vector<DriveCase<Kernel>> drives()
    {
        return {{"Volume Bright", [](Kernel& k) { k.setParamVolBright(0.2f); }, [](Kernel& k) { k.setParamVolBright(1.0f); }},
                {"Volume Normal", [](Kernel& k) { k.setParamVolNormal(0.2f); }, [](Kernel& k) { k.setParamVolNormal(1.0f); }}};
    }
    static void mute(Kernel& k)
    {
        k.setParamVolBright(0.0f);
        k.setParamVolNormal(0.0f);
    }
};

struct JCMTraits {
    using Kernel = VaneJCM;
    static void voice(Kernel&) {}
    static std::vector<ToneCase<Kernel>> tones()
    {
        return {{"Bass", [](Kernel& k, float v) { k.setParamBass(v); }, 80, 8000, +1},
                {"Mid", [](Kernel& k, float v) { k.setParamMid(v); }, 1000, 80, +1},
                {"Treble", [](Kernel& k, float v) { k.setParamTreble(v); }, 8000, 80, +1},
                {"Presence", [](Kernel& k, float v) { k.setParamPresence(v); }, 2000, 80, +1}};
    }
    static std::vector<DriveCase<Kernel>> drives()
    {
        // An empty setting means the kernel as voice() leaves it, so Boost is measured against the
        // defaults.
        return {{"Pre Amp Volume", [](Kernel& k) { k.setParamPreVolume(0.2f); }, [](Kernel& k) { k.setParamPreVolume(1.0f); }},
                {"Boost", [](Kernel&) {}, [](Kernel& k) { k.setParamHiGain(true); }}};
    }
    static void mute(Kernel& k) { k.setParamPreVolume(0.0f); }
};

struct RectifierTraits {
    using Kernel = VaneRectifier;
    // The runs of this model start in Clean unless their setting picks another mode.
    static void voice(Kernel& k) { k.setParamMode(VaneRectifier::eClean); }
    static std::vector<ToneCase<Kernel>> tones()
    {
        return {{"Bass", [](Kernel& k, float v) { k.setParamBass(v); }, 80, 8000, +1},
                {"Mid", [](Kernel& k, float v) { k.setParamMid(v); }, 1000, 80, +1},
                {"Treble", [](Kernel& k, float v) { k.setParamTreble(v); }, 8000, 80, +1},
                {"Presence", [](Kernel& k, float v) { k.setParamPresence(v); }, 2000, 80, +1}};
    }
    static std::vector<DriveCase<Kernel>> drives()
    {
        // Gain is measured in Clean, and the empty gentle setting of the second case relies on
        // voice() having chosen Clean. The last case replaces that mode on both sides.
        return {{"Gain", [](Kernel& k) { k.setParamGain(0.2f); }, [](Kernel& k) { k.setParamGain(1.0f); }},
                {"Vintage against Clean", [](Kernel&) {}, [](Kernel& k) { k.setParamMode(VaneRectifier::eVintage); }},
                {"Modern against Raw", [](Kernel& k) { k.setParamMode(VaneRectifier::eRaw); },
                 [](Kernel& k) { k.setParamMode(VaneRectifier::eModern); }}};
    }
    static void mute(Kernel& k) { k.setParamMaster(0.0f); }
};

struct FenderTraits {
    using Kernel = VaneFender;
    static void voice(Kernel&) {}
    // Its Mid scales the whole tone band, so it tilts nothing.
    static std::vector<ToneCase<Kernel>> tones()
    {
        return {{"Bass", [](Kernel& k, float v) { k.setParamBass(v); }, 80, 8000, +1},
                {"Treble", [](Kernel& k, float v) { k.setParamTreble(v); }, 8000, 80, +1}};
    }
    static std::vector<DriveCase<Kernel>> drives()
    {
        return {{"Volume", [](Kernel& k) { k.setParamVolume(0.2f); }, [](Kernel& k) { k.setParamVolume(1.0f); }}};
    }
    static void mute(Kernel& k) { k.setParamVolume(0.0f); }
};

// The further models, compared by their voices only.
struct SVTTraits {
    using Kernel = VaneSVT;
    // Kernel and voice are enough for gainOf and distortionOf. In AllAmps this type would not
    // compile, as the typed tests also call tones, drives and mute.
    static void voice(Kernel&) {}
};

struct RadoZevTraits {
    using Kernel = RadoZev;
    static void voice(Kernel&) {}
};

// A fresh kernel at its defaults with the setting applied, run on a sine.
template <class Traits>
std::vector<float> playSine(const Setting<typename Traits::Kernel>& setting, float frequency, float amplitude)
{
    // A new kernel for each measurement keeps the state of one run out of the next. The order
    // matters: prepare, then voice, then the setting, so that the later step wins.
    auto kernel = std::make_unique<typename Traits::Kernel>();
    prepareKernel(*kernel, kRate);
    Traits::voice(*kernel);
    setting(*kernel);
    return runKernel(*kernel, sine(frequency, amplitude, kRate, kRun));
}

template <class Traits>
double gainOf(const Setting<typename Traits::Kernel>& setting, float frequency, float amplitude)
{
    // Dividing by the input amplitude makes runs at different levels comparable, which the
    // compression test depends on.
    return toneAmplitude(playSine<Traits>(setting, frequency, amplitude), frequency, kRate, kWindow) / amplitude;
}

template <class Traits>
double distortionOf(const Setting<typename Traits::Kernel>& setting)
{
    // The tone and level are fixed, so two results differ only through the model and its setting.
    return harmonicRatio(playSine<Traits>(setting, 440.0f, kDriven), 440.0, kRate, kWindow);
}

template <class T>
class TubeAmpSound : public ::testing::Test {};

using AllAmps = ::testing::Types<ZeruzTraits, AC30Traits, BassmanTraits, JCMTraits, RectifierTraits, FenderTraits>;
// Each TYPED_TEST below is built and run once for each type in the list, so this line has to come
// before them.
TYPED_TEST_SUITE(TubeAmpSound, AllAmps);

} // namespace

// After a resume with silence at the input the stages and the supply stay
// where the resume put them and the output makes no thump.
TYPED_TEST(TubeAmpSound, HoldsItsOperatingPointAfterResume)
{
    auto kernel = std::make_unique<typename TypeParam::Kernel>();
    prepareKernel(*kernel, kRate);
    TypeParam::voice(*kernel);
    kernel->onControlRate(); // takes up the resume
    // Plates and supply are copied here, after the resume is taken up and before the run changes
    // the kernel's own state.
    const Vec4 plates = kernel->stages().vPlate;
    const TubeSupply supply = kernel->supply();
    const std::vector<float> out = runKernel(*kernel, silence(44100));

    // The tolerance is 3.5 percent of the earlier value, taken by magnitude so that negative
    // values work too: 200 may move by 7. An earlier value of 0 would have to stay exactly 0.
    auto within = [](float now, float then) { return std::fabs(now - then) <= 0.035f * std::fabs(then); };
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_TRUE(within(kernel->stages().vPlate.lane(lane), plates.lane(lane))) << "plate " << lane;
    EXPECT_TRUE(within(kernel->supply().fReservoir, supply.fReservoir));
    EXPECT_TRUE(within(kernel->supply().fFilter, supply.fFilter));
    for (int node = 0; node < 3; ++node)
        EXPECT_TRUE(within(kernel->supply().node(node), supply.node(node))) << "node " << node;

    // Gain times the input amplitude gives the output level of an ordinary tone. With a gain of 20
    // that is 2.0, and the silent run may then peak below 0.1.
    const double signal = gainOf<TypeParam>([](auto&) {}, 440.0f, 0.1f) * 0.1;
    EXPECT_LT(peak(out), 0.05 * signal);
}

TYPED_TEST(TubeAmpSound, ToneControlsTiltTheResponseTowardsTheirBand)
{
    using Kernel = typename TypeParam::Kernel;
    for (const ToneCase<Kernel>& tone : TypeParam::tones()) {
        // Change in dB at one frequency as the control goes from 0 to 1, the rest at defaults.
        // Gains of 0.5 and 2.0 give about 12 dB.
        auto change = [&](float frequency) {
            const double low = gainOf<TypeParam>([&](Kernel& k) { tone.set(k, 0.0f); }, frequency, kSmall);
            const double high = gainOf<TypeParam>([&](Kernel& k) { tone.set(k, 1.0f); }, frequency, kSmall);
            return 20.0 * std::log10(high / low);
        };
        const double inBand = change(tone.band) * tone.direction;
        const double elsewhere = change(tone.elsewhere) * tone.direction;
        EXPECT_GT(inBand, 3.0) << tone.name;
        // This tells a tilt from a plain level change: a control that raises both frequencies by
        // 10 dB passes the check above and fails here.
        EXPECT_GT(inBand - elsewhere, 3.0) << tone.name;
    }
}

TYPED_TEST(TubeAmpSound, DriveControlsAddHarmonics)
{
    // The limit is relative to the gentle run: a harmonic ratio of 0.02 there asks for more than
    // 0.03 here.
    for (const auto& drive : TypeParam::drives())
        EXPECT_GT(distortionOf<TypeParam>(drive.hard), 1.5 * distortionOf<TypeParam>(drive.gentle)) << drive.name;
}

TYPED_TEST(TubeAmpSound, VolumesAtZeroCutTheSignal)
{
    const double open = gainOf<TypeParam>([](auto&) {}, 440.0f, 0.1f);
    // The generic lambda takes whichever kernel type the current traits name. The limit below, a
    // hundredth of the open gain, is 40 dB down.
    const double muted = gainOf<TypeParam>([](auto& k) { TypeParam::mute(k); }, 440.0f, 0.1f);
    EXPECT_LT(muted, 0.01 * open);
}

TYPED_TEST(TubeAmpSound, CompressesAboveAKnee)
{
    const double small = gainOf<TypeParam>([](auto&) {}, 440.0f, kSmall);
    const double loud = gainOf<TypeParam>([](auto&) {}, 440.0f, 1.0f);
    // The input grows about 333 times between the runs. With a small-signal gain of 10, the loud
    // run must stay below 5, so its output grows less than 167 times.
    EXPECT_LT(loud, 0.5 * small);
}

// At their defaults no two models share a small-signal response or a
// distortion level.
TEST(TubeAmpModels, EachModelHasItsOwnVoice)
{
    struct Voice {
        std::vector<double> responseDB;
        double distortion;
    };
    const float probes[] = {80.0f, 500.0f, 2000.0f, 5000.0f};
    // The argument only carries its type, recovered with decltype, because a generic lambda cannot
    // easily be called with an explicit template argument.
    auto voiceOf = [&](auto traits) {
        using Traits = decltype(traits);
        Voice v;
        for (float f : probes)
            v.responseDB.push_back(20.0 * std::log10(gainOf<Traits>([](auto&) {}, f, kSmall)));
        v.distortion = distortionOf<Traits>([](auto&) {});
        return v;
    };
    // The order gives the model numbers in the failure messages, from 0 for ZeruzTraits to 7 for
    // RadoZevTraits.
    const std::vector<Voice> voices = {voiceOf(ZeruzTraits()), voiceOf(AC30Traits()), voiceOf(BassmanTraits()),
                                       voiceOf(JCMTraits()), voiceOf(RectifierTraits()), voiceOf(FenderTraits()),
                                       voiceOf(SVTTraits()), voiceOf(RadoZevTraits())};
    for (size_t a = 0; a < voices.size(); ++a) {
        // Starting at a + 1 visits each pair once and never compares a model with itself.
        for (size_t b = a + 1; b < voices.size(); ++b) {
            // One probe that differs by more than 1 dB is enough. The responses are not levelled
            // first, so a plain difference in gain counts as well.
            double largest = 0.0;
            for (size_t p = 0; p < voices[a].responseDB.size(); ++p)
                largest = std::max(largest, std::fabs(voices[a].responseDB[p] - voices[b].responseDB[p]));
            EXPECT_GT(largest, 1.0) << "models " << a << " and " << b;
            // The distortions must differ by more than a tenth of the larger one: 0.20 and 0.17
            // pass, 0.20 and 0.19 do not.
            EXPECT_GT(std::fabs(voices[a].distortion - voices[b].distortion),
                      0.1 * std::max(voices[a].distortion, voices[b].distortion))
                << "models " << a << " and " << b;
        }
    }
}

// Notes plucked four times a second for two seconds, then silence: the
// output averages to zero while playing (the offset the stages make follows
// the playing) and after it, so an amplifier without a cabinet behind it
// does not thump.
TYPED_TEST(TubeAmpSound, LeavesNoOffsetWhilePlayingOrAfterwards)
{
    constexpr size_t kSecond = static_cast<size_t>(kRate);
    std::vector<float> in(3 * kSecond, 0.0f);
    for (size_t i = 0; i < 2 * kSecond; ++i) {
        // Time since the last pluck, back to 0 every 11025 samples. The envelope falls from 0.4 to
        // about 0.09 before the next one.
        const float t = static_cast<float>(i % (kSecond / 4)) / kRate;
        // The phase follows i, not t, so it runs on through the plucks. A quarter second holds
        // 27.5 periods, so each pluck starts at a zero crossing with the opposite sign of the one
        // before, and the input makes no jump.
        in[i] = 0.4f * std::exp(-6.0f * t) * std::sin(6.2831853f * 110.0f * static_cast<float>(i) / kRate);
    }
    auto kernel = std::make_unique<typename TypeParam::Kernel>();
    prepareKernel(*kernel, kRate);
    TypeParam::voice(*kernel);
    const std::vector<float> out = runKernel(*kernel, in);
    // Mean over from up to but not including to; the range must not be empty.
    auto meanOf = [&](size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += out[i];
        return sum / static_cast<double>(to - from);
    };
    double power = 0.0;
    // The level is taken over the second second of playing, leaving out the start-up.
    for (size_t i = kSecond; i < 2 * kSecond; ++i)
        power += static_cast<double>(out[i]) * out[i];
    const double rms = std::sqrt(power / static_cast<double>(kSecond));
    // Both limits below scale with this level, so an almost silent output ends the test here.
    ASSERT_GT(rms, 1e-3);
    // The four plucks in this second alternate in sign, so their own means cancel and what is left
    // comes from the amplifier.
    EXPECT_LT(std::fabs(meanOf(kSecond, 2 * kSecond)), 0.01 * rms);
    // Measured from half a second after the input stops, which gives the offset time to settle;
    // the limit is five times tighter than while playing.
    EXPECT_LT(std::fabs(meanOf(2 * kSecond + kSecond / 2, 3 * kSecond)), 0.002 * rms);
}

}  // namespace TubeAmpSound_test
