// The undo buffer across threads: its worker, and user actions of several
// threads serialised by its lock. Also run under ThreadSanitizer.
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoSubscriber_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"
#include "src/pm/Undo/UndoUpdateTarget_PM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace UndoBuffer_threads_test {

using namespace QZ::PM;

namespace {

// Remembers which thread performed it.
class Tagged : public UndoCommand {
public:
    explicit Tagged(int owner) : m_iOwner(owner) {}
    int owner() const { return m_iOwner; }

private:
    int m_iOwner;
};

class Sub : public UndoSubscriber {
public:
    explicit Sub(UndoBuffer& b) : m_b(b) {}
    UndoBuffer* getUndoBuffer() override { return &m_b; }

private:
    UndoBuffer& m_b;
};

// Keeps the id of the thread behind each eLockReleased event and drops other events. It has its
// own mutex because the events arrive from the worker as well as from the test's thread.
class ReleaseLog : public UndoUpdateTarget {
public:
    bool sendEvent(uint32_t id) override
    {
        if (id == eLockReleased) {
            std::lock_guard<std::mutex> g(m_mutex);
            m_threads.push_back(std::this_thread::get_id());
        }
        return true;
    }
    // Returns a copy made under the mutex, so the caller can loop over it while another thread
    // still appends.
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread::id> m_threads;
};

} // namespace

TEST(UndoBufferThreads, WorkerTrimsAndAnnouncesItsRelease)
{
    ReleaseLog log;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    buffer.addUpdateEventTarget(&log);
    Sub sub(buffer);
    // Taken before the limit is set, so that the worker cannot trim until the count of 3 has been
    // read below.
    buffer.lockCriticalSection();
    buffer.setMaxNumUndos(1);
    for (int i = 0; i < 3; ++i)
        sub.addUndoCommand(new Tagged(0));
    EXPECT_EQ(buffer.getNumUndos(), 3); // the worker waits for the lock
    buffer.unlockCriticalSection();
    // Comes after the unlock: the worker needs the lock to trim, so waiting while holding it could
    // hang.
    buffer.waitForWorker();
    buffer.lockCriticalSection();
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getUsedMemory(), UndoCommand::kPlainCommandMemory);
    buffer.unlockCriticalSection();
    // This thread's own unlock may be logged too, so the test looks for at least one id that is
    // not its own.
    bool fromWorker = false;
    for (auto id : log.threads())
        fromWorker = fromWorker || id != std::this_thread::get_id();
    EXPECT_TRUE(fromWorker);
    buffer.removeUpdateEventTarget(&log);
}

TEST(UndoBufferThreads, ActionsOfSeveralThreadsStayWhole)
{
    UndoBuffer buffer;
    buffer.setEnabled(true);
    buffer.lockCriticalSection();
    // Well above the 4 * 40 = 160 entries made here, so trimming removes none of them.
    buffer.setMaxNumUndos(1000);
    buffer.unlockCriticalSection();
    Sub sub(buffer);
    constexpr int kThreads = 4;
    constexpr int kActions = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int a = 0; a < kActions; ++a) {
                // Holds the buffer's lock to the end of the loop body. The yields below invite the
                // other threads in, and without the lock their commands would mix into this entry.
                TransactionHelper action(&sub, "action");
                for (int i = 0; i < 3; ++i) {
                    sub.addUndoCommand(new Tagged(t));
                    std::this_thread::yield();
                }
                // True for a = 0, 7, 14, 21, 28 and 35. The nested transaction becomes a fourth
                // sub-command of the entry, not an entry of its own.
                if (a % 7 == 0) {
                    TransactionHelper nested(&sub, "nested");
                    sub.addUndoCommand(new Tagged(t));
                }
            }
        });
    for (auto& th : threads)
        th.join();
    buffer.waitForWorker();

    buffer.lockCriticalSection();
    ASSERT_EQ(buffer.getNumUndos(), kThreads * kActions);
    for (UndoCommand* entry : buffer.getUndoStack()) {
        auto* t = dynamic_cast<UndoTransaction*>(entry);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getName(), "action");
        // The cast holds because each action adds three Tagged commands before it may open a
        // nested transaction.
        const int owner = static_cast<Tagged*>(t->getFirstSubCommand())->owner();
        // Every sub-command of one entry came from the same thread.
        while (t->getNumSubCommands() > 0) {
            // Popping hands the command to the caller, which must destroy it; it also shortens the
            // entry, so the loop ends.
            UndoCommand* c = t->popLastInsertedSubCommand();
            if (auto* nested = dynamic_cast<UndoTransaction*>(c)) {
                EXPECT_EQ(static_cast<Tagged*>(nested->getFirstSubCommand())->owner(), owner);
            } else {
                EXPECT_EQ(static_cast<Tagged*>(c)->owner(), owner);
            }
            buffer.destroy(c);
        }
    }
    buffer.unlockCriticalSection();
}

}  // namespace UndoBuffer_threads_test
