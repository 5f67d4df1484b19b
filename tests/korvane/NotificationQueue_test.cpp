// The way from the audio thread to the main thread: notifications posted
// while a thread defers run later, in order, on the thread that delivers;
// at a fade's end the audio thread changes only the component's state.
#include "EngineFixture.h"

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace NotificationQueue_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// The queue keeps a bare pointer and an integer, so the vector behind target must still exist when
// the notification finally runs. The appended value shows both that a call ran and where it came
// in the order.
void appendValue(void* target, int32_t value)
{
    static_cast<std::vector<int32_t>*>(target)->push_back(value);
}

TEST(NotificationQueue, RunsAtOnceUnlessTheThreadDefers)
{
    NotificationQueue queue;
    std::vector<int32_t> seen;
    // No deferral is open on this thread yet, so the callback has already run when the call
    // returns.
    NotificationQueue::runOrDefer(&appendValue, &seen, 1);
    EXPECT_EQ(seen, std::vector<int32_t>{1});
    {
        NotificationQueue::Deferral outer(queue);
        NotificationQueue::runOrDefer(&appendValue, &seen, 2);
        {
            NotificationQueue other;
            // Deferrals nest: the inner one takes over as the thread's target, and its end must
            // bring the outer one back rather than clear it.
            NotificationQueue::Deferral inner(other);
            // This value goes into other, which is destroyed without a deliver(). Since 99 is
            // missing from seen at the end, destroying a queue does not run what is still waiting
            // in it.
            NotificationQueue::runOrDefer(&appendValue, &seen, 99);
            EXPECT_EQ(NotificationQueue::getDeferring(), &other);
        }
        EXPECT_EQ(NotificationQueue::getDeferring(), &queue);
        NotificationQueue::runOrDefer(&appendValue, &seen, 3);
    }
    EXPECT_EQ(NotificationQueue::getDeferring(), nullptr);
    // Closing a deferral delivers nothing. Values 2 and 3 stay in the queue until deliver() is
    // called.
    EXPECT_EQ(seen, std::vector<int32_t>{1});
    // deliver() returns how many notifications it ran: 2 here, then 0, because a delivered entry
    // is gone.
    EXPECT_EQ(queue.deliver(), 2u);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(queue.deliver(), 0u);
}

// A deferral is the opening thread's own: while one thread defers, another
// one runs its notifications at once, and a deferral the other one opens
// leaves the first one's as it was.
TEST(NotificationQueue, ADeferralHoldsOnlyOnTheThreadThatOpensIt)
{
    NotificationQueue queue;
    NotificationQueue otherQueue;
    std::vector<int32_t> seen;
    std::vector<int32_t> seenElsewhere;
    {
        NotificationQueue::Deferral deferral(queue);
        std::thread other([&] {
            NotificationQueue::runOrDefer(&appendValue, &seenElsewhere, 1);
            // Opened after the first call on purpose: value 1 runs at once although the main
            // thread is deferring, while value 2 goes to this thread's own queue.
            const NotificationQueue::Deferral own(otherQueue);
            NotificationQueue::runOrDefer(&appendValue, &seenElsewhere, 2);
            EXPECT_EQ(NotificationQueue::getDeferring(), &otherQueue);
        });
        // The join must come before the checks below, as seenElsewhere is written on the other
        // thread without a lock.
        other.join();
        EXPECT_EQ(NotificationQueue::getDeferring(), &queue);
        NotificationQueue::runOrDefer(&appendValue, &seen, 3);
    }
    EXPECT_EQ(seenElsewhere, std::vector<int32_t>{1});
    EXPECT_TRUE(seen.empty());
    // The thread that posted value 2 has ended by now, yet its notification waits in the queue and
    // runs on the thread that delivers.
    EXPECT_EQ(otherQueue.deliver(), 1u);
    EXPECT_EQ(queue.deliver(), 1u);
    EXPECT_EQ(seenElsewhere, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(seen, std::vector<int32_t>{3});
}

TEST(NotificationQueue, AFullQueueDropsAndCountsWhatDoesNotFit)
{
    NotificationQueue queue;
    std::vector<int32_t> seen;
    for (uint32_t i = 0; i < NotificationQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.post(&appendValue, &seen, static_cast<int32_t>(i)));
    // The newest entry is refused and those already queued stay: after delivery the values run
    // from 0 to kCapacity - 1, and -1 is not among them.
    EXPECT_FALSE(queue.post(&appendValue, &seen, -1));
    EXPECT_EQ(queue.getDroppedCount(), 1u);
    EXPECT_EQ(queue.deliver(), NotificationQueue::kCapacity);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), static_cast<int32_t>(NotificationQueue::kCapacity - 1));
    // A queue that was full takes entries again after a delivery. discard() then empties it
    // without running the callback.
    queue.post(&appendValue, &seen, 5);
    queue.discard();
    EXPECT_EQ(queue.deliver(), 0u);
}

// Parameter names and suspend or resume calls go into one list, so a single comparison checks both
// what was called and in which order.
class CountingPanel : public ComponentUI {
public:
    void onSuspend() override { m_aCalls.push_back("suspend"); }
    void onResume() override { m_aCalls.push_back("resume"); }
    void onParameterChanged(ParameterBase* parameter) override { m_aCalls.push_back(parameter->getDisplayName()); }
    std::vector<std::string> m_aCalls;
};

// Registers a modulator so that the modulation matrix has something to be told about when the
// component is suspended.
struct WatchedAU : GainStageAU {
    void registerModulators() override { registerModulator(&m_aModulator, "Level Out", "LO"); }
    Modulator m_aModulator;
};

struct WatchedComponent : GainStageComponent {
    explicit WatchedComponent(CountingPanel& panel) : m_rPanel(panel) {}
    ComponentAudio* createAudio() override { return new WatchedAU(); }
    // Hands out the fixture's panel instead of a new one, so the panel must not be deleted through
    // this pointer.
    ComponentUI* createMidUI() override { return &m_rPanel; }
    CountingPanel& m_rPanel;
};

class NotificationsFromAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        m_watched = new WatchedComponent(m_panel);
        insertIntoRack(m_db, m_watched);
        m_watched->getMidUI(); // the editor shows its panel
        // Lets the rack process the new component first; the calls recorded up to here are then
        // cleared so that each test starts with an empty list.
        run(1024);
        m_panel.m_aCalls.clear();
    }
    void run(int frames)
    {
        HostBlock block(frames);
        block.run(m_db.audioRack());
    }

    CountingPanel m_panel; // outlives the component
    // Members are destroyed in reverse order of declaration, so m_db must stay below m_panel.
    TestDatabase m_db;
    WatchedComponent* m_watched = nullptr;
};

TEST_F(NotificationsFromAudio, AtAFadesEndOnlyTheStateChangesOnTheAudioThread)
{
    FakeModulation& matrix = m_db.control().m_aModulation;
    m_watched->getAudio()->findParameterByName("On/Off")->setValue(false); // main thread: reported at once
    EXPECT_EQ(m_panel.m_aCalls, std::vector<std::string>{"On/Off"});
    m_panel.m_aCalls.clear();
    // 4410 frames are 0.1 s at 44100 Hz, and the other 256 carry the run past the end of the fade.
    run(4410 + 256); // the fade-out ends and the rack suspends the component
    EXPECT_TRUE(m_watched->isSuspended());
    EXPECT_FALSE(m_watched->getAudioDataPointer()->isOn());
    EXPECT_TRUE(m_panel.m_aCalls.empty());
    // Component and audio data are already off, while neither the panel nor the matrix has heard
    // of it. Those calls belong to the main thread.
    EXPECT_TRUE(matrix.m_aSuspended.empty());

    m_db.deliverNotifications(); // the main thread's idle
    EXPECT_EQ(m_panel.m_aCalls, std::vector<std::string>{"suspend"});
    ASSERT_EQ(matrix.m_aSuspended.size(), 1u);
    EXPECT_EQ(matrix.m_aSuspended[0], &static_cast<WatchedAU*>(m_watched->getAudio())->m_aModulator);

    m_panel.m_aCalls.clear();
    m_watched->getAudio()->findParameterByName("On/Off")->setValue(true);
    // setValue(true) reports "On/Off" at once, as this thread is not deferring. Clearing that
    // leaves just what the audio run causes.
    m_panel.m_aCalls.clear();
    run(128); // the fade-in starts: resumed on the audio thread
    EXPECT_FALSE(m_watched->isSuspended());
    EXPECT_TRUE(m_panel.m_aCalls.empty());
    m_db.deliverNotifications();
    EXPECT_EQ(m_panel.m_aCalls, std::vector<std::string>{"resume"});
}

TEST_F(NotificationsFromAudio, ParameterWritesOnADeferringThreadReportLaterInOrder)
{
    FakeHostAutomation& automation = m_db.control().m_aAutomation;
    // Compared as a difference, since set-up may already have caused reports.
    const int reports = automation.m_iReports.load();
    Parameter<float>* gain = m_watched->unit()->m_pGain;
    Parameter<bool>* invert = m_watched->unit()->m_pInvert;
    {
        // Makes the test thread behave as the audio thread does, without a real block running.
        NotificationQueue::Deferral audioThread(m_db.getNotificationQueue());
        gain->setValue(0.5f);
        invert->setValue(true);
    }
    // The audio data has the values; nobody has been told yet.
    EXPECT_FLOAT_EQ(static_cast<GainStageAudioData*>(m_watched->getAudioDataPointer())->gain(), 0.5f);
    EXPECT_EQ(automation.m_iReports.load(), reports);
    EXPECT_TRUE(m_panel.m_aCalls.empty());
    // Each write queues one automation report and one panel notice, so two writes make 2 x 2 = 4.
    EXPECT_EQ(m_db.deliverNotifications(), 4u); // two reports, two notices
    EXPECT_EQ(automation.m_iReports.load(), reports + 2);
    EXPECT_EQ(m_panel.m_aCalls, (std::vector<std::string>{"Gain", "Invert"}));
}

} // namespace

}  // namespace NotificationQueue_test
