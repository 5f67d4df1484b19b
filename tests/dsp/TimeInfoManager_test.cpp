/*
 * Checks how tempo, position and the host's record are handed to registered listeners. A listener
 * names what it wants as bits, 1 for tempo, 2 for position and 4 for the record, and is told the
 * current state when it registers. For each block, setTimeInfo() compares the new record with the
 * stored state and sends tempo and position only if they changed, then the record itself. The
 * calls land in one shared text log, so the tests also see their order across listeners.
 */
#include "dsp/src/TimeInfoManager_DSP.h"

#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/SyncHelper_DSP.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace TimeInfoManager_test {

using namespace QZ::DSP;
using QZ::AB::TimeInfo;

namespace {

// Records every call as text, into a log shared by several listeners.
class RecordingListener : public TimeInfoListener {
public:
    RecordingListener(const char* name, unsigned aspects, std::vector<std::string>& log)
        : m_name(name), m_aspects(aspects), m_log(log)
    {
    }
    unsigned getTimeInfoAspects() const override { return m_aspects; }
    void onBPMChanged(double bpm) override { m_log.push_back(m_name + " bpm " + std::to_string(bpm)); }
    void onPositionChanged(double position, bool playing) override
    {
        // std::to_string writes six decimals, hence expected texts such as 4.500000.
        m_log.push_back(m_name + " pos " + std::to_string(position) + (playing ? " playing" : " stopped"));
    }
    void onTimeInfoChanged(const TimeInfo* info) override
    {
        m_log.push_back(m_name + (info ? " info" : " info null"));
        // Only the address is kept, for comparison; the record belongs to the caller.
        m_lastInfo = info;
    }

    std::string m_name;
    unsigned m_aspects;
    std::vector<std::string>& m_log;
    const TimeInfo* m_lastInfo = nullptr;
};

TimeInfo record(float tempo, double position, bool playing)
{
    TimeInfo info;
    info.tempo = tempo;
    info.position.position = position;
    info.flags = playing ? TimeInfo::ePlaying : 0u;
    return info;
}

class TimeInfoManagerTest : public ::testing::Test {
protected:
    std::vector<std::string> m_log;
    TimeInfoManager m_manager;
};

// A kernel that follows the tempo through its embedded sync helper.
class TremoloKernel : public EffectBase {
public:
    // The helper names the aspects and receives the calls, so the kernel is registered for exactly
    // what the helper asks for.
    unsigned getTimeInfoAspects() const override { return m_sync.getTimeInfoAspects(); }
    void onBPMChanged(double bpm) override { m_sync.onBPMChanged(bpm); }
    void onPositionChanged(double position, bool playing) override { m_sync.onPositionChanged(position, playing); }
    // The helper keeps its own sample rate, so this has to run before a tempo can give the right
    // increment.
    void updateRateDependantValues() override { m_sync.setSampleRate(m_fSampleRate); }
    SyncHelper m_sync;
};

} // namespace

TEST_F(TimeInfoManagerTest, RegistrationSendsTheCurrentStateAtOnce)
{
    // 7 asks for all three kinds, and the answers come in the order of the bits. Before the first
    // block the state is 120 bpm at position 0, stopped, with no record.
    RecordingListener all("a", 7, m_log);
    m_manager.registerListener(&all);
    const std::vector<std::string> expected = {"a bpm 120.000000", "a pos 0.000000 stopped", "a info null"};
    EXPECT_EQ(m_log, expected);

    m_log.clear();
    // With no bits set, neither registering nor the later sends reach this listener: the three
    // texts below come from the first one.
    RecordingListener none("n", 0, m_log);
    m_manager.registerListener(&none);
    m_manager.sendBPM();
    m_manager.sendPosition();
    m_manager.sendTimeInfo();
    EXPECT_EQ(m_log, (std::vector<std::string>{"a bpm 120.000000", "a pos 0.000000 stopped", "a info null"}));
}

TEST_F(TimeInfoManagerTest, PerBlockUpdateSendsOnlyChanges)
{
    RecordingListener tempo("t", 1, m_log);
    RecordingListener position("p", 2, m_log);
    RecordingListener info("i", 4, m_log);
    m_manager.registerListener(&tempo);
    m_manager.registerListener(&position);
    m_manager.registerListener(&info);
    m_log.clear();

    TimeInfo first = record(96.0f, 4.5, true);
    m_manager.setTimeInfo(&first);
    EXPECT_EQ(m_log, (std::vector<std::string>{"t bpm 96.000000", "p pos 4.500000 playing", "i info"}));
    EXPECT_EQ(info.m_lastInfo, &first);
    EXPECT_EQ(m_manager.getBPM(), 96.0);
    EXPECT_TRUE(m_manager.isPlaying());

    // The same tempo and position again: only the record.
    m_log.clear();
    // The copy has another address but equal values, which shows that the manager compares values.
    TimeInfo same = first;
    m_manager.setTimeInfo(&same);
    EXPECT_EQ(m_log, (std::vector<std::string>{"i info"}));

    // Playing stops while the position stays: stored, but no position call.
    m_log.clear();
    // Only the position value decides on the position call. The listener hears of the stop with
    // the next move, as the block at 5.0 shows.
    TimeInfo stopped = record(96.0f, 4.5, false);
    m_manager.setTimeInfo(&stopped);
    EXPECT_EQ(m_log, (std::vector<std::string>{"i info"}));
    EXPECT_FALSE(m_manager.isPlaying());
    m_log.clear();
    TimeInfo moved = record(96.0f, 5.0, false);
    m_manager.setTimeInfo(&moved);
    EXPECT_EQ(m_log, (std::vector<std::string>{"p pos 5.000000 stopped", "i info"}));

    // A registration outside setTimeInfo sees a null record again.
    m_log.clear();
    // The record is handed out only during setTimeInfo(), so a listener that registers between
    // blocks has to cope with null.
    RecordingListener late("l", 4, m_log);
    m_manager.registerListener(&late);
    EXPECT_EQ(m_log, (std::vector<std::string>{"l info null"}));
}

TEST_F(TimeInfoManagerTest, NotSyncedToTheHostChangesNothing)
{
    RecordingListener all("a", 7, m_log);
    m_manager.registerListener(&all);
    m_log.clear();
    m_manager.setSyncToAB(false);
    TimeInfo info = record(60.0f, 8.0, true);
    m_manager.setTimeInfo(&info);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_manager.getBPM(), 120.0);
    EXPECT_FALSE(m_manager.isPlaying());

    // The direct setters still work (the metronome drives the manager itself).
    m_manager.setBPM(120.0);
    m_manager.setPosition(2.0, true);
    // Unlike the block update, the setter does not compare: 120 is already the tempo and is sent
    // again.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a bpm 120.000000", "a pos 2.000000 playing"}));
}

TEST_F(TimeInfoManagerTest, BrokenHostValuesAreNotTaken)
{
    // Aspects 3 leave out the record call, so the empty log speaks for tempo and position only.
    RecordingListener all("a", 3, m_log);
    m_manager.registerListener(&all);
    m_log.clear();
    TimeInfo info = record(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<double>::infinity(), true);
    m_manager.setTimeInfo(&info);
    m_manager.setTimeInfo(nullptr);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_manager.getBPM(), 120.0);
    EXPECT_EQ(m_manager.getPosition(), 0.0);
}

TEST_F(TimeInfoManagerTest, UnregisterKeepsTheOthersInOrder)
{
    // The tempo list holds a, b and c, the position list only a and c, so removing one listener
    // changes lists of different lengths.
    RecordingListener a("a", 3, m_log), b("b", 1, m_log), c("c", 3, m_log);
    m_manager.registerListener(&a);
    m_manager.registerListener(&b);
    m_manager.registerListener(&c);
    m_manager.unregisterListener(&c); // last in both of its lists
    m_log.clear();
    m_manager.setBPM(100.0);
    m_manager.setPosition(1.0, true);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a bpm 100.000000", "b bpm 100.000000", "a pos 1.000000 playing"}));

    // This time the first entry goes, and b must still be called.
    m_manager.unregisterListener(&a);
    m_log.clear();
    m_manager.sendBPM();
    EXPECT_EQ(m_log, (std::vector<std::string>{"b bpm 100.000000"}));

    m_manager.unregisterAll();
    m_log.clear();
    m_manager.sendBPM();
    m_manager.sendPosition();
    m_manager.sendTimeInfo();
    EXPECT_TRUE(m_log.empty());
}

TEST_F(TimeInfoManagerTest, SyncedKernelFollowsTheHost)
{
    TremoloKernel kernel;
    kernel.m_fSampleRate = 48000.0f;
    kernel.updateRateDependantValues();
    // Set before registering: registration sends the tempo at once, and the helper takes an
    // increment from it only while synced.
    kernel.m_sync.m_bSynced = true;
    kernel.m_sync.m_fCyclesPerBeat = 1.0f;
    m_manager.registerListener(&kernel);
    EXPECT_FLOAT_EQ(kernel.m_sync.m_fPhaseIncrement, 2.0f * 2.0f / 48000.0f); // 120 bpm at once

    // 60 bpm is 1 beat per second and a cycle spans 2 phase units, hence 2 / 48000. Position 2.25
    // lies a quarter into the beat, which is phase 0.5.
    TimeInfo info = record(60.0f, 2.25, true);
    m_manager.setTimeInfo(&info);
    EXPECT_FLOAT_EQ(kernel.m_sync.m_fPhaseIncrement, 2.0f / 48000.0f);
    EXPECT_FLOAT_EQ(kernel.m_sync.m_fPhase, 0.5f);
}

TEST_F(TimeInfoManagerTest, ATempoChangedWhileAListenerRegistersReachesItWithTheNextBlock)
{
    // The audio thread changes the tempo after the registering thread told
    // the new listener 120 but before the new lists are published: the
    // listener's first tempo call stands in for that moment.
    class Interrupting : public TimeInfoListener {
    public:
        explicit Interrupting(TimeInfoManager& manager) : m_manager(manager) {}
        unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }
        void onBPMChanged(double bpm) override
        {
            // Stored before the nested setBPM(), so that a newer tempo arriving from inside that
            // call would not be overwritten. The counter is raised before it as well, which keeps
            // the calls from nesting without end.
            m_dTempo = bpm;
            if (m_iCalls++ == 0)
                m_manager.setBPM(140.0);
        }
        void onPositionChanged(double position, bool) override { m_dPosition = position; }
        TimeInfoManager& m_manager;
        double m_dTempo = 0.0;
        double m_dPosition = 0.0;
        int m_iCalls = 0;
    };
    RecordingListener earlier("e", 1, m_log);
    m_manager.registerListener(&earlier);
    Interrupting listener(m_manager);
    m_manager.registerListener(&listener);
    EXPECT_EQ(listener.m_dTempo, 120.0);
    m_log.clear();

    // The next block brings nothing new, yet the late listener is told 140,
    // once.
    TimeInfo same = record(140.0f, 0.0, false);
    // The manager's own tempo is already 140, so comparing the record with it would send nothing.
    // The update must also notice that this listener was last told another value.
    m_manager.setTimeInfo(&same);
    EXPECT_EQ(listener.m_dTempo, 140.0);
    EXPECT_EQ(listener.m_iCalls, 2);
    m_manager.setTimeInfo(&same);
    EXPECT_EQ(listener.m_iCalls, 2);
}

}  // namespace TimeInfoManager_test
