// The rack compiles on its own thread while the audio thread feeds the
// time-info manager: registration publishes new lists without ever changing
// the ones the audio thread walks, and every listener ends up with the
// current tempo and position.
#include "dsp/src/TimeInfoManager_DSP.h"

#include "ab/src/TimeInfo_AB.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace TimeInfoManager_threads_test {

using namespace QZ::DSP;
using QZ::AB::TimeInfo;

namespace {

// Plain fields, as a kernel keeps them: the registering thread writes them
// once before the listener is published, the audio thread afterwards.
class KernelLike : public TimeInfoListener {
public:
    unsigned getTimeInfoAspects() const override { return eTempo | ePosition | eWholeTimeInfo; }
    void onBPMChanged(double bpm) override { m_dTempo = bpm; }
    void onPositionChanged(double position, bool) override { m_dPosition = position; }
    void onTimeInfoChanged(const TimeInfo* info) override { m_iRecords += info != nullptr ? 1 : 0; }

    double m_dTempo = 0.0;
    double m_dPosition = -1.0;
    int m_iRecords = 0;
};

TimeInfo blockInfo(int block)
{
    TimeInfo info;
    info.tempo = 90.0f + float(block % 7);
    info.position.position = 0.25 * block;
    info.flags = TimeInfo::ePlaying;
    return info;
}

} // namespace

TEST(TimeInfoManagerThreads, ReRegisteringWhileTheAudioThreadSendsTimeInfo)
{
    TimeInfoManager manager;
    std::array<KernelLike, 24> kernels;
    std::atomic<bool> compiling{true};
    constexpr int kBlocks = 3000;
    int lastBlock = 0;

    std::thread audio([&] {
        int block = 0;
        while (compiling.load(std::memory_order_acquire) || block < kBlocks) {
            TimeInfo info = blockInfo(block++);
            manager.setTimeInfo(&info);
        }
        lastBlock = block - 1;
    });
    // Compilations of a changing rack: empty the manager, register a prefix
    // of the kernels in order, now and then drop one.
    for (int round = 0; round < 200; ++round) {
        manager.unregisterAll();
        const size_t count = 8 + size_t(round) % 16;
        for (size_t i = 0; i < count; ++i)
            manager.registerListener(&kernels[i]);
        if (round % 3 == 0)
            manager.unregisterListener(&kernels[0]);
    }
    compiling.store(false, std::memory_order_release);
    audio.join();

    // One more block with the same values takes up the last lists: every
    // registered kernel holds the tempo and position the host sent last.
    TimeInfo last = blockInfo(lastBlock);
    manager.setTimeInfo(&last);
    const size_t registered = 8 + size_t(199) % 16;
    for (size_t i = 1; i < registered; ++i) {
        EXPECT_EQ(kernels[i].m_dTempo, double(last.tempo)) << i;
        EXPECT_EQ(kernels[i].m_dPosition, last.position.position) << i;
    }
    EXPECT_GT(kernels[1].m_iRecords, 0);
}

}  // namespace TimeInfoManager_threads_test
