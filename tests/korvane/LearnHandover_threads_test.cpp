// Learning while audio runs: the audio thread only records a learn, so its
// call never waits for the undo buffer or the rack: neither a thread that
// holds both locks nor rack edits beside learns with controller events
// posted through the audio class's queue can stop it.
#include "LearnHost.h"
#include "RemoteControlRig.h"
#include "support/WaitUntil.h"

#include "src/database/RackBlocker_AUDIO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace korvane_test::LearnHandover_threads_test {
namespace {

using namespace std::chrono_literals;

// Ends the program when a test has not finished in time: a deadlocked test
// would otherwise hang the run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_aThread([this, limit] {
            std::unique_lock<std::mutex> lock(m_aMutex);
            if (!m_aDone.wait_for(lock, limit, [this] { return m_bDone; })) {
                std::fprintf(stderr, "deadlock: the test did not finish within %lld s\n",
                             static_cast<long long>(limit.count()));
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_aMutex);
            m_bDone = true;
        }
        m_aDone.notify_one();
        m_aThread.join();
    }

private:
    std::mutex m_aMutex;
    std::condition_variable m_aDone;
    bool m_bDone = false;
    std::thread m_aThread;
};

TEST(LearnHandoverThreads, TheAudioCallDoesNotWaitForTheUndoAndRackLocks)
{
    const Watchdog watchdog(60s);
    LearnHost host;
    host.remote().setRemoteControlLearner(&host.masterVolume());
    host.sendMidi(0xB0, 7, 127);
    std::atomic<bool> held{false};
    std::atomic<bool> rendered{false};
    std::atomic<bool> releasing{false};
    std::thread holder([&] {
        AUDIO::RackBlocker blocker; // the undo lock, then the rack's write lock
        host.database().getAudioRack()->block(blocker, QZ::VANE::eRackStructureEdit);
        held.store(true);
        test_support::waitUntil(5s, [&] { return rendered.load(); }, test_support::pauseBetweenPolls(1ms));
        releasing.store(true); // the blocker lets go as the scope ends
    });
    while (!held.load())
        std::this_thread::yield();
    host.render();
    const bool waited = releasing.load();
    rendered.store(true);
    holder.join();
    EXPECT_FALSE(waited) << "the audio call waited for the locks";

    host.control().serviceMainThread();
    EXPECT_EQ(host.remote().getRemoteControlName(&host.masterVolume()), "Controller 1 (MIDI CC: # 7)");
}

TEST(LearnHandoverThreads, LearningDuringRackEditsWithQueuedControllersNeverDeadlocks)
{
    const Watchdog watchdog(60s);
    LearnHost host;
    ParameterBase& volume = host.masterVolume();
    // Two Volume Pedals the editing thread keeps swapping: each move holds
    // the undo lock and the rack's write lock, then hands the new lists to
    // the audio thread.
    Component* pedals[2];
    for (Component*& pedal : pedals) {
        pedal = host.database().getComponentsDatabase()->createComponent(14000);
        host.rack().insertComponent(pedal, nullptr, true, false, true);
    }
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
            host.render();
    });
    std::thread editor([&] {
        for (int edit = 0; edit < 24; ++edit)
            host.rack().moveComponent(pedals[edit % 2], pedals[(edit + 1) % 2]);
    });
    for (int learn = 0; learn < 24; ++learn) {
        host.remote().setRemoteControlLearner(&volume);
        // Four controllers: the first learn of each makes its pedal.
        const auto controller = static_cast<uint8_t>(1 + learn % 4);
        host.audioClass().enqueueEvent(new AUDIO::ABMidiEvent(controlChange(controller, 100)));
        // The event thread claims the learner with this controller's event
        // before the next one is queued, however long a loaded machine takes
        // (a learn that never comes is the watchdog's).
        while (host.remote().getRemoteControlLearner() != nullptr)
            std::this_thread::yield();
        host.control().serviceMainThread();
    }
    editor.join();
    stop.store(true);
    audio.join();
    host.control().serviceMainThread();

    EXPECT_EQ(host.remote().getRemoteControlName(&volume), "Controller 4 (MIDI CC: # 4)");
    EXPECT_EQ(host.remote().getAELayer().getNumPedals(), 4);
    EXPECT_FALSE(host.remote().hasPendingLearns());
}

} // namespace
} // namespace korvane_test
