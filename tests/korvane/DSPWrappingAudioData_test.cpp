// Audio data with an embedded kernel: its place in the data, the kernel's
// init and deInit through the audio unit, registration at the time-info
// manager, sample-rate hand-over and state across the rack's byte copies.
#include "EngineFixture.h"

#include "dsp/src/EffectBase_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DSPWrappingAudioData_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// Scales its input by a factor that grows by one per processed frame, and
// records what its owner and the time-info manager told it.
class CountingKernel : public QZ::DSP::EffectBase {
public:
    // Asks the time-info manager for tempo, which is what makes setBPM arrive in onBPMChanged.
    unsigned getTimeInfoAspects() const override { return eTempo; }
    void onBPMChanged(double bpm) override { m_dBPM = bpm; }
    // Starts the frame count again from zero, so a second init during a compilation would show as
    // lost state in the byte-copy test.
    bool init() override
    {
        ++m_iInits;
        m_iFrames = 0;
        return EffectBase::init();
    }
    void deInit() override
    {
        ++m_iDeInits;
        EffectBase::deInit();
    }
    // Derives nothing from the rate and just counts, so a test can tell a real change from a
    // repeated call.
    void updateRateDependantValues() override { ++m_iRateUpdates; }

    // The gain is the number of frames processed so far, so an input of 1.0 turns the output into
    // a readout of the counter: the first frame gives 0.0, the 1224th gives 1223.0. A frame lost
    // or played twice changes every later value.
    void processBuffer(const float* const* in, float** out, int frames)
    {
        for (int i = 0; i < frames; ++i, ++m_iFrames) {
            out[0][i] = in[0][i] * static_cast<float>(m_iFrames);
            out[1][i] = in[1][i] * static_cast<float>(m_iFrames);
        }
    }

    double m_dBPM = 0.0;
    int m_iInits = 0;
    int m_iDeInits = 0;
    int m_iRateUpdates = 0;
    int m_iFrames = 0;
};

struct CountingAudioData : DSPWrappingAudioData<CountingKernel, 2, 2> {};

class CountingAU : public AudioComponentAU<CountingAU, CountingAudioData> {
public:
    // Works on the block it is handed and not on the unit's own copy, so the counter that advances
    // is the one in the live data.
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<CountingAudioData*>(data);
        float* outputs[2] = {d->m_pOutputs[0], d->m_pOutputs[1]};
        d->m_aKernel.processBuffer(d->m_pInputs, outputs, frames);
        return frames;
    }
    // Opens the unit's own copy to the tests, which compare it with the live block in the rack.
    CountingAudioData& internalCopy() { return m_aInternalCopy; }
};

class CountingComponent : public Component {
public:
    unsigned long getComponentsTableID() const override { return 99000; }
    ComponentAudio* createAudio() override { return new CountingAU(); }
    CountingAU* unit() const { return static_cast<CountingAU*>(getAudio()); }
};

TEST(DSPWrappingAudioData, KernelSitsAlignedBehindTheBuffers)
{
    alignas(32) static CountingAudioData data;
    const auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    // The offset from the start of the data is measured, not the absolute address. The kernel is
    // therefore aligned to 16 bytes in any block that itself starts on such a boundary.
    EXPECT_EQ((at(&data.m_aKernel) - at(&data)) % 16, 0u);
    // The address one past sample 127 of the second output buffer is the earliest place the kernel
    // may start without overlapping it.
    EXPECT_GE(at(&data.m_aKernel), at(&data.m_aOutputBuffers[1][127] + 1));
    EXPECT_EQ(&data.getKernel(), &data.m_aKernel);
    // Construction alone does not initialise the kernel; that waits for the unit's init.
    EXPECT_FALSE(data.getKernel().isInitialized());
}

TEST(DSPWrappingAudioData, SampleRateReachesTheKernelOnlyWhenItChanges)
{
    CountingAudioData data;
    // The result tells whether rate or control period differed from the stored pair. The four
    // calls give new, same, new period and new rate, hence three updates.
    EXPECT_TRUE(data.setKernelSampleRate(48000.0f, 128));
    EXPECT_EQ(data.m_aKernel.m_fSampleRate, 48000.0f);
    EXPECT_EQ(data.m_aKernel.m_iControlPeriod, 128);
    EXPECT_FALSE(data.setKernelSampleRate(48000.0f, 128));
    EXPECT_TRUE(data.setKernelSampleRate(48000.0f, 64));
    EXPECT_TRUE(data.setKernelSampleRate(44100.0f, 64));
    EXPECT_EQ(data.m_aKernel.m_iRateUpdates, 3);
}

class DSPWrappingInRack : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_component = new CountingComponent();
        insertIntoRack(m_db, m_component);
    }

    // Fetched anew at each use, because a compilation moves the data into a new block and a kept
    // pointer would go stale.
    CountingAudioData* live() const { return static_cast<CountingAudioData*>(m_component->getAudioDataPointer()); }

    // The left output of frames frames of 1.0 through the rack.
    std::vector<float> run(int frames)
    {
        HostBlock block(frames, 1.0f, 1.0f);
        block.run(m_db.audioRack());
        return block.out(0);
    }

    TestDatabase m_db;
    CountingComponent* m_component = nullptr;
};

TEST_F(DSPWrappingInRack, UnitInitRunsTheKernelInitOfTheInternalCopy)
{
    EXPECT_EQ(m_component->unit()->internalCopy().m_aKernel.m_iInits, 1);
    EXPECT_TRUE(live()->m_aKernel.isInitialized());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&live()->m_aKernel) % 16, 0u);
    // Called by hand so that the count can be read while the unit still exists.
    m_component->unit()->deInit();
    EXPECT_EQ(m_component->unit()->internalCopy().m_aKernel.m_iDeInits, 1);
}

TEST_F(DSPWrappingInRack, LiveKernelIsRegisteredAtEveryCompilation)
{
    m_db.getTimeInfoManager().setBPM(93.0);
    // The tempo must arrive in the live kernel alone; the 0.0 in the internal copy shows that this
    // one is not registered.
    EXPECT_EQ(live()->m_aKernel.m_dBPM, 93.0);
    EXPECT_EQ(m_component->unit()->internalCopy().m_aKernel.m_dBPM, 0.0);
    // The compilation replaces the live block, so the new kernel has to be registered or 140 would
    // never reach it.
    m_db.rack().onStructureChange(true);
    m_db.getTimeInfoManager().setBPM(140.0);
    EXPECT_EQ(live()->m_aKernel.m_dBPM, 140.0);
}

TEST_F(DSPWrappingInRack, KernelStateSurvivesTheByteCopiesOfACompilation)
{
    run(1024); // past the fade-in that follows a compilation
    const std::vector<float> first = run(200);
    // 1024 and 200 frames have run, so the last one has index 1223.
    EXPECT_EQ(first[199], 1223.0f);
    m_db.rack().onStructureChange(true); // store into the internal copy, restore into a new block
    EXPECT_EQ(m_component->unit()->internalCopy().m_aKernel.m_iFrames, 1224);
    EXPECT_EQ(live()->m_aKernel.m_iFrames, 1224);
    const std::vector<float> second = run(1024);
    // The block starts at count 1224, so its last frame has the factor 2247. Earlier frames are
    // still scaled by the fade-in and are not compared.
    EXPECT_FLOAT_EQ(second[1023], 1224.0f + 1023.0f); // the fade-in has reached unity
    EXPECT_EQ(live()->m_aKernel.m_iFrames, 2248);
}

} // namespace

}  // namespace DSPWrappingAudioData_test
