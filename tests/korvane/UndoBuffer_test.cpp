/*
 * Checks how an undo buffer performs, records, takes back and destroys commands, alone, in
 * transactions and in sequences of parameter steps. Commands go in through a subscriber and act on
 * a small model, whose values, journal and count of live commands show what was done and what was
 * destroyed; a log collects the buffer's events. The fixture holds the buffer's lock from its
 * constructor to its destructor, and the buffer's worker, which trims and destroys old entries,
 * needs that lock. Tests that depend on the worker therefore call runWorker() before they check
 * counts or memory.
 */
#include "UndoTestSupport.h"

#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoSyncError_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"

#include <gtest/gtest.h>

namespace UndoBuffer_test {

using namespace QZ::PM;
using namespace undo_test;

namespace {

// A buffer configured as the Database configures it, with an event log.
struct Fixture : ::testing::Test {
    // Declared before the buffer and so destroyed after it: commands still in the history refer to
    // the model when the buffer goes.
    Model m;
    EventLog log; // outlives the buffer, whose worker may still report
    UndoBuffer buffer;
    Subscriber s{buffer};

    Fixture()
    {
        buffer.setThrowExceptions(true);
        buffer.lockCriticalSection();
        buffer.setMaxNumUndos(20);
        buffer.setMaxMemoryConsumption(2097152);
        buffer.setEnabled(true);
        buffer.unlockCriticalSection();
        buffer.addUpdateEventTarget(&log);
        buffer.addUpdateEventTarget(&log); // once only
        // This level stays held until the destructor, which keeps the worker out except where a
        // test lets go of the lock.
        buffer.lockCriticalSection();
        runWorker(); // serves the limit changes
        // take() also empties the log, so each test starts without the events of the set-up.
        log.take();
    }
    ~Fixture() override
    {
        buffer.unlockCriticalSection();
    }
    bool add(const char* key, int value)
    {
        // The buffer takes over the command, whether or not it gets recorded. The result is true
        // only if it entered the history, and the key serves as the command's name too.
        return s.addUndoCommand(new SetCommand(m, key, value, key));
    }
    // One user action in which the throwing command fails and a plain
    // command named then follows; returns the action's entry.
    UndoTransaction* actionWithThrowingStep(SetCommand* throwing, const char* then)
    {
        {
            // The inner scope ends the transaction before the top entry is read. The exception is
            // caught inside it, so the transaction is left in the normal way.
            TransactionHelper t(&s, "action");
            throwing->throwOnDo = true;
            EXPECT_THROW(s.addUndoCommand(throwing), std::runtime_error);
            add(then, 5);
        }
        return static_cast<UndoTransaction*>(buffer.getUndoTop());
    }
    // Lets the worker run: it needs the lock.
    void runWorker()
    {
        // Works only while the caller holds exactly one level: with two, this unlock would leave
        // the buffer locked and the worker shut out.
        buffer.unlockCriticalSection();
        buffer.waitForWorker();
        buffer.lockCriticalSection();
    }
};

using E = UndoUpdateTarget::eUpdateEvent;
using Events = std::vector<uint32_t>;

} // namespace

using UndoBufferTest = Fixture;

TEST_F(UndoBufferTest, RecordUndoRedoWithEvents)
{
    EXPECT_TRUE(add("a", 1));
    // Performing and recording are reported separately and in this order; a command that isn't
    // recorded gives only eDone.
    EXPECT_EQ(log.take(), (Events{E::eDone, E::eCommandAdded}));
    EXPECT_TRUE(add("b", 2));
    EXPECT_EQ(buffer.getCurrentUndoName(), "b");
    EXPECT_TRUE(buffer.undoCommand());
    EXPECT_EQ(m.values["b"], 0);
    EXPECT_EQ(buffer.getCurrentRedoName(), "b");
    EXPECT_TRUE(buffer.redoCommand());
    EXPECT_EQ(m.values["b"], 2);
    log.take();
    EXPECT_TRUE(buffer.undoCommand());
    EXPECT_TRUE(buffer.undoCommand());
    EXPECT_FALSE(buffer.undoCommand()); // empty: false and no event
    EXPECT_EQ(log.take(), (Events{E::eUndone, E::eUndone}));
    EXPECT_TRUE(buffer.redoCommand());
    EXPECT_EQ(log.take(), (Events{E::eRedone}));
    EXPECT_EQ(m.values["a"], 1);
    EXPECT_EQ(m.values["b"], 0);
    // Each command counts 28 bytes, and the undone b still counts while it waits on the redo
    // stack: 2 x 28 = 56.
    EXPECT_EQ(buffer.getUsedMemory(), 56);
}

TEST_F(UndoBufferTest, AnEmptyHistoryHasEmptyStepNames)
{
    EXPECT_EQ(buffer.getCurrentUndoName(), "");
    EXPECT_EQ(buffer.getCurrentRedoName(), "");
    EXPECT_TRUE(add("a", 1));
    EXPECT_EQ(buffer.getCurrentRedoName(), "");
    EXPECT_TRUE(buffer.undoCommand());
    EXPECT_EQ(buffer.getCurrentUndoName(), "");
    EXPECT_EQ(buffer.getCurrentRedoName(), "a");
}

TEST_F(UndoBufferTest, RecordingFlushesRedoAndTheWorkerDestroysNewestFirst)
{
    add("a", 1);
    add("b", 2);
    add("c", 3);
    buffer.undoCommand();
    buffer.undoCommand();
    m.journal.clear();
    add("d", 4);
    // The redo entries are gone for the caller at once, but b and c are destroyed only when the
    // worker gets the lock.
    EXPECT_FALSE(buffer.canRedo());
    runWorker();
    // c was recorded after b and so goes first, and each command is de-initialized before it is
    // deleted. What stays is a and d, 56 bytes.
    EXPECT_EQ(m.journal, (std::vector<std::string>{"do d", "deinit c", "delete c", "deinit b", "delete b"}));
    EXPECT_EQ(buffer.getNumUndos(), 2);
    EXPECT_EQ(buffer.getUsedMemory(), 56);
}

TEST_F(UndoBufferTest, FailedUndoAndRedoAreCompensated)
{
    auto* c = new SetCommand(m, "a", 1, "a");
    s.addUndoCommand(c);
    // The buffer owns the command by now; the pointer stays usable because the command remains in
    // the history for the whole test.
    c->failUndo = true;
    m.journal.clear();
    log.take();
    EXPECT_FALSE(buffer.undoCommand());
    // A failed undo is answered with a redo of the same command, which brings the model back to
    // the done state. The entry stays on the undo stack and no event is sent.
    EXPECT_EQ(m.journal, (std::vector<std::string>{"undo a", "redo a"}));
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_TRUE(log.take().empty());
    c->failUndo = false;
    c->failRedo = true;
    EXPECT_TRUE(buffer.undoCommand());
    m.journal.clear();
    EXPECT_FALSE(buffer.redoCommand());
    // The mirror case: the failed redo is undone again and the entry stays on the redo stack.
    EXPECT_EQ(m.journal, (std::vector<std::string>{"redo a", "undo a"}));
    EXPECT_EQ(buffer.getNumRedos(), 1);
    EXPECT_EQ(buffer.getNumUndos(), 0);
}

TEST_F(UndoBufferTest, ThrowingCommandIsNotLeftHalfRecorded)
{
    add("a", 1);
    buffer.undoCommand(); // something on the redo stack that must survive
    auto* c = new SetCommand(m, "b", 2, "b");
    c->throwOnDo = true;
    EXPECT_THROW(s.addUndoCommand(c), std::runtime_error);
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_TRUE(buffer.canRedo());
    EXPECT_FALSE(buffer.isInAction());
    // Only a is left alive: the throwing command was destroyed, and it didn't flush the redo stack
    // as a recorded one would.
    EXPECT_EQ(m.live, 1);
    EXPECT_EQ(buffer.getUsedMemory(), 28);

    // Inside a transaction: not appended, destroyed, the transaction goes on.
    UndoTransaction* t = actionWithThrowingStep(new SetCommand(m, "d", 2, "d"), "e");
    ASSERT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(t->getNumSubCommands(), 1);
    // The two are e inside the transaction and a, which was flushed from the redo stack but waits
    // for the worker to destroy it.
    EXPECT_EQ(m.live, 1 + 1);
}

TEST_F(UndoBufferTest, CommandAddedWhilePerformingRaisesSyncError)
{
    // A command whose performance adds another command.
    struct Nesting : SetCommand {
        Subscriber* sub;
        Nesting(Model& m, Subscriber* s) : SetCommand(m, "outer", 1, "outer"), sub(s) {}
        bool traverseCommand(bool forward, eCommand what) override
        {
            // The inner command arrives while the outer one is still being performed. With
            // exceptions on, the error passes through this call, so the outer command never
            // reaches its own step below.
            if (what == eDo)
                sub->addUndoCommand(new SetCommand(m_model, "inner", 9, "inner"));
            return SetCommand::traverseCommand(forward, what);
        }
    };
    try {
        s.addUndoCommand(new Nesting(m, &s));
        ADD_FAILURE() << "no UndoSyncError";
    } catch (const UndoSyncError& e) {
        EXPECT_EQ(e.getCommandName(), "inner");
    }
    EXPECT_EQ(m.values["inner"], 9); // it took effect
    EXPECT_FALSE(buffer.isInAction());
    EXPECT_EQ(buffer.getNumUndos(), 0); // the outer one threw: not recorded
    EXPECT_EQ(m.live, 0);

    // With exceptions off, the inner command is performed but not recorded, and the outer one
    // completes as usual. Undoing the entry would therefore not take back inner.
    buffer.setThrowExceptions(false);
    EXPECT_TRUE(s.addUndoCommand(new Nesting(m, &s)));
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(m.live, 1);
}

TEST_F(UndoBufferTest, ThrowingFirstStepLeavesNoEmptySequence)
{
    add("a", 1);
    auto* step = new ParamCommand(m, "gain", 1, "Amp Gain");
    step->throwOnDo = true;
    EXPECT_THROW(s.addUndoCommand(step), std::runtime_error);
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getCurrentUndoName(), "a");
    // Steps of one parameter are gathered in a sequence entry. When the first step throws, that
    // entry has to go too, or an undo would find a step that does nothing; 28 bytes means only a
    // is counted.
    EXPECT_EQ(buffer.getCurrentSequence(), nullptr);
    EXPECT_EQ(m.live, 1);
    EXPECT_EQ(buffer.getUsedMemory(), 28);

    // Inside a transaction the same: the transaction keeps only what worked.
    UndoTransaction* t = actionWithThrowingStep(new ParamCommand(m, "gain", 2, "Amp Gain"), "b");
    ASSERT_EQ(buffer.getNumUndos(), 2);
    ASSERT_EQ(t->getNumSubCommands(), 1);
    EXPECT_EQ(t->getFirstSubCommand()->getName(), "b");

    // A later step of a running sequence that throws keeps the entry as it was.
    s.addUndoCommand(new ParamCommand(m, "gain", 3, "Amp Gain"));
    auto* late = new ParamCommand(m, "gain", 4, "Amp Gain");
    late->throwOnDo = true;
    EXPECT_THROW(s.addUndoCommand(late), std::runtime_error);
    ASSERT_EQ(buffer.getNumUndos(), 3);
    // The sequence still holds just the step that set 3: the failed one was neither appended nor
    // put in its place.
    EXPECT_EQ(static_cast<UndoTransaction*>(buffer.getUndoTop())->getNumSubCommands(), 1);
    EXPECT_EQ(m.values["gain"], 3);
}

TEST_F(UndoBufferTest, ResetDuringACommandWaitsForTheOutermostUnlock)
{
    // A command whose performance (or undo) asks for a reset, as the
    // handling of an undo sync error inside it does.
    struct Resetting : SetCommand {
        UndoBuffer* buffer;
        bool onUndo;
        Resetting(Model& m, UndoBuffer* b, bool u) : SetCommand(m, "r", 1, "r"), buffer(b), onUndo(u) {}
        bool traverseCommand(bool forward, eCommand what) override
        {
            // With onUndo false the reset comes during the first performance; with onUndo true it
            // comes during calls other than eDo, here the undo.
            if ((what == eDo) != onUndo)
                buffer->reset();
            return SetCommand::traverseCommand(forward, what); // still alive here
        }
    };
    for (bool onUndo : {false, true}) {
        SCOPED_TRACE(onUndo ? "undo" : "do");
        add("a", 1);
        ASSERT_TRUE(s.addUndoCommand(new Resetting(m, &buffer, onUndo)));
        if (onUndo) {
            EXPECT_TRUE(buffer.undoCommand());
        }
        EXPECT_TRUE(buffer.isResetPending());
        EXPECT_TRUE(buffer.canUndo() || buffer.canRedo()); // not yet: the fixture holds the lock
        // Emptied just before the unlock, so what follows contains only events from the release
        // and the worker. Their number isn't fixed, which is why only the kind is checked.
        log.take();
        buffer.unlockCriticalSection(); // the outermost level
        buffer.lockCriticalSection();
        const Events events = log.take(); // the worker may have run meanwhile
        EXPECT_FALSE(events.empty());
        for (uint32_t e : events)
            EXPECT_EQ(e, E::eLockReleased);
        EXPECT_FALSE(buffer.isResetPending());
        EXPECT_FALSE(buffer.canUndo());
        EXPECT_FALSE(buffer.canRedo());
        // Both the command that asked for the reset and the earlier a are destroyed, so the second
        // pass starts from an empty history.
        EXPECT_EQ(m.live, 0);
        EXPECT_EQ(buffer.getUsedMemory(), 0);
    }

    // Outside any command a reset takes effect at once.
    add("b", 1);
    buffer.reset();
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_FALSE(buffer.isResetPending());
}

TEST_F(UndoBufferTest, DisabledOrNotLoggingTakesEffectOnly)
{
    add("a", 1);
    buffer.undoCommand();
    log.take();
    buffer.setEnabled(false);
    EXPECT_FALSE(add("b", 2));
    EXPECT_EQ(m.values["b"], 2);
    // The command took effect, so eDone comes, but eCommandAdded doesn't. The redo stack isn't
    // flushed either, since nothing was recorded.
    EXPECT_EQ(log.take(), (Events{E::eDone}));
    EXPECT_EQ(buffer.getNumUndos(), 0);
    EXPECT_EQ(buffer.getNumRedos(), 1);
    buffer.setEnabled(true);
    s.setLogActionsIntoUndoBuffer(false);
    EXPECT_FALSE(add("c", 3));
    EXPECT_EQ(m.values["c"], 3);
    EXPECT_EQ(buffer.getNumRedos(), 1);
    // Commands that are only performed are destroyed afterwards; the one left is a on the redo
    // stack.
    EXPECT_EQ(m.live, 1);
}

TEST_F(UndoBufferTest, NestedTransactions)
{
    add("before", 1);
    EXPECT_TRUE(buffer.enterTransaction(&s, "outer"));
    UndoTransaction* outer = buffer.getCurrentTransaction();
    add("a", 1);
    EXPECT_TRUE(buffer.enterTransaction(&s, "inner"));
    EXPECT_EQ(buffer.getCurrentTransaction()->getParentTransaction(), outer);
    // An inner transaction drops the name it was given: the history shows one step for the whole
    // action, under the outer name.
    EXPECT_EQ(buffer.getCurrentTransaction()->getName(), "");
    add("b", 2);
    EXPECT_TRUE(buffer.leaveTransaction());
    EXPECT_EQ(buffer.getCurrentTransaction(), outer);
    add("c", 3);
    EXPECT_TRUE(buffer.leaveTransaction());
    // Two levels were entered, so the third leave finds nothing open and says so.
    EXPECT_FALSE(buffer.leaveTransaction());
    EXPECT_EQ(buffer.getNumUndos(), 2);
    EXPECT_EQ(buffer.getCurrentUndoName(), "outer");
    m.journal.clear();
    EXPECT_TRUE(buffer.undoCommand());
    // Undo runs through the steps backwards and goes down into the inner transaction at its place,
    // between c and a; redo takes the same path forwards.
    EXPECT_EQ(m.journal, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
    m.journal.clear();
    EXPECT_TRUE(buffer.redoCommand());
    EXPECT_EQ(m.journal, (std::vector<std::string>{"redo a", "redo b", "redo c"}));
}

TEST_F(UndoBufferTest, CancelTwoNestedLevels)
{
    add("before", 1);
    buffer.undoCommand();
    buffer.redoCommand();
    buffer.enterTransaction(&s, "outer");
    add("a", 1);
    buffer.enterTransaction(&s, "inner");
    add("b", 2);
    // One call ends both levels: b and a are undone and destroyed, and they don't move to the redo
    // stack.
    buffer.cancelTransaction();
    EXPECT_EQ(buffer.getCurrentTransaction(), nullptr);
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getCurrentUndoName(), "before");
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(m.values["a"], 0);
    EXPECT_EQ(m.values["b"], 0);
    EXPECT_EQ(m.live, 1);

    // Nothing open: cancelling must not take back the previous edit.
    buffer.cancelTransaction();
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(m.values["before"], 1);
}

TEST_F(UndoBufferTest, ResetWithOpenTransactionDestroysEachOnce)
{
    add("a", 1);
    add("b", 2);
    buffer.undoCommand();
    buffer.enterTransaction(&s, "open");
    add("c", 3);
    buffer.reset();
    runWorker(); // b was flushed from the redo stack by the transaction
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(buffer.getCurrentTransaction(), nullptr);
    EXPECT_EQ(m.live, 0);
    // One each for a on the undo stack, b flushed earlier and c in the open transaction. A higher
    // count would mean that two owners had cleaned up the same command.
    EXPECT_EQ(m.deInits, 3);
    EXPECT_EQ(buffer.getUsedMemory(), 0);
    EXPECT_TRUE(buffer.getEnabled()); // flags stay
    EXPECT_TRUE(add("d", 1));
}

TEST_F(UndoBufferTest, LockDepthAndReleaseEvent)
{
    // The fixture holds one level.
    buffer.lockCriticalSection();
    EXPECT_EQ(buffer.checkIfLocked(), 2);
    buffer.unlockCriticalSection();
    // Giving back an inner level is silent; the event comes only when the depth reaches 0.
    EXPECT_TRUE(log.take().empty());
    buffer.unlockCriticalSection();
    EXPECT_EQ(log.take(), (Events{E::eLockReleased}));
    buffer.waitForWorker(); // its trimming run takes the same lock
    EXPECT_FALSE(buffer.isCriticalSectionLocked());
    // Takes the level again that the fixture's destructor will give back.
    buffer.lockCriticalSection();
}

TEST_F(UndoBufferTest, SequenceKeepsFirstAndLatest)
{
    add("other", 1);
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(s.addUndoCommand(new ParamCommand(m, "gain", i, "Amp Gain")));
    ASSERT_EQ(buffer.getNumUndos(), 2);
    auto* seq = static_cast<UndoTransaction*>(buffer.getUndoTop());
    // Ten steps shrink to two: the first knows the value before the gesture, 0, and the latest the
    // value after it, 10. That is all an undo and a redo need.
    EXPECT_EQ(seq->getNumSubCommands(), 2);
    EXPECT_EQ(seq->getName(), "Amp Gain");
    EXPECT_EQ(m.values["gain"], 10);
    EXPECT_EQ(m.live, 1 + 2);
    // The sequence entry itself counts as well: other, the sequence and its two steps make 4 x 28
    // = 112 bytes.
    EXPECT_EQ(buffer.getUsedMemory(), 28 * 4);
    EXPECT_TRUE(buffer.undoCommand());
    EXPECT_EQ(m.values["gain"], 0);
    EXPECT_TRUE(buffer.redoCommand());
    EXPECT_EQ(m.values["gain"], 10);

    // A different parameter in between starts a new entry, as does an undo.
    s.addUndoCommand(new ParamCommand(m, "bass", 1, "Amp Bass"));
    s.addUndoCommand(new ParamCommand(m, "gain", 11, "Amp Gain"));
    // The entries are other, gain, bass and gain. The second gain doesn't join the first because
    // bass lies between them.
    EXPECT_EQ(buffer.getNumUndos(), 4);
    s.addUndoCommand(new ParamCommand(m, "gain", 12, "Amp Gain"));
    EXPECT_EQ(buffer.getNumUndos(), 4);
    buffer.undoCommand();
    EXPECT_EQ(m.values["gain"], 10);
    s.addUndoCommand(new ParamCommand(m, "gain", 13, "Amp Gain"));
    // The undo left three entries and ended the sequence, so this step makes a fourth of its own
    // and flushes the undone one.
    EXPECT_EQ(buffer.getNumUndos(), 4);
    EXPECT_EQ(buffer.getCurrentUndoName(), "Amp Gain");
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(buffer.getCurrentSequence(), buffer.getUndoTop());
}

TEST_F(UndoBufferTest, SequenceInsideTransaction)
{
    buffer.enterTransaction(&s, "preset");
    for (int i = 1; i <= 3; ++i)
        s.addUndoCommand(new ParamCommand(m, "gain", i, "Amp Gain"));
    buffer.leaveTransaction(); // also ends the sequence
    EXPECT_EQ(buffer.getCurrentSequence(), nullptr);
    ASSERT_EQ(buffer.getNumUndos(), 1);
    auto* t = static_cast<UndoTransaction*>(buffer.getUndoTop());
    ASSERT_EQ(t->getNumSubCommands(), 1);
    // The transaction has a single child, the sequence, and that one again keeps only the first
    // and latest of the three steps.
    EXPECT_EQ(static_cast<UndoTransaction*>(t->getFirstSubCommand())->getNumSubCommands(), 2);
    buffer.undoCommand();
    EXPECT_EQ(m.values["gain"], 0);
}

TEST_F(UndoBufferTest, CountLimitTrimsTheOldest)
{
    for (int i = 0; i < 21; ++i)
        add(("k" + std::to_string(i)).c_str(), i + 1);
    // Recording alone doesn't trim; the limit of 20 is applied once the worker gets the lock.
    runWorker();
    EXPECT_EQ(buffer.getNumUndos(), 20);
    // The back of the stack is the oldest entry. Of k0 to k20 only k0 had to go.
    EXPECT_EQ(buffer.getUndoStack().back()->getName(), "k1");
    EXPECT_EQ(m.live, 20);
    for (int i = 20; i >= 1; --i) {
        EXPECT_EQ(buffer.getCurrentUndoName(), "k" + std::to_string(i));
        EXPECT_TRUE(buffer.undoCommand());
    }
    EXPECT_EQ(m.values["k0"], 1); // trimmed: stays done
    EXPECT_EQ(m.values["k1"], 0);
}

TEST_F(UndoBufferTest, MemoryLimitNeverTrimsTheNewest)
{
    buffer.setMaxMemoryConsumption(1000);
    auto* big = new SetCommand(m, "big", 1, "big");
    big->memory = 5000;
    s.addUndoCommand(big);
    runWorker();
    // 5000 bytes are well over the limit of 1000, but the newest entry is kept so that the last
    // edit can still be undone. Once small is recorded, big is no longer the newest and is
    // trimmed.
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getUsedMemory(), 5000);
    add("small", 1);
    runWorker();
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getCurrentUndoName(), "small");
    EXPECT_EQ(buffer.getUsedMemory(), 28);
}

TEST_F(UndoBufferTest, DeInitStopsHistory)
{
    add("a", 1);
    buffer.deInit();
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_FALSE(buffer.undoCommand());
    EXPECT_FALSE(buffer.isActive());
    log.take();
    // After deInit() a command is still performed, but it is not recorded and is destroyed at
    // once, so no command is left alive.
    EXPECT_FALSE(add("b", 2));
    EXPECT_EQ(m.values["b"], 2);
    EXPECT_EQ(m.live, 0);
    EXPECT_FALSE(buffer.enterTransaction(&s, "x"));
    EXPECT_EQ(buffer.getCurrentTransaction(), nullptr);
}

TEST(UndoBufferDeath, UnlockWithoutLockIsCaught)
{
#ifdef NDEBUG
    // The skip returns from the test, so a build without assertions never gets to the check below.
    GTEST_SKIP() << "the check is a debug assertion, compiled out of this build";
#endif
    // The statement runs in a child process, so the failed assertion ends that process and not the
    // whole test program.
    EXPECT_DEATH(
        {
            UndoBuffer b;
            b.unlockCriticalSection();
        },
        "");
}

}  // namespace UndoBuffer_test
