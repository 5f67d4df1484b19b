// What all ten drive pedal kernels share, shown on each: silence, the mono
// sum (or the channels kept apart), the fade-in after resume, Volume 0, the
// drive lamp, robustness against noise, DC, bursts and broken samples, and that neither
// the cut of a control period into buffers nor a byte copy of the kernel
// changes the output.
#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace DrivePedalKernels_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

class PedalRunner {
public:
    virtual ~PedalRunner() = default;
    virtual void prepare(float rate, int period) = 0; // every knob in the middle
    virtual void resume() = 0;
    virtual void suspend() = 0;
    virtual void mute() = 0;               // Volume 0
    virtual void setKnob(float value) = 0; // one knob that changes the sound
    virtual float lamp() const = 0;
    virtual tStereo run(const std::vector<float>& l, const std::vector<float>& r, int period, int block) = 0;
    virtual std::unique_ptr<PedalRunner> byteCopy() const = 0;
};

template <class K>
class Runner : public PedalRunner {
public:
    using Knob = void (K::*)(float);

    // The switches of a pedal that has them, at their defaults.
    static void switches(K& k)
    {
        if constexpr (std::is_same_v<K, Demon>)
            k.setParamScoop(false);
        if constexpr (std::is_same_v<K, SansAmp>) {
            k.setParamCleanOn(false);
            k.setParamCabOn(true);
        }
    }

    Runner(Knob volume, Knob knob) : m_pVolume(volume), m_pKnob(knob) {}

    void prepare(float rate, int period) override
    {
        prepareDrive(*m_pKernel, rate, period);
        setAllKnobs(*m_pKernel, 0.5f);
        switches(*m_pKernel);
    }
    void resume() override { m_pKernel->resume(); }
    void suspend() override { m_pKernel->suspend(); }
    void mute() override { (m_pKernel.get()->*m_pVolume)(0.0f); }
    void setKnob(float value) override { (m_pKernel.get()->*m_pKnob)(value); }
    float lamp() const override { return m_pKernel->displayDriveLamp(); }
    tStereo run(const std::vector<float>& l, const std::vector<float>& r, int period, int block) override
    {
        return runDrive(*m_pKernel, l, r, period, block);
    }
    // What the rack does when it stores or restores the audio data.
    std::unique_ptr<PedalRunner> byteCopy() const override
    {
        auto copy = std::make_unique<Runner<K>>(m_pVolume, m_pKnob);
        std::memcpy(static_cast<void*>(copy->m_pKernel.get()), static_cast<const void*>(m_pKernel.get()), sizeof(K));
        return copy;
    }

private:
    std::unique_ptr<K> m_pKernel = std::make_unique<K>();
    Knob m_pVolume;
    Knob m_pKnob;
};

struct tPedalCase {
    const char* name;
    std::unique_ptr<PedalRunner> (*make)();
    float silenceBound;      // the output for a silent input
    bool mutes;              // Volume 0 silences
    bool stereo;             // the channels stay apart
    bool lamp;               // it has a drive lamp
    float tailBound = 1e-6f; // the output three seconds after a burst
};

template <class K>
std::unique_ptr<PedalRunner> makeRunner(void (K::*volume)(float), void (K::*knob)(float))
{
    return std::make_unique<Runner<K>>(volume, knob);
}

const tPedalCase c_aPedals[] = {
    {"Zedavedo", [] { return makeRunner(&Zedavedo::setParamVolume, &Zedavedo::setParamDrive); }, 0.0f, true, false,
     true},
    {"GainBoost", [] { return makeRunner(&GainBoost::setParamGain, &GainBoost::setParamGain); }, 0.0f, false, true,
     false},
    {"FuzzAce", [] { return makeRunner(&FuzzAce::setParamVolume, &FuzzAce::setParamFuzz); }, 1e-7f, true, false, true},
    // The diodes' bias integrators settle over seconds.
    {"BigFuzzPsi", [] { return makeRunner(&BigFuzzPsi::setParamVolume, &BigFuzzPsi::setParamSustain); }, 1e-6f, true,
     false, true, 1e-5f},
    {"Cat", [] { return makeRunner(&Cat::setParamVolume, &Cat::setParamDistortion); }, 1e-6f, true, false, true},
    {"Distortion", [] { return makeRunner(&Distortion::setParamVolume, &Distortion::setParamDrive); }, 1e-5f, true,
     false, false},
    {"MeZone", [] { return makeRunner(&Zone::setParamVolume, &Zone::setParamMid); }, 1e-6f, false, false, false},
    {"Demon", [] { return makeRunner(&Demon::setParamVolume, &Demon::setParamGain); }, 0.0f, false, false, true},
    {"TransAmp", [] { return makeRunner(&SansAmp::setParamVolume, &SansAmp::setParamDrive); }, 0.0f, true, false,
     true},
    {"TrebleBooster",
     [] { return makeRunner(&VaneTrebleBooster::setParamBoost, &VaneTrebleBooster::setParamBoost); }, 0.0f, false,
     true, false},
};

constexpr float c_fRate = 44100.0f;

class DrivePedal : public ::testing::TestWithParam<tPedalCase> {
protected:
    std::unique_ptr<PedalRunner> prepared(float rate = c_fRate, int period = kControlPeriod)
    {
        auto runner = GetParam().make();
        runner->prepare(rate, period);
        return runner;
    }
    // A guitar-like input: a 110 Hz tone with overtones, at the given level.
    static std::vector<float> tone(float level, size_t frames)
    {
        auto x = sine(110.0f, level, c_fRate, frames);
        const auto y = sine(330.0f, 0.3f * level, c_fRate, frames);
        for (size_t i = 0; i < frames; ++i)
            x[i] += y[i];
        return x;
    }
};

float maxAbs(const std::vector<float>& x, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    float m = 0.0f;
    for (size_t i = from; i < x.size() && i < to; ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

} // namespace

TEST_P(DrivePedal, SilenceStaysSilentAlsoRightAfterResume)
{
    auto pedal = prepared();
    const float bound = GetParam().silenceBound;
    auto out = pedal->run(silence(44100), silence(44100), kControlPeriod, 0);
    EXPECT_LE(maxAbs(out.left), bound);
    EXPECT_LE(maxAbs(out.right), bound);
    const auto loud = tone(0.8f, 8192);
    pedal->run(loud, loud, kControlPeriod, 0);
    pedal->resume();
    out = pedal->run(silence(8192), silence(8192), kControlPeriod, 0);
    EXPECT_LE(maxAbs(out.left), bound);
    EXPECT_LE(maxAbs(out.right), bound);
}

// Mono pedals add the two inputs (the sum, not the mean) and send the result
// to both outputs; the boosters keep the channels apart.
TEST_P(DrivePedal, ChannelsSummedOrKeptApart)
{
    const auto signal = tone(0.3f, 4096);
    auto leftOnly = prepared();
    const auto a = leftOnly->run(signal, silence(4096), kControlPeriod, 0);
    if (GetParam().stereo) {
        EXPECT_EQ(maxAbs(a.right), 0.0f);
        EXPECT_GT(maxAbs(a.left), 0.01f);
        auto rightOnly = prepared();
        const auto b = rightOnly->run(silence(4096), signal, kControlPeriod, 0);
        EXPECT_EQ(b.right, a.left);
        return;
    }
    EXPECT_EQ(a.left, a.right);
    EXPECT_GT(maxAbs(a.left), 1e-4f);
    std::vector<float> half(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        half[i] = 0.5f * signal[i];
    auto split = prepared();
    EXPECT_EQ(split->run(half, half, kControlPeriod, 0).left, a.left);
}

// After resume every gain ramps up from 0 over 20 ms (seven periods of 128).
TEST_P(DrivePedal, FadesInOverOneRampAfterResume)
{
    auto pedal = prepared();
    const auto signal = tone(0.3f, 44100);
    const auto out = pedal->run(signal, signal, kControlPeriod, 0).left;
    const float steady = maxAbs(out, 22050);
    ASSERT_GT(steady, 1e-4f);
    EXPECT_LT(maxAbs(out, 0, 16), 0.1f * steady);
    EXPECT_LT(maxAbs(out, 0, 128), 0.5f * steady);
    EXPECT_GT(maxAbs(out, 896 + 2048, 896 + 2048 + 4096), 0.7f * steady);
}

TEST_P(DrivePedal, VolumeZeroSilences)
{
    if (!GetParam().mutes)
        GTEST_SKIP() << "its lowest volume is not silence";
    auto pedal = prepared();
    pedal->mute();
    const auto signal = tone(1.0f, 44100);
    const auto out = pedal->run(signal, signal, kControlPeriod, 0);
    EXPECT_LE(maxAbs(out.left, 22050), 1e-6f);
}

// The lamp lights with the drive and is dark while the kernel is suspended.
TEST_P(DrivePedal, LampLightsWithTheDriveAndNotWhileSuspended)
{
    if (!GetParam().lamp)
        GTEST_SKIP() << "no drive lamp";
    auto pedal = prepared();
    pedal->run(silence(8192), silence(8192), kControlPeriod, 0);
    EXPECT_EQ(pedal->lamp(), 0.0f);
    const auto loud = tone(0.5f, 22050);
    pedal->run(loud, loud, kControlPeriod, 0);
    EXPECT_GT(pedal->lamp(), 0.0f);
    pedal->suspend();
    EXPECT_EQ(pedal->lamp(), 0.0f);
}

// Ten seconds of full-scale noise, a second of DC, then a burst and
// silence: the output stays finite and bounded and dies away.
TEST_P(DrivePedal, SurvivesNoiseDCAndBurstsAndFallsSilentAfterwards)
{
    auto pedal = prepared();
    pedal->setKnob(1.0f);
    const auto loud = noise(441000, 7);
    auto out = pedal->run(loud, loud, kControlPeriod, 0);
    EXPECT_TRUE(allFinite(out.left) && allFinite(out.right));
    EXPECT_LT(maxAbs(out.left), 100.0f);
    const std::vector<float> dc(44100, 1.0f);
    out = pedal->run(dc, dc, kControlPeriod, 0);
    EXPECT_TRUE(allFinite(out.left) && allFinite(out.right));
    EXPECT_LT(maxAbs(out.left), 100.0f);
    const std::vector<float> burst(loud.begin(), loud.begin() + 8192);
    pedal->run(burst, burst, kControlPeriod, 0);
    out = pedal->run(silence(4 * 44100), silence(4 * 44100), kControlPeriod, 0);
    EXPECT_LE(maxAbs(out.left, 3 * 44100), GetParam().tailBound);
    EXPECT_LE(maxAbs(out.right, 3 * 44100), GetParam().tailBound);
}

// A NaN or infinite sample is read as 0: the output is that of a zero there,
// and nothing sticks in the kernel's state.
TEST_P(DrivePedal, BrokenSamplesReadAsZero)
{
    auto signal = tone(0.5f, 8192);
    auto broken = signal;
    broken[1000] = std::numeric_limits<float>::quiet_NaN();
    broken[3000] = std::numeric_limits<float>::infinity();
    broken[3001] = -std::numeric_limits<float>::infinity();
    signal[1000] = signal[3000] = signal[3001] = 0.0f;
    auto clean = prepared();
    auto dirty = prepared();
    const auto a = clean->run(signal, signal, kControlPeriod, 0);
    const auto b = dirty->run(broken, broken, kControlPeriod, 0);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST_P(DrivePedal, AnyCutOfAControlPeriodGivesTheSameOutput)
{
    const auto signal = tone(0.7f, 6000);
    auto whole = prepared();
    const auto reference = whole->run(signal, signal, kControlPeriod, 0);
    for (int block : {1, 7, 33, 64}) {
        auto cut = prepared();
        EXPECT_EQ(cut->run(signal, signal, kControlPeriod, block).left, reference.left) << block;
    }
}

TEST_P(DrivePedal, ByteCopyMidStreamContinuesIdentically)
{
    const auto first = tone(0.6f, 3000);
    const auto second = noise(3000, 3);
    auto pedal = prepared();
    pedal->run(first, first, kControlPeriod, 0);
    pedal->setKnob(0.8f); // a ramp is pending in the copied bytes
    auto copy = pedal->byteCopy();
    const auto a = pedal->run(second, second, kControlPeriod, 0);
    const auto b = copy->run(second, second, kControlPeriod, 0);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

INSTANTIATE_TEST_SUITE_P(AllTen, DrivePedal, ::testing::ValuesIn(c_aPedals),
                         [](const ::testing::TestParamInfo<tPedalCase>& info) { return std::string(info.param.name); });

}  // namespace DrivePedalKernels_test
