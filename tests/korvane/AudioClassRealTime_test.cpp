// The audio class on the audio thread and around it: what the block's events
// would tell others waits for the main thread, deferred work is serviced off
// the audio thread, the host's activation clears every tail, offline
// processing keeps the overload guard away.
#include "AudioClassHost.h"
#include "support/RealTimePace.h"
#include "support/WaitUntil.h"

#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/components/QM5Delay/QM5Delay_COMP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <vector>

namespace AudioClassRealTime_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// The product's audio class that records, for every controller event, whether
// the thread that handles it defers its notifications.
class ProbeAudioClass : public TestAudioClass {
public:
    using TestAudioClass::TestAudioClass;
    void processEvent(const AUDIO::Event& event) override
    {
        deferred.push_back(COMP::NotificationQueue::getDeferring() != nullptr);
        TestAudioClass::processEvent(event);
    }
    std::vector<bool> deferred;
};

// The host adaptor's side of what the instance tells it, counted from any
// thread.
class RecordingHost : public TestHost {
public:
    RecordingHost() : TestHost(2, 2) {}
    void changeAutomationParameter(uint32_t, float, QZ::AB::eThread) override { automationChanges.fetch_add(1); }
    void onProgramChange() override { programChanges.fetch_add(1); }
    std::atomic<int> automationChanges{0};
    std::atomic<int> programChanges{0};
};

// One instance of the probe in a host, set up as AudioClassHost sets up its
// own.
class ProbeHost {
public:
    ProbeHost()
    {
        m_pClass = new ProbeAudioClass(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.setEventFilter(QZ::AB::InterfaceBase::eFilterHostMidi | QZ::AB::InterfaceBase::eFilterAutomation);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
    }
    ProbeAudioClass& audioClass() { return *m_pClass; }
    RecordingHost& interface() { return m_aInterface; }
    void render(uint32_t frames)
    {
        std::vector<float> in(2 * frames, 0.25f), out(2 * frames, 0.0f);
        float* ins[2] = {in.data(), in.data() + frames};
        float* outs[2] = {out.data(), out.data() + frames};
        m_aInterface.renderHostBlock(ins, outs, frames);
    }

private:
    RecordingHost m_aInterface;
    ProbeAudioClass* m_pClass = nullptr; // owned by the interface
};

QZ::AB::Event hostEvent(QZ::AB::eEventType type, uint32_t position)
{
    QZ::AB::Event event(type);
    event.position = position;
    event.index = 3;
    event.data[0] = 0xB0;
    event.data[1] = 7;
    event.data[2] = 64;
    return event;
}

// Waits up to two seconds for done().
template <typename Done>
bool eventually(Done done)
{
    return test_support::waitUntil(std::chrono::seconds(2), done,
                                   test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
}

void countDelivery(void* target, int32_t)
{
    static_cast<std::atomic<int>*>(target)->fetch_add(1);
}

} // namespace

TEST(AudioClassRealTime, EveryEventOfABlockIsHandledWithItsNotificationsDeferred)
{
    ProbeHost host;
    host.interface().hostMidi = {hostEvent(QZ::AB::eEventMidi, 0), hostEvent(QZ::AB::eEventMidi, 40)};
    host.interface().addEvent(hostEvent(QZ::AB::eEventAutomation, 20));
    host.audioClass().enqueueEvent(new AUDIO::ABAutomationEvent());
    host.render(256);
    ASSERT_EQ(host.audioClass().deferred.size(), 4u); // two host MIDI, host automation, one queued
    EXPECT_TRUE(std::all_of(host.audioClass().deferred.begin(), host.audioClass().deferred.end(),
                            [](bool deferred) { return deferred; }));
}

// A unit's notification raised while the rack runs the block's stretches
// waits in the Database's queue (the audio class's deferral holds around
// them) and reaches its listener once when the queue is delivered.
TEST(AudioClassRealTime, NotificationsOfTheRacksUnitsWaitForTheMainThreadAndArriveOnce)
{
    AudioClassHost host;
    host.addTrace();
    std::atomic<int> notices{0};
    TraceAU::s_pNotices = &notices;
    // The MIDI event cuts the block into two stretches: two rack calls.
    host.interface().hostMidi = {hostEvent(QZ::AB::eEventMidi, 100)};
    host.render(256);
    COMP::NotificationQueue* queue = &host.database().getNotificationQueue();
    const std::vector<COMP::NotificationQueue*> seen = TraceAU::s_aDeferringQueues;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](COMP::NotificationQueue* q) { return q == queue; }));
    EXPECT_EQ(COMP::NotificationQueue::getDeferring(), nullptr);
    queue->deliver();
    EXPECT_EQ(notices.load(), int(seen.size()));
    TraceAU::s_pNotices = nullptr;
    host.render(256);
    queue->deliver();
    EXPECT_EQ(notices.load(), int(seen.size()));
}

TEST(AudioClassRealTime, DeferredWorkIsServicedWithoutAnIdleCallFromTheHost)
{
    ProbeHost host;
    std::atomic<int> delivered{0};
    host.audioClass().database().getNotificationQueue().post(&countDelivery, &delivered);
    host.interface().addAutomationReport(3, 0.5f, QZ::AB::eActionChange);
    host.audioClass().banks().m_iSelectedBank = 0;
    // A preset load: the host hears of the program change.
    const std::vector<uint8_t> preset =
        saveToBytes([&](QZ::GP::Stream& stream) { host.audioClass().getPresetChunk(stream, nullptr); });
    loadFromBytes(preset, [&](QZ::GP::Stream& stream) { host.audioClass().setPresetChunk(stream, nullptr); });
    EXPECT_TRUE(eventually([&] { return delivered.load() == 1; }));
    EXPECT_TRUE(eventually([&] { return host.interface().automationChanges.load() == 1; }));
    EXPECT_TRUE(eventually([&] { return host.interface().programChanges.load() == 1; }));
}

TEST(AudioClassRealTime, TheEditorsIdleTakesTheServiceOver)
{
    ProbeHost host;
    host.audioClass().setIdleFromEditor(true);
    std::atomic<int> delivered{0};
    host.audioClass().database().getNotificationQueue().post(&countDelivery, &delivered);
    // A whole round of the service after the post: the one that would have
    // delivered it.
    const uint64_t rounds = host.audioClass().getServiceRounds();
    ASSERT_TRUE(eventually([&] { return host.audioClass().getServiceRounds() >= rounds + 2; }));
    EXPECT_EQ(delivered.load(), 0);
    host.audioClass().serviceIdle(); // the editor's idle
    EXPECT_EQ(delivered.load(), 1);
    host.audioClass().setIdleFromEditor(false);
    host.audioClass().database().getNotificationQueue().post(&countDelivery, &delivered);
    EXPECT_TRUE(eventually([&] { return delivered.load() == 2; }));
}

namespace {

// The loudest output sample of a second of silence, block by block.
float peakOfASecondOfSilence(AudioClassHost& host)
{
    float peak = 0.0f;
    for (int block = 0; block < 87; ++block) {
        host.render(512, 0.0f);
        for (uint32_t c = 0; c < 2; ++c) {
            for (float y : host.out(c))
                peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}

} // namespace

TEST(AudioClassRealTime, NothingHeardBeforeAnActivationSoundsAfterIt)
{
    AudioClassHost host;
    host.edit([&] { insertIntoRack(host.database(), new COMP::QM5Delay()); });
    for (int block = 0; block < 8; ++block)
        host.render(512, 0.5f);
    EXPECT_GT(peakOfASecondOfSilence(host), 1e-3f); // the repeats of what went in

    for (int block = 0; block < 8; ++block)
        host.render(512, 0.5f);
    host.interface().onActivate(); // the host deactivates and activates again
    EXPECT_EQ(peakOfASecondOfSilence(host), 0.0f);
}

namespace {

// Renders a block of 256 frames at the given load; true when it came out
// silent.
bool blockSilent(AudioClassHost& host, float load)
{
    host.interface().setCPULoad(load);
    host.render(256);
    const std::vector<float> out = host.out(0);
    return std::all_of(out.begin(), out.end(), [](float y) { return y == 0.0f; });
}

// Renders a block of 256 frames at the given load at a real-time host's
// pace; true when it came out silent.
bool pacedBlockSilent(AudioClassHost& host, float load, test_support::RealTimePace& pace)
{
    pace.next();
    return blockSilent(host, load);
}

// Renders blocks of 256 frames at a load above the guard's, paced as a
// real-time host paces them or as fast as possible; true when one was silent.
bool anyOverloadedBlockSilent(AudioClassHost& host, int blocks, bool realTimePace)
{
    bool silent = false;
    test_support::RealTimePace pace(256);
    for (int i = 0; i < blocks; ++i)
        silent = (realTimePace ? pacedBlockSilent(host, 100.0f, pace) : blockSilent(host, 100.0f)) || silent;
    return silent;
}

} // namespace

TEST(AudioClassRealTime, TheOverloadGuardSilencesNothingOfferedFasterThanRealTimeOrOffline)
{
    AudioClassHost host;
    host.addTrace();
    host.audioClass().setOverloadGuardEnabled(true);
    // Freewheeling: the host says so.
    host.interface().onProcessModeChanged(QZ::AB::eProcessOffline);
    EXPECT_FALSE(anyOverloadedBlockSilent(host, 14, true));
    // Faster than real time without the host saying so.
    host.interface().onProcessModeChanged(QZ::AB::eProcessRealtime);
    EXPECT_FALSE(anyOverloadedBlockSilent(host, 30, false));
    // Real time again: the guard acts.
    EXPECT_TRUE(anyOverloadedBlockSilent(host, 12, true));
}

// Once the guard has started its second of silence, what happens next decides
// how long it lasts: offline the next block plays; the guard switched off or
// the load back at ease, the second runs out.
TEST(AudioClassRealTime, ASecondOfSilenceEndsAtOnceOfflineAndRunsOutOtherwise)
{
    struct tCase {
        const char* name;
        bool offline;
        bool guard;
        int silentBlocks; // counting the one that started the second
    };
    constexpr int kSecond = (44100 + 255) / 256;
    for (const tCase& c : {tCase{"at ease", false, true, kSecond}, tCase{"guard switched off", false, false, kSecond},
                           tCase{"offline", true, true, 1}, tCase{"offline, guard off", true, false, 1}}) {
        AudioClassHost host;
        host.audioClass().setOverloadGuardEnabled(true);
        test_support::RealTimePace pace(256);
        int blocks = 0;
        while (!pacedBlockSilent(host, 100.0f, pace) && ++blocks < 40) {
        }
        ASSERT_LT(blocks, 40) << c.name << ": the guard never silenced a block";

        host.audioClass().setOverloadGuardEnabled(c.guard);
        if (c.offline)
            host.interface().onProcessModeChanged(QZ::AB::eProcessOffline);
        int silent = 1;
        while (pacedBlockSilent(host, 0.0f, pace) && silent < 1000)
            ++silent;
        EXPECT_EQ(silent, c.silentBlocks) << c.name;
        // Back in real time under the guard, a block at ease plays.
        host.audioClass().setOverloadGuardEnabled(true);
        host.interface().onProcessModeChanged(QZ::AB::eProcessRealtime);
        EXPECT_FALSE(pacedBlockSilent(host, 0.0f, pace)) << c.name;
    }
}

} // namespace AudioClassRealTime_test
