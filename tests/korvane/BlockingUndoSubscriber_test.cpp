#include "EngineFixture.h"
#include "UserMessages.h"
#include "UndoTestSupport.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/UndoSyncError_PM.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace BlockingUndoSubscriber_test {

using namespace QZ::VANE;
using namespace QZ::VANE::DB;
using namespace undo_test;

namespace {

// A database part: it reaches the buffer through the Database.
struct Part : DatabaseOwner, BlockingUndoSubscriber {
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
};

// Adds a command named "inner" while it is performed: the undo system
// cannot record that.
struct Nesting : SetCommand {
    QZ::PM::UndoSubscriber* sub;
    Nesting(Model& m, QZ::PM::UndoSubscriber* s) : SetCommand(m, "outer", 1, "outer"), sub(s) {}
    bool traverseCommand(bool forward, eCommand what) override
    {
        if (what == eDo)
            sub->addUndoCommand(new SetCommand(m_model, "inner", 9, "inner"));
        return SetCommand::traverseCommand(forward, what);
    }
};

// Adds a command through a database part while it is performed or undone,
// as edits that trigger edits of another part do.
struct PartNesting : SetCommand {
    BlockingUndoSubscriber* part;
    bool onUndo;
    PartNesting(Model& m, BlockingUndoSubscriber* p, bool u) : SetCommand(m, "outer", 1, "outer"), part(p), onUndo(u)
    {
    }
    bool traverseCommand(bool forward, eCommand what) override
    {
        if ((what == eDo) != onUndo)
            part->addTheCommand(new SetCommand(m_model, "inner", 9, "inner"), eRackControlEdit);
        return SetCommand::traverseCommand(forward, what); // this command must still exist here
    }
};

// Checks the locks while it is performed.
struct LockProbe : SetCommand {
    Database* db;
    int undoDepth = -1, writers = -1;
    LockProbe(Model& m, Database* d) : SetCommand(m, "probe", 1, "probe"), db(d) {}
    bool traverseCommand(bool forward, eCommand what) override
    {
        undoDepth = db->getUndoBuffer()->checkIfLocked();
        writers = db->getAudioRack()->getReadWriteLock().getWriterCount();
        return SetCommand::traverseCommand(forward, what);
    }
};

struct Fixture : ::testing::Test {
    Model m;
    korvane_test::TestDatabase db;
    korvane_test::FakeUIDatabase& window = db.ui();
    AUDIO::Rack& rack = db.audioRack();
    Part part;
    std::vector<std::string> m_aMessages;
    // The texts queued for the user so far (the queue is the process's).
    std::vector<std::string>& messages()
    {
        std::string text;
        while (UIDatabaseBase::getMessageToShow(text))
            m_aMessages.push_back(text);
        return m_aMessages;
    }
    Fixture() { db.announceDatabase(part); }
};

} // namespace

using BlockingUndoSubscriberTest = Fixture;

TEST_F(BlockingUndoSubscriberTest, AddsUnderTheModesLocks)
{
    auto* probe = new LockProbe(m, &db);
    part.addTheCommand(probe, eRackStructureEdit);
    EXPECT_EQ(probe->undoDepth, 1);
    EXPECT_EQ(probe->writers, 1);
    db.getUndoBuffer()->waitForWorker(); // its trimming run takes the same lock
    EXPECT_EQ(db.getUndoBuffer()->checkIfLocked(), 0);
    EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0);
    db.getUndoBuffer()->lockCriticalSection();
    EXPECT_EQ(db.getUndoBuffer()->getCurrentUndoName(), "probe");
    db.getUndoBuffer()->unlockCriticalSection();
}

TEST_F(BlockingUndoSubscriberTest, SyncErrorWithoutWindowResetsQuietly)
{
    part.addTheCommand(new SetCommand(m, "a", 1, "a"), eRackParameterEdit);
    part.addTheCommand(new Nesting(m, &part), eRackStructureEdit); // no throw
    EXPECT_TRUE(messages().empty());
    QZ::PM::UndoBuffer* buffer = db.getUndoBuffer();
    buffer->lockCriticalSection();
    EXPECT_FALSE(buffer->canUndo());
    EXPECT_FALSE(buffer->canRedo());
    buffer->unlockCriticalSection();
    EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0);
    buffer->waitForWorker(); // its trimming run takes the same lock
    EXPECT_EQ(buffer->checkIfLocked(), 0);
    EXPECT_EQ(m.values["inner"], 9);
    // The caller continues: the next command is recorded as usual.
    part.addTheCommand(new SetCommand(m, "b", 1, "b"), eRackParameterEdit);
    buffer->lockCriticalSection();
    EXPECT_EQ(buffer->getNumUndos(), 1);
    buffer->unlockCriticalSection();
}

TEST_F(BlockingUndoSubscriberTest, SyncErrorWithOpenWindowWarns)
{
    window.m_bWindowOpen = true;
    part.addTheCommand(new Nesting(m, &part), eRackParameterEdit);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "The Command \"inner\" has caused a serious error in the Undo-System. The application may be instable "
              "now.\nPlease save your work as soon as possible and tell us about the bug at "
              "the Korvane support page.");
}

TEST_F(BlockingUndoSubscriberTest, SupportAddressComesFromThePreferences)
{
    using QZ::GP::Registry;
    window.m_bWindowOpen = true;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-support"));
    const std::string tail = "tell us about the bug at ";
    struct Case {
        const char* stored; // null: not set
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "the Korvane support page"}, Case{"", "the Korvane support page"},
                          Case{"support@example.invalid", "support@example.invalid"}}) {
        if (c.stored)
            Registry::set("SupportAddress", std::string(c.stored), Registry::eSetApplication);
        else
            Registry::remove("SupportAddress", Registry::eSetApplication);
        messages().clear();
        part.showWarnMessage("x");
        ASSERT_EQ(messages().size(), 1u);
        const std::string& text = messages()[0];
        EXPECT_EQ(text.substr(text.find(tail) + tail.size()), std::string(c.expected) + ".");
    }
    Registry::remove("SupportAddress", Registry::eSetApplication);
    Registry::deInit();
}

TEST_F(BlockingUndoSubscriberTest, SyncErrorInsideARunningCommandResetsOnceItIsDone)
{
    window.m_bWindowOpen = true;
    for (bool onUndo : {false, true}) {
        SCOPED_TRACE(onUndo ? "undo" : "do");
        messages().clear();
        m.values.clear();
        part.addTheCommand(new SetCommand(m, "a", 1, "a"), eRackParameterEdit);
        auto* outer = new PartNesting(m, &part, onUndo);
        part.addTheCommand(outer, eRackStructureEdit);
        QZ::PM::UndoBuffer* buffer = db.getUndoBuffer();
        if (onUndo) {
            // The tool bar's undo.
            buffer->lockCriticalSection();
            EXPECT_TRUE(buffer->undoCommand());
            buffer->unlockCriticalSection();
        }
        // Both edits took effect, the user was warned about the inner one,
        // and the history is gone once the outer operation has ended.
        EXPECT_EQ(m.values["inner"], 9);
        EXPECT_EQ(m.values["outer"], onUndo ? 0 : 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("\"inner\""), std::string::npos);
        buffer->lockCriticalSection();
        EXPECT_FALSE(buffer->canUndo());
        EXPECT_FALSE(buffer->canRedo());
        EXPECT_FALSE(buffer->isResetPending());
        buffer->unlockCriticalSection();
        buffer->waitForWorker(); // its trimming run takes the same lock
        EXPECT_EQ(buffer->checkIfLocked(), 0);
        EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0);
        EXPECT_EQ(rack.getReadWriteLock().getReaderCount(), 0);
        EXPECT_EQ(m.live, 0);
    }
}

TEST_F(BlockingUndoSubscriberTest, OtherExceptionsPassAfterTheRackIsReleased)
{
    auto* c = new SetCommand(m, "a", 1, "a");
    c->throwOnDo = true;
    EXPECT_THROW(part.addTheCommand(c, eRackExclusiveEdit), std::runtime_error);
    EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0);
    db.getUndoBuffer()->waitForWorker(); // its trimming run takes the same lock
    EXPECT_EQ(db.getUndoBuffer()->checkIfLocked(), 0);
    EXPECT_EQ(m.live, 0);
}

TEST(BlockingUndoSubscriber, WithoutDatabaseNothingIsShown)
{
    Part part;
    EXPECT_EQ(part.getUndoBuffer(), nullptr);
    part.showWarnMessage("x"); // no database: nothing
}

}  // namespace BlockingUndoSubscriber_test
