// Program changes on the bank manager's own thread, and searches on theirs,
// against edits from the test's (user-interface) thread.
#include "WorkingPresetRig.h"

#include "gp/src/Common/HThread_GP.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ProgramChange_threads_test {

using namespace preset_test;

namespace {

// Waits (up to 2 s, polled every millisecond) until the thread's condition
// holds.
template <class Condition>
bool waitTwoSeconds(Condition condition)
{
    return test_support::waitUntil(std::chrono::seconds(2), condition,
                                   test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
}

// Waits (bounded) until the thread has carried out `count` requests in all.
void waitDone(WorkingRig& rig, uint32_t count)
{
    waitTwoSeconds([&] { return rig.manager().getProgramChangesDone() >= count; });
}

// Posts one request and waits until it is carried out.
void carryOut(WorkingRig& rig, int bank, int preset)
{
    const uint32_t done = rig.manager().getProgramChangesDone();
    rig.manager().queueAsyncProgramChange(bank, preset);
    waitDone(rig, done + 1);
}

// Holds back the program-change thread: requests posted meanwhile stay
// pending and collapse.
void hold(WorkingRig& rig) { rig.manager().getProgramChangeThread().setBankManager(nullptr); }
void release(WorkingRig& rig) { rig.manager().getProgramChangeThread().setBankManager(&rig.manager()); }

} // namespace

TEST(ProgramChange, LoadsOnTheThreadAndOnlyTheLatestOfTwo)
{
    WorkingRig rig;
    rig.bank("A", {"a0", "a1", "a2"});
    rig.bank("B", {"b0", "b1"});
    rig.manager().selectBank(0, false);
    hold(rig);
    rig.manager().queueAsyncProgramChange(-1, 1);
    rig.manager().queueAsyncProgramChange(-1, 2);
    const int loads = rig.synth().m_iLoadCount.load();
    release(rig);
    waitDone(rig, 1);
    // A later request that loads nothing (a bank beyond the list), carried
    // out by the same thread: a wrong second one of the two came before it.
    carryOut(rig, 9, -1);
    EXPECT_EQ(rig.manager().getProgramChangesDone(), 2u);
    EXPECT_EQ(rig.synth().m_iLoadCount.load(), loads + 1);
    EXPECT_EQ(rig.synth().m_aSound, "a2");
    EXPECT_EQ(rig.manager().getSelectedBank()->getSelectedPresetNumber(), 2);
}

TEST(ProgramChange, BankSelectLoadsThatBanksSelectedSlot)
{
    WorkingRig rig;
    rig.bank("A", {"a0"});
    Bank* b = rig.bank("B");
    b->getPresetCollection()[7] = rig.preset("b7", "b7");
    b->selectedSlot() = 7;
    rig.manager().selectBank(0, false);
    carryOut(rig, 1, -1);
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 1);
    EXPECT_EQ(rig.synth().m_aSound, "b7");

    EXPECT_EQ(rig.manager().getProgramChangesLoaded(), 1u);

    // Beyond the list, an empty place, an empty slot: no preset is loaded,
    // and the counters tell a waiting host so.
    rig.manager().appendBank(static_cast<Bank*>(nullptr));
    const int loads = rig.synth().m_iLoadCount.load();
    carryOut(rig, 9, -1);
    carryOut(rig, 2, 0);
    carryOut(rig, 1, 100);
    EXPECT_EQ(rig.synth().m_iLoadCount.load(), loads);
    EXPECT_EQ(rig.manager().getProgramChangesDone(), 4u);
    EXPECT_EQ(rig.manager().getProgramChangesLoaded(), 1u);
}

TEST(ProgramChange, AFloodFromAnotherThreadNeverBlocksAndTheLastWins)
{
    WorkingRig rig;
    rig.bank("A", {"a0", "a1", "a2", "a3"});
    rig.manager().selectBank(0, false);
    std::thread audio([&] {
        for (int i = 0; i < 5000; ++i)
            rig.manager().queueAsyncProgramChange(-1, i % 4);
        rig.manager().queueAsyncProgramChange(0, 3);
    });
    // Meanwhile the user-interface thread edits under the undo lock.
    for (int i = 0; i < 50; ++i) {
        rig.undo().lockCriticalSection();
        rig.manager().getBank(0)->setPresetName(1, "renamed", true);
        rig.undo().unlockCriticalSection();
    }
    audio.join();
    // The last request wins: wait (bounded) until it is carried out.
    for (int i = 0; i < 2000; ++i) {
        rig.undo().lockCriticalSection();
        const bool settled = !rig.manager().getProgramChangeThread().isPending() && rig.synth().m_aSound == "a3";
        rig.undo().unlockCriticalSection();
        if (settled)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rig.undo().lockCriticalSection();
    EXPECT_EQ(rig.manager().getSelectedBank()->getSelectedPresetNumber(), 3);
    EXPECT_EQ(rig.synth().m_aSound, "a3");
    rig.undo().unlockCriticalSection();
}

// A host asks whether a program change is in progress and then reads the
// count of those carried out: the request is in progress while it waits
// and while the thread carries it out (here blocked on the undo lock the
// test holds), and once it is not, it is counted done. A reader on a
// thread of its own checks that order on every read meanwhile.
TEST(ProgramChange, IsInProgressFromItsPostUntilItIsCountedDone)
{
    WorkingRig rig;
    rig.bank("A", {"a0", "a1"});
    rig.manager().selectBank(0, false);
    EXPECT_FALSE(rig.manager().getIsProgramChangeInProgress());
    const uint32_t before = rig.manager().getProgramChangesDone();
    std::atomic<bool> posted{false}, finished{false}, outOfOrder{false};
    std::thread host([&] {
        while (!finished.load()) {
            const bool wasPosted = posted.load();
            const bool working = rig.manager().getIsProgramChangeInProgress();
            if (wasPosted && !working && rig.manager().getProgramChangesDone() == before)
                outOfOrder.store(true);
        }
    });
    hold(rig);
    rig.manager().queueAsyncProgramChange(-1, 1);
    posted.store(true);
    EXPECT_TRUE(rig.manager().getIsProgramChangeInProgress()) << "pending";
    rig.undo().lockCriticalSection();
    release(rig);
    // The thread takes the request, then waits for the undo lock.
    waitTwoSeconds([&] { return !rig.manager().getProgramChangeThread().isPending(); });
    EXPECT_FALSE(rig.manager().getProgramChangeThread().isPending());
    EXPECT_TRUE(rig.manager().getIsProgramChangeInProgress()) << "being carried out";
    EXPECT_EQ(rig.manager().getProgramChangesDone(), before);
    rig.undo().unlockCriticalSection();
    waitTwoSeconds([&] { return !rig.manager().getIsProgramChangeInProgress(); });
    finished.store(true);
    host.join();
    EXPECT_FALSE(rig.manager().getIsProgramChangeInProgress());
    EXPECT_EQ(rig.manager().getProgramChangesDone(), before + 1);
    EXPECT_FALSE(outOfOrder.load()) << "a read found it neither in progress nor counted done";
}

TEST(ProgramChange, ThreadStopsTwiceAndWorkerThreadsNeverReachTheView)
{
    WorkingRig rig;
    ScriptedView view;
    rig.manager().setView(&view);
    rig.bank("A", {"a0", "a1"});
    rig.manager().selectBank(0, false);
    carryOut(rig, -1, 1);
    EXPECT_TRUE(rig.manager().flushPendingRefresh()); // the thread noted a refresh
    EXPECT_FALSE(rig.manager().flushPendingRefresh());
    rig.manager().getProgramChangeThread().stop();
    rig.manager().getProgramChangeThread().stop();
    rig.manager().setView(nullptr);
}

namespace {

// The browser's result view as the search tells it: counted, from the
// search's thread.
struct GrowthSeen : SearchUpdateTarget {
    void invalidate(int) override { told.fetch_add(1); }
    std::atomic<int> told{0};
};

} // namespace

TEST(SearchThreads, StopKeepsThePartialResultAndANewSearchReleasesIt)
{
    WorkingRig rig;
    for (int b = 0; b < 20; ++b) {
        std::vector<std::string> names;
        for (int i = 0; i < 128; ++i)
            names.push_back("p" + std::to_string(i));
        rig.bank("Bank " + std::to_string(b), names);
    }
    SearchQuery query;
    GrowthSeen growth;
    rig.manager().performSearch(query, &growth);
    // Stopped once it has found something (or ended).
    ASSERT_TRUE(waitTwoSeconds([&] { return growth.told.load() > 0; }));
    rig.manager().stopSearch();
    SearchResult& result = *rig.manager().getSearchResult();
    EXPECT_TRUE(result.getFinished());
    const int partial = result.getNumPresets();
    EXPECT_GT(partial, 0) << "what it found before the stop stays";
    EXPECT_LE(partial, 20 * 128);
    for (int i = 0; i < partial; ++i)
        ASSERT_NE(result.getPreset(i), nullptr) << i;
    // A new search while one runs: the first stops, the new result starts empty.
    rig.manager().performSearch(query, nullptr);
    query.setName("p127");
    rig.manager().performSearch(query, nullptr);
    ASSERT_TRUE(test_support::waitUntil(std::chrono::minutes(1), [&] { return !rig.manager().getIsSearchInProcess(); },
                                        test_support::pauseBetweenPolls(std::chrono::milliseconds(1))));
    rig.undo().lockCriticalSection();
    EXPECT_EQ(result.getNumPresets(), 20);
    rig.undo().unlockCriticalSection();
}

}  // namespace ProgramChange_threads_test
