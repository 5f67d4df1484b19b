// Work that throws on a thread the plug-in owns ends that piece of work,
// never the process: the thread base, the program-change thread, the search
// thread and the background workers each catch, and the next piece of work
// is done as usual.
#include "WorkingPresetRig.h"
#include "support/WaitUntil.h"

#include "gp/src/Common/ThreadGuard_GP.h"
#include "gp/src/Common/Thread_GP.h"
#include "media/src/Services/Asyncer_MEDIA.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace ThreadFailures_test {

using namespace preset_test;

// Waits, bounded, for a condition another thread makes true.
template <typename Condition>
bool eventually(Condition condition)
{
    return test_support::waitUntil(std::chrono::seconds(5), condition,
                                   test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
}

// A preset whose name and chunk throw while armed, as a damaged object deep
// inside a piece of work might.
class ThrowingPreset : public Preset {
public:
    static inline std::atomic<bool> s_bArmed{false};
    std::string getName() const override
    {
        if (s_bArmed)
            throw std::runtime_error("a damaged preset");
        return Preset::getName();
    }
    Chunk* getChunk() override
    {
        if (s_bArmed)
            throw std::runtime_error("a damaged preset");
        return Preset::getChunk();
    }
};

// Arms the throwing presets for a scope.
struct Armed {
    Armed() { ThrowingPreset::s_bArmed = true; }
    ~Armed() { ThrowingPreset::s_bArmed = false; }
};

TEST(ThreadFailures, AThreadBodyThatThrowsEndsOnlyItsThread)
{
    struct Throwing : QZ::GP::Thread {
        std::atomic<bool> ran{false};
        void run() override
        {
            ran = true;
            throw std::runtime_error("the body failed");
        }
    };
    Throwing thread;
    ASSERT_TRUE(thread.startThread());
    thread.joinThread();
    EXPECT_TRUE(thread.ran);
    // The object is as usable as after a body that returned.
    ASSERT_TRUE(thread.startThread());
    thread.joinThread();
}

TEST(ThreadFailures, AProgramChangeThatThrowsIsDoneAndTheNextOneLoads)
{
    WorkingRig rig;
    Bank* bank = rig.bank("A", {"a0", "", "a2"});
    bank->getPresetCollection()[1] = new ThrowingPreset();
    rig.manager().selectBank(0, false);
    const auto& guard = rig.manager().getProgramChangeThread().getGuard();
    {
        const Armed armed;
        rig.manager().queueAsyncProgramChange(-1, 1);
        // Counted done although it failed: a host waiting for it goes on.
        ASSERT_TRUE(eventually([&] { return rig.manager().getProgramChangesDone() == 1; }));
        // The change counts itself done as the failure leaves it; the thread's
        // guard counts the failure after that.
        ASSERT_TRUE(eventually([&] { return guard.getFailures() == 1u; }));
    }
    EXPECT_EQ(rig.manager().getProgramChangesLoaded(), 0u);
    rig.manager().queueAsyncProgramChange(-1, 2);
    ASSERT_TRUE(eventually([&] { return rig.manager().getProgramChangesDone() == 2; }));
    EXPECT_EQ(rig.manager().getProgramChangesLoaded(), 1u);
    EXPECT_EQ(rig.synth().m_aSound, "a2");
    EXPECT_EQ(guard.getFailures(), 1u);
}

TEST(ThreadFailures, ASearchThatThrowsIsFinishedWithWhatItFound)
{
    WorkingRig rig;
    Bank* bank = rig.bank("A", {"p0", "p1"});
    bank->getPresetCollection()[2] = new ThrowingPreset();
    rig.bank("B", {"p0"});
    SearchQuery query;
    query.setName("p0");
    {
        const Armed armed;
        rig.manager().performSearch(query, nullptr);
        ASSERT_TRUE(eventually([&] { return rig.manager().getSearchResult()->getFinished(); }));
        rig.manager().stopSearch();
    }
    // The walk ended at the throwing preset: bank A's match was found,
    // bank B was never reached.
    EXPECT_EQ(rig.manager().getSearchResult()->getNumPresets(), 1);
    // A new search runs whole.
    rig.manager().performSearch(query, nullptr);
    ASSERT_TRUE(eventually([&] { return rig.manager().getSearchResult()->getFinished(); }));
    rig.manager().stopSearch();
    EXPECT_EQ(rig.manager().getSearchResult()->getNumPresets(), 2);
}

// An owner whose first pass throws.
struct FailingOwner {
    std::atomic<int> passes{0};
    void doAsyncWork()
    {
        if (passes.fetch_add(1) == 0)
            throw std::runtime_error("the first pass failed");
    }
};

TEST(ThreadFailures, ABackgroundWorkersPassThatThrowsIsFollowedByTheNext)
{
    FailingOwner owner;
    QZ::MEDIA::Asyncer<FailingOwner> worker;
    ASSERT_TRUE(worker.start(&owner));
    worker.wake();
    worker.waitIdle();
    worker.wake();
    worker.waitIdle();
    EXPECT_EQ(owner.passes.load(), 2);
    EXPECT_TRUE(worker.isRunning());
    worker.stop();
}

TEST(ThreadFailures, AGuardTellsTheFirstFailureAndCountsEvery)
{
    QZ::GP::ThreadGuard guard("a test's work");
    int done = 0;
    EXPECT_TRUE(guard.run([&] { ++done; }));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(guard.run([] { throw std::runtime_error("first"); }));
    EXPECT_FALSE(guard.run([] { throw 42; }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Korvane: a test's work failed (first)\n");
    EXPECT_EQ(guard.getFailures(), 2u);
    EXPECT_EQ(done, 1);
}

} // namespace ThreadFailures_test
