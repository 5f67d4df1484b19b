#include "UndoTestSupport.h"

#include "src/database/Database_DB.h"
#include "src/database/RackLocks_AUDIO.h"
#include "src/database/UIMessageTarget_DB.h"
#include "src/pm/Undo/UndoSyncError_PM.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace QZ::VANE;
using namespace QZ::VANE::DB;
using namespace undo_test;

namespace {

// A database part: it reaches the buffer through the Database.
struct Part : DatabaseOwner, BlockingUndoSubscriber {
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
};

struct Window : UIMessageTarget {
    bool open = false;
    std::vector<std::string> shown;
    bool hasOpenWindow() const override { return open; }
    void showMessage(const std::string& text) override { shown.push_back(text); }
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

// Checks the locks while it is performed.
struct LockProbe : SetCommand {
    Database* db;
    int undoDepth = -1, writers = -1;
    LockProbe(Model& m, Database* d) : SetCommand(m, "probe", 1, "probe"), db(d) {}
    bool traverseCommand(bool forward, eCommand what) override
    {
        undoDepth = db->getUndoBuffer()->checkIfLocked();
        writers = db->getRackLocks()->getReadWriteLock().getWriterCount();
        return SetCommand::traverseCommand(forward, what);
    }
};

struct Fixture : ::testing::Test {
    Model m;
    AUDIO::RackLocks rack;
    Window window;
    Database db;
    Part part;
    Fixture()
    {
        db.setRackLocks(&rack);
        db.setUIMessageTarget(&window);
        db.init();
        db.announceDatabase(part);
    }
};

} // namespace

using BlockingUndoSubscriberTest = Fixture;

TEST_F(BlockingUndoSubscriberTest, AddsUnderTheModesLocks)
{
    auto* probe = new LockProbe(m, &db);
    part.addTheCommand(probe, eRackStructureEdit);
    EXPECT_EQ(probe->undoDepth, 1);
    EXPECT_EQ(probe->writers, 1);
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
    EXPECT_TRUE(window.shown.empty());
    QZ::PM::UndoBuffer* buffer = db.getUndoBuffer();
    buffer->lockCriticalSection();
    EXPECT_FALSE(buffer->canUndo());
    EXPECT_FALSE(buffer->canRedo());
    buffer->unlockCriticalSection();
    EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0);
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
    window.open = true;
    part.addTheCommand(new Nesting(m, &part), eRackParameterEdit);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0],
              "The Command \"inner\" has caused a serious error in the Undo-System. The application may be instable "
              "now.\nPlease save your work as soon as possible and tell us about the bug at "
              "https://www.korvane.org/support.");
}

TEST_F(BlockingUndoSubscriberTest, OtherExceptionsPassAfterTheRackIsReleased)
{
    auto* c = new SetCommand(m, "a", 1, "a");
    c->throwOnDo = true;
    EXPECT_THROW(part.addTheCommand(c, eRackExclusiveEdit), std::runtime_error);
    EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0);
    EXPECT_EQ(db.getUndoBuffer()->checkIfLocked(), 0);
    EXPECT_EQ(m.live, 0);
}

TEST(BlockingUndoSubscriber, WithoutDatabaseNothingIsShown)
{
    Part part;
    EXPECT_EQ(part.getUndoBuffer(), nullptr);
    part.showWarnMessage("x"); // no database: nothing
}
