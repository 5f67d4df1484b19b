/*
 * Checks single commands, transactions and the scope helpers by what they leave behind in a small
 * model: its values, its journal of calls and its count of live commands. Subscribers pass
 * commands to the buffer, which performs them and groups those added inside a TransactionHelper
 * into one undo step. In each test the model is declared before the buffer, since a command writes
 * to the model when it is deleted. Tests that touch the history directly hold the buffer's lock,
 * and those that need the lock free again wait for the worker first.
 */
#include "UndoTestSupport.h"

#include "src/Tools/AutoCall_TOOLS.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace UndoCommand_test {

using namespace QZ::PM;
using namespace undo_test;

TEST(UndoCommand, StateBitsThroughALife)
{
    Model m;
    UndoBuffer buffer;
    auto* c = new SetCommand(m, "gain", 5);
    // The bits add up over the command's life: 0x01 from construction, 0x02 from init, 0x04 from
    // the first performance, 0x08 from an undo and 0x20 from deInit.
    EXPECT_EQ(c->getCommandState(), 0x01);
    EXPECT_TRUE(c->isUnDone());
    // Set before init, which charges the command's memory of 28 to this buffer; deInit takes it
    // off again.
    c->setUndoBuffer(&buffer);
    EXPECT_TRUE(c->init());
    EXPECT_EQ(c->getCommandState(), 0x03);
    EXPECT_EQ(buffer.getUsedMemory(), 28);
    EXPECT_TRUE(c->doCommand());
    EXPECT_EQ(c->getCommandState(), 0x07);
    EXPECT_TRUE(c->isDone());
    EXPECT_TRUE(c->undoCommand());
    EXPECT_EQ(c->getCommandState(), 0x0F);
    EXPECT_FALSE(c->isDone());
    EXPECT_TRUE(c->redoCommand());
    EXPECT_TRUE(c->isDone());
    EXPECT_TRUE(c->deInit());
    // 0x08 is still set although a redo came after the undo, so the bit does not tell whether the
    // command is done now; isDone does.
    EXPECT_EQ(c->getCommandState(), 0x2F);
    EXPECT_EQ(buffer.getUsedMemory(), 0);
    // Already de-initialised: destroying does not de-initialise again.
    buffer.destroy(c);
    EXPECT_EQ(m.deInits, 1);
    EXPECT_EQ(m.live, 0);
}

TEST(UndoCommand, FailedFirstPerformanceIsTakenBackAndDestroyed)
{
    Model m;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    int32_t stateSeen = 0;
    bool doneSeen = true;
    // Copies the state out from inside implDeInit, because the failed command is already deleted
    // when addCommand returns.
    struct Probe : SetCommand {
        using SetCommand::SetCommand;
        int32_t* state;
        bool* done;
        bool implDeInit() override
        {
            *state = getCommandState();
            *done = isDone();
            return SetCommand::implDeInit();
        }
    };
    auto* p = new Probe(m, "gain", 5);
    p->failDo = true;
    p->state = &stateSeen;
    p->done = &doneSeen;
    Locked l(buffer);
    EXPECT_FALSE(buffer.addCommand(p, true));
    // 0x04 is set although the performance failed, and 0x08 shows that an undo followed. 0x20 is
    // still missing because implDeInit runs before that bit is set.
    EXPECT_EQ(stateSeen, 0x0F);
    EXPECT_FALSE(doneSeen);
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_EQ(m.live, 0);
    EXPECT_EQ(buffer.getUsedMemory(), 0);
}

TEST(UndoCommand, RefusedInitIsNotPerformed)
{
    Model m;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    auto* c = new SetCommand(m, "gain", 5);
    c->failInit = true;
    Locked l(buffer);
    EXPECT_FALSE(buffer.addCommand(c, true));
    // No "do" and no "undo": a refused init ends the command at once, but it is still
    // de-initialised before it is deleted.
    EXPECT_EQ(m.journal, (std::vector<std::string>{"deinit set gain", "delete set gain"}));
    EXPECT_EQ(m.values["gain"], 0);
}

TEST(UndoTransaction, FailingSubUndoIsCompensatedByRedoingAll)
{
    Model m;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    Subscriber s(buffer);
    Locked l(buffer);
    // Kept only to make the undo fail later; the command itself belongs to the transaction.
    SetCommand* second = nullptr;
    {
        // The helper locks again on the thread that already holds the lock, so the lock must allow
        // nesting.
        TransactionHelper t(&s, "three");
        s.addUndoCommand(new SetCommand(m, "a", 1));
        second = new SetCommand(m, "b", 2);
        s.addUndoCommand(second);
        s.addUndoCommand(new SetCommand(m, "c", 3));
    }
    second->failUndo = true;
    m.journal.clear();
    EXPECT_FALSE(buffer.undoCommand());
    // Undo runs backwards: c goes back, b refuses, a is not reached. Then all three are redone
    // forwards, even a and b, which were never undone. So a redo must be harmless on a command
    // that is still done.
    EXPECT_EQ(m.journal, (std::vector<std::string>{"undo set c", "undo set b", "redo set a", "redo set b", "redo set c"}));
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getCurrentUndoName(), "three");
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(m.values["c"], 3);
}

TEST(UndoTransaction, PopAndAccessors)
{
    Model m;
    UndoTransaction t;
    auto* a = new SetCommand(m, "a", 1);
    auto* b = new SetCommand(m, "b", 1);
    t.addSubCommand(a);
    t.addSubCommand(b);
    EXPECT_EQ(t.getNumSubCommands(), 2);
    EXPECT_EQ(t.getFirstSubCommand(), a);
    EXPECT_EQ(t.getLastInsertedSubCommand(), b);
    // The popped command belongs to the caller, hence the delete. The transaction then reports 28,
    // the memory of the one command left.
    EXPECT_EQ(t.popLastInsertedSubCommand(), b);
    delete b;
    EXPECT_EQ(t.getNumSubCommands(), 1);
    EXPECT_EQ(t.getUsedMemory(), 28);
}

TEST(TransactionHelper, LoggingOffTakesTheLockButLeavesNoHistory)
{
    Model m;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    Subscriber s(buffer);
    s.setLogActionsIntoUndoBuffer(false);
    {
        TransactionHelper t(&s, "quiet");
        EXPECT_EQ(buffer.checkIfLocked(), 1);
        EXPECT_EQ(buffer.getCurrentTransaction(), nullptr);
        // False means that no entry was made, not that the command failed: the value is 4 below,
        // and the command is already deleted.
        EXPECT_FALSE(s.addUndoCommand(new SetCommand(m, "a", 4)));
    }
    buffer.waitForWorker(); // its trimming run takes the same lock
    EXPECT_EQ(buffer.checkIfLocked(), 0);
    EXPECT_EQ(m.values["a"], 4);
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_EQ(m.live, 0);
}

TEST(TransactionHelper, NestedHelpersMakeOneStepNamedAfterTheOuter)
{
    Model m;
    EventLog log;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    Subscriber s(buffer);
    buffer.addUpdateEventTarget(&log);
    {
        TransactionHelper outer(&s, "Paste Components");
        s.addUndoCommand(new SetCommand(m, "a", 1));
        {
            TransactionHelper inner(&s, "insert Amp");
            s.addUndoCommand(new SetCommand(m, "b", 2));
        }
        EXPECT_EQ(buffer.checkIfLocked(), 1);
        s.addUndoCommand(new SetCommand(m, "c", 3));
        // The inner helper's end released nothing.
        auto events = log.take();
        EXPECT_EQ(std::count(events.begin(), events.end(), UndoUpdateTarget::eLockReleased), 0);
    }
    buffer.waitForWorker(); // its trimming run takes the same lock
    EXPECT_EQ(buffer.checkIfLocked(), 0);
    auto events = log.take();
    // At least one, not exactly one: the worker may announce a release of its own besides the
    // outer helper's.
    EXPECT_GE(std::count(events.begin(), events.end(), UndoUpdateTarget::eLockReleased), 1);

    Locked l(buffer);
    ASSERT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getCurrentUndoName(), "Paste Components");
    m.journal.clear();
    EXPECT_TRUE(buffer.undoCommand());
    EXPECT_EQ(m.journal, (std::vector<std::string>{"undo set c", "undo set b", "undo set a"}));
    // The keys remain with value 0, because performing a command creates its key in the map while
    // reading the old value.
    EXPECT_EQ(m.values, (std::map<std::string, int>{{"a", 0}, {"b", 0}, {"c", 0}}));
}

TEST(TransactionHelper, CancelTakesBackTheAction)
{
    Model m;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    Subscriber s(buffer);
    {
        TransactionHelper t(&s, "first");
        s.addUndoCommand(new SetCommand(m, "a", 1));
    }
    {
        TransactionHelper t(&s, "broken");
        s.addUndoCommand(new SetCommand(m, "a", 2));
        t.cancel();
    }
    Locked l(buffer);
    // The cancelled command found 1 and set 2, so taking it back gives 1. It is not offered for
    // redo either.
    EXPECT_EQ(m.values["a"], 1);
    EXPECT_EQ(buffer.getNumUndos(), 1);
    EXPECT_EQ(buffer.getCurrentUndoName(), "first");
    EXPECT_FALSE(buffer.canRedo());
}

TEST(UndoSubscriber, SavePoint)
{
    Model m;
    UndoBuffer buffer;
    buffer.setEnabled(true);
    Subscriber s(buffer), other(buffer);
    Locked l(buffer);
    s.addUndoCommand(new SetCommand(m, "a", 1));
    s.setSavePoint();
    // The flag changes only when this is called, so each step below calls it before reading the
    // flag.
    s.checkSavePoint();
    EXPECT_TRUE(s.isAtSavedPoint());
    s.addUndoCommand(new SetCommand(m, "a", 2));
    s.checkSavePoint();
    EXPECT_FALSE(s.isAtSavedPoint());
    // Brings the command that was on top at the save point back to the top.
    buffer.undoCommand();
    s.checkSavePoint();
    EXPECT_TRUE(s.isAtSavedPoint());
    // The top belongs to another subscriber: the flag stays as it was.
    other.addUndoCommand(new SetCommand(m, "b", 2));
    s.checkSavePoint();
    EXPECT_TRUE(s.isAtSavedPoint());
}

TEST(AutoCall, LeaveRunsOnReturnAndOnException)
{
    int depth = 0;
    {
        auto c = QZ::VANE::TOOLS::createAutoCall([&] { ++depth; }, [&] { --depth; });
        EXPECT_EQ(depth, 1);
    }
    EXPECT_EQ(depth, 0);
    try {
        auto c = QZ::VANE::TOOLS::createAutoCall([&] { ++depth; }, [&] { --depth; });
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(depth, 0);
    bool left = false;
    // The enter function throws before there is an object to leave, so the leave function must not
    // run.
    EXPECT_THROW(QZ::VANE::TOOLS::createAutoCall([] { throw 2; }, [&] { left = true; }), int);
    EXPECT_FALSE(left);
}

}  // namespace UndoCommand_test
