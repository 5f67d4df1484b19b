// Sample counts derived from a time come out as in the normal rounding mode
// when they are computed on the audio thread, which rounds toward minus
// infinity: the cabinet's distance delay and first room tap, the Studio
// Reverb's pre-delay and lane lengths, the ramps' tick counts.
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/NearestRounding_DSP.h"
#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/VaneCabinet_DSP.h"
#include "dsp/src/VaneFreeverb_DSP.h"
#include "src/Products/Korvane/AudioThreadFPMode_AUDIO.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <xmmintrin.h>

namespace AudioThreadRounding_test {

using namespace QZ::DSP;

namespace {

constexpr int kPeriod = 128;

// A cabinet kernel at fs with one D.I. cabinet in slot 0, run with a control
// tick at every period boundary; everything under the audio thread's mode.
class CabinetUnderAudioMode {
public:
    explicit CabinetUnderAudioMode(float fs) : m_pKernel(new VaneCabinet)
    {
        korvane_test::startDSPOnce();
        m_pKernel->init();
        m_pKernel->setStorage(m_aStorage.reserve(VaneCabinet::kStorageFloats));
        m_pKernel->m_fSampleRate = fs;
        m_pKernel->m_iControlPeriod = kPeriod;
        m_pKernel->updateRateDependantValues();
        m_pKernel->resume();
        m_pKernel->setParamMasterVolume(1.0f);
        m_pKernel->setParamCabType(0, VaneCabinet::kDIType);
        m_pKernel->setParamVolume(0, 0.5f);
        m_pKernel->setParamBass(0, 0.5f);
        m_pKernel->setParamTreble(0, 0.5f);
        m_pKernel->setParamCabOn(0, true);
    }
    VaneCabinet& k() { return *m_pKernel; }

    // The left output for an impulse after `settle` periods of silence.
    std::vector<float> impulseResponse(size_t frames, int settle = 40)
    {
        frames = (frames + kPeriod - 1) / kPeriod * kPeriod; // whole periods
        std::vector<float> in(static_cast<size_t>(settle * kPeriod) + frames, 0.0f);
        in[static_cast<size_t>(settle * kPeriod)] = 1.0f;
        std::vector<float> l(in.size());
        std::vector<float> r(in.size());
        for (size_t done = 0; done < in.size(); done += kPeriod) {
            k().onControlRate();
            const float* inputs[2] = {in.data() + done, in.data() + done};
            float* outputs[2] = {l.data() + done, r.data() + done};
            k().processBuffer(inputs, outputs, kPeriod);
        }
        return std::vector<float>(l.begin() + settle * kPeriod, l.end());
    }

private:
    QZ::VANE::AUDIO::AudioThreadFPMode m_aMode;
    DelayMemory m_aStorage;
    std::unique_ptr<VaneCabinet> m_pKernel;
};

size_t firstNonZero(const std::vector<float>& v, size_t from)
{
    for (size_t i = from; i < v.size(); ++i) {
        if (v[i] != 0.0f)
            return i;
    }
    return v.size();
}

} // namespace

TEST(AudioThreadRounding, TheModeIsTheAudioThreadsAndComesBack)
{
    const uint32_t before = _mm_getcsr();
    {
        QZ::VANE::AUDIO::AudioThreadFPMode mode;
        EXPECT_EQ(_mm_getcsr() & 0x6000u, 0x2000u);
        const float product = NearestRounding::apply([](float a, float b) { return a * b; }, 48000.0f, 0.015f);
        EXPECT_EQ(product, 720.0f);
        EXPECT_EQ(_mm_getcsr() & 0x6000u, 0x2000u);
    }
    EXPECT_EQ(_mm_getcsr(), before);
}

// A distance of 1 is 662 samples at 44.1 kHz (0.015 s rounded): the far
// cabinet plays 662 samples after the near one.
TEST(AudioThreadRounding, CabinetDistanceDelay)
{
    CabinetUnderAudioMode rig(44100.0f);
    rig.k().setParamCabType(1, VaneCabinet::kDIType);
    rig.k().setParamVolume(1, 0.5f);
    rig.k().setParamBass(1, 0.5f);
    rig.k().setParamTreble(1, 0.5f);
    rig.k().setParamCabOn(1, true);
    rig.k().setParamDistance(0, 1.0f);
    rig.k().setParamDistance(1, 0.0f);
    const std::vector<float> out = rig.impulseResponse(1000);
    EXPECT_EQ(firstNonZero(out, 0), 3u);
    EXPECT_EQ(firstNonZero(out, 4), 3u + 662u);
}

// The first tap of room line A is int(48000 x 0.015) = 720 samples.
TEST(AudioThreadRounding, CabinetFirstRoomTap)
{
    CabinetUnderAudioMode rig(48000.0f);
    rig.k().setParamPan(0, 0.0f);
    rig.k().setParamRoom(0, 1.0f);
    const std::vector<float> out = rig.impulseResponse(2000);
    EXPECT_EQ(firstNonZero(out, 4), 3u + 720u + 1u);
}

TEST(AudioThreadRounding, StudioReverbLengthsAndRampTicks)
{
    QZ::VANE::AUDIO::AudioThreadFPMode mode;
    EXPECT_EQ(VaneFreeverb::preDelayFor(1.0f, 44100.0f), 8192);
    EXPECT_EQ(VaneFreeverb::preDelayFor(1.0f, 48000.0f), 8916);
    EXPECT_EQ(RampClock::ticksFor(0.02, 48000.0f, 128), 8);
    EXPECT_EQ(RampClock::ticksFor(0.02, 44100.0f, 128), 7);
    for (int lane = 0; lane < 16; ++lane) {
        const int32_t underMode = VaneFreeverb::combLengthFor(lane, 44100.0f);
        _mm_setcsr(_mm_getcsr() & ~0x6000u);
        const int32_t normal = VaneFreeverb::combLengthFor(lane, 44100.0f);
        _mm_setcsr(_mm_getcsr() | 0x2000u);
        EXPECT_EQ(underMode, normal) << lane;
    }
}

}  // namespace AudioThreadRounding_test
