// Multi-threaded behaviour of the rack lock, the rack blocker and the undo
// system under it. Also run under ThreadSanitizer.
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_AUDIO.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoCommand_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"
#include "support/BlockedThread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace ReadWriteLock_threads_test {

using namespace QZ::VANE;
using namespace QZ::VANE::AUDIO;
using namespace std::chrono_literals;
using Lock = ReadWriteLock::Lock;

namespace {

// Waits (bounded) until the condition holds.
template <typename F>
bool eventually(F condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

} // namespace

TEST(ReadWriteLockThreads, ReadersShareAndAWriterWaitsForThemAndRunsAlone)
{
    ReadWriteLock rw;
    std::atomic<int> readersIn{0};
    std::atomic<bool> releaseReaders[2] = {false, false};
    std::atomic<bool> writerIn{false}, releaseWriter{false};
    std::atomic<int> readersSeenByWriter{-1};

    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&, i] {
            Lock h;
            rw.getReadLock(h);
            ++readersIn;
            while (!releaseReaders[i])
                std::this_thread::yield();
            --readersIn;
        });
    ASSERT_TRUE(eventually([&] { return readersIn == 2; })); // both inside at once

    test_support::WatchedThread writerThread;
    std::thread writer([&] {
        writerThread.publish();
        Lock h;
        rw.getWriteLock(h);
        readersSeenByWriter = rw.getReaderCount();
        writerIn = true;
        while (!releaseWriter)
            std::this_thread::yield();
        writerIn = false;
    });
    ASSERT_TRUE(eventually([&] { return rw.isWriterWaiting(); }));
    releaseReaders[0] = true;
    readers[0].join(); // it has left the lock
    // Still asleep in its wait after that reader's leave: one reader is
    // still inside.
    EXPECT_TRUE(writerThread.waitUntilBlocked());
    EXPECT_FALSE(writerIn);
    releaseReaders[1] = true;
    ASSERT_TRUE(eventually([&] { return writerIn.load(); }));
    EXPECT_EQ(readersSeenByWriter, 0);
    readers[1].join();

    // A reader that arrives while the writer runs waits for it.
    std::atomic<bool> lateReaderIn{false};
    std::atomic<bool> writerWasOut{false};
    test_support::WatchedThread lateThread;
    std::thread late([&] {
        lateThread.publish();
        Lock h;
        rw.getReadLock(h);
        writerWasOut = !writerIn;
        lateReaderIn = true;
    });
    EXPECT_TRUE(lateThread.waitUntilBlocked());
    EXPECT_FALSE(lateReaderIn);
    releaseWriter = true;
    late.join();
    writer.join();
    EXPECT_TRUE(writerWasOut);
    EXPECT_EQ(rw.getReaderCount(), 0);
    EXPECT_EQ(rw.getWriterCount(), 0);
}

TEST(ReadWriteLockThreads, ReentrantWriterKeepsOthersOutUntilBothHoldersEnd)
{
    ReadWriteLock rw;
    std::atomic<int> stage{0};
    std::atomic<bool> otherIn{false};
    std::thread writer([&] {
        Lock outer;
        rw.getWriteLock(outer);
        {
            Lock inner;
            rw.getWriteLock(inner);
            rw.getReadLock(inner); // the writer may read too
            stage = 1;
            while (stage != 2)
                std::this_thread::yield();
        }
        stage = 3;
        while (stage != 4)
            std::this_thread::yield();
    });
    ASSERT_TRUE(eventually([&] { return stage == 1; }));
    EXPECT_EQ(rw.getWriterCount(), 2);
    test_support::WatchedThread otherThread;
    std::thread other([&] {
        otherThread.publish();
        Lock h;
        rw.getWriteLock(h);
        otherIn = true;
    });
    stage = 2;
    ASSERT_TRUE(eventually([&] { return stage == 3; }));
    // Asleep in its wait after the inner holder's leave: the outer holder
    // still holds it.
    EXPECT_TRUE(otherThread.waitUntilBlocked());
    EXPECT_FALSE(otherIn);
    stage = 4;
    other.join();
    writer.join();
    EXPECT_TRUE(otherIn);
}

namespace {

// The shared state of the randomised test: eight slots whose sum is kept
// constant by every edit; an edit breaks the sum for a moment, so a reader
// that ever sees another sum has run beside a writer.
constexpr int kSlots = 8;
constexpr int kTotal = 800;

struct Shared {
    std::array<int, kSlots> slots{};      // guarded by the rack lock
    std::array<int, kSlots> params{};     // guarded by the undo lock
    std::atomic<int> live{0};             // commands alive (made before the lock is taken)
    std::atomic<int> violations{0};
    Shared() { slots.fill(kTotal / kSlots); }
    int sum() const
    {
        int s = 0;
        for (int v : slots)
            s += v;
        return s;
    }
};

class Counted : public QZ::PM::UndoCommand {
public:
    explicit Counted(Shared& s) : m_s(s) { ++m_s.live; }
    ~Counted() override { --m_s.live; }

protected:
    Shared& m_s;
};

// A structure edit: moves an amount from one slot to another.
class Move : public Counted {
public:
    Move(Shared& s, int from, int to, int amount) : Counted(s), m_from(from), m_to(to), m_amount(amount)
    {
        setName("move");
    }
    bool traverseCommand(bool forward, eCommand) override
    {
        const int a = forward ? m_amount : -m_amount;
        m_s.slots[m_from] -= a;
        std::this_thread::yield();
        m_s.slots[m_to] += a;
        return true;
    }

private:
    int m_from, m_to, m_amount;
};

// A parameter step; runs of one parameter fold into one entry.
class Param : public Counted {
public:
    Param(Shared& s, int index, int value) : Counted(s), m_index(index), m_value(value)
    {
        setName(("param " + std::to_string(index)).c_str());
    }
    bool traverseCommand(bool forward, eCommand what) override
    {
        if (what == eDo)
            m_old = m_s.params[m_index];
        m_s.params[m_index] = forward ? m_value : m_old;
        return true;
    }
    bool isPartOfSequence() const override { return true; }
    int32_t getSequenceID() const override { return 3; }
    bool isPartOfSameSequence(const UndoCommand* other) const override
    {
        auto* p = dynamic_cast<const Param*>(other);
        return p && p->getSequenceID() == getSequenceID() && p->m_index == m_index;
    }

private:
    int m_index, m_value, m_old = 0;
};

struct Part : DB::DatabaseOwner, DB::BlockingUndoSubscriber {
    DB::Database* getDatabasePtr() override { return DB::DatabaseOwner::getDatabasePtr(); }
};

// Adds a command while it is performed: an undo sync failure, either passed
// out of this command or handled by the part inside it.
class Nesting : public Counted {
public:
    Nesting(Shared& s, Part* part, bool throughPart) : Counted(s), m_part(part), m_bThroughPart(throughPart)
    {
        setName("nesting");
    }
    bool traverseCommand(bool, eCommand what) override
    {
        if (what != eDo)
            return true;
        if (m_bThroughPart)
            m_part->addTheCommand(new Param(m_s, 7, 1), eRackControlEdit);
        else
            m_part->addUndoCommand(new Param(m_s, 7, 1));
        return true;
    }

private:
    Part* m_part;
    bool m_bThroughPart;
};

} // namespace

TEST(RackLockThreads, RandomisedReadersWritersAndUndo)
{
    Shared s;
    DB::Database db;
    db.init();
    AUDIO::Rack& rack = *db.getAudioRack();
    Part part;
    db.announceDatabase(part);
    QZ::PM::UndoBuffer* buffer = db.getUndoBuffer();

    constexpr int kThreads = 6;
    constexpr int kOps = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(1234u + static_cast<unsigned>(t));
            auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            for (int op = 0; op < kOps; ++op) {
                switch (pick(8)) {
                case 0:
                case 1: { // the rack view reads
                    RackBlocker b;
                    rack.block(b, pick(2) ? eRackViewAccess : eRackReadAccess);
                    if (s.sum() != kTotal)
                        ++s.violations;
                    break;
                }
                case 2: // a structure edit
                    part.addTheCommand(new Move(s, pick(kSlots), pick(kSlots), 1 + pick(5)),
                                       pick(2) ? eRackStructureEdit : eRackExclusiveEdit);
                    break;
                case 3: // a knob turned
                    part.addTheCommand(new Param(s, pick(3), pick(100)), eRackParameterEdit);
                    break;
                case 4: { // undo or redo from the tool bar
                    RackBlocker b;
                    rack.block(b, eRackStructureEdit);
                    rack.getReadWriteLock().getReadLock(b); // the writer also reads
                    if (pick(2))
                        buffer->undoCommand();
                    else
                        buffer->redoCommand();
                    if (s.sum() != kTotal)
                        ++s.violations;
                    break;
                }
                case 5: { // a named user action; cancelling it edits the structure
                    RackBlocker b;
                    rack.block(b, eRackStructureEdit);
                    QZ::PM::TransactionHelper action(&part, "Paste Components");
                    for (int i = 0, n = 1 + pick(3); i < n; ++i)
                        part.addTheCommand(new Move(s, pick(kSlots), pick(kSlots), 1), eRackStructureEdit);
                    if (pick(4) == 0)
                        action.cancel();
                    break;
                }
                case 6: // learning a control: undo lock, then read
                    part.addTheCommand(new Param(s, 3 + pick(3), pick(100)), eRackControlEdit);
                    break;
                default:
                    if (pick(10) == 0) // the undo system's failure path
                        part.addTheCommand(new Nesting(s, &part, pick(2) == 0), eRackParameterEdit);
                    else {
                        RackBlocker b;
                        rack.block(b, eRackAudioAccess); // takes nothing
                    }
                    break;
                }
            }
        });
    for (auto& th : threads)
        th.join();
    buffer->waitForWorker();

    EXPECT_EQ(s.violations.load(), 0);
    {
        RackBlocker b;
        rack.block(b, eRackStructureEdit);
        EXPECT_EQ(s.sum(), kTotal);
        EXPECT_LE(buffer->getNumUndos(), DB::Database::kMaxNumUndos); // trimmed by the worker
        EXPECT_GT(buffer->getNumUndos() + buffer->getNumRedos(), 0);
        EXPECT_EQ(buffer->getCurrentTransaction(), nullptr);
        // Every entry on the undo stack is done, every one on the redo stack not.
        for (auto* c : buffer->getUndoStack())
            EXPECT_TRUE(c->isDone());
        for (auto* c : buffer->getRedoStack())
            EXPECT_FALSE(c->isDone());

        // Undoing everything and redoing it again returns to the same state.
        const auto slots = s.slots;
        const auto params = s.params;
        const int redosBefore = buffer->getNumRedos(); // when the last edit was an undo
        int undone = 0;
        while (buffer->undoCommand())
            ++undone;
        EXPECT_EQ(s.sum(), kTotal);
        for (int i = 0; i < undone; ++i)
            EXPECT_TRUE(buffer->redoCommand());
        EXPECT_EQ(s.slots, slots);
        EXPECT_EQ(s.params, params);
        EXPECT_EQ(buffer->getNumRedos(), redosBefore);

        // Nothing leaked and nothing was freed twice: after a reset and the
        // worker's last run every command is gone and no memory is accounted.
        buffer->reset();
    }
    buffer->waitForWorker();
    buffer->lockCriticalSection();
    EXPECT_EQ(s.live.load(), 0);
    EXPECT_EQ(buffer->getUsedMemory(), 0);
    buffer->unlockCriticalSection();
}

}  // namespace ReadWriteLock_threads_test
