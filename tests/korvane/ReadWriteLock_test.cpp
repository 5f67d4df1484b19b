// Single-thread behaviour of the rack's read/write lock, its holders and the
// rack blocker; the multi-threaded tests are in ReadWriteLock_threads_test.
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_AUDIO.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoUpdateTarget_PM.h"

#include <gtest/gtest.h>

namespace ReadWriteLock_test {

using namespace QZ::VANE;
using namespace QZ::VANE::AUDIO;
using Lock = ReadWriteLock::Lock;

TEST(ReadWriteLock, HolderRecordsAtMostTwoPairs)
{
    ReadWriteLock rw, other;
    {
        Lock h;
        rw.getReadLock(h);
        rw.getReadLock(h); // same lock and mode: takes nothing
        EXPECT_EQ(rw.getReaderCount(), 1);
        EXPECT_TRUE(h.hasFirstLock());
        EXPECT_FALSE(h.hasSecondLock());
        other.getReadLock(h);
        EXPECT_TRUE(h.hasSecondLock());
        rw.getWriteLock(h); // both pairs in use: nothing
        EXPECT_EQ(rw.getWriterCount(), 0);
    }
    EXPECT_EQ(rw.getReaderCount(), 0);
    EXPECT_EQ(other.getReaderCount(), 0);
}

TEST(ReadWriteLock, WriterReentersForWritingAndReading)
{
    ReadWriteLock rw;
    {
        Lock h;
        rw.getWriteLock(h);
        rw.getReadLock(h); // second pair; passes at once
        EXPECT_EQ(rw.getWriterCount(), 1);
        EXPECT_EQ(rw.getReaderCount(), 1);
        {
            Lock h2;
            rw.getWriteLock(h2);
            EXPECT_EQ(rw.getWriterCount(), 2);
        }
        EXPECT_EQ(rw.getWriterCount(), 1);
    } // read released first, then write
    EXPECT_EQ(rw.getReaderCount(), 0);
    EXPECT_EQ(rw.getWriterCount(), 0);
}

TEST(ReadWriteLock, SetLockByIndex)
{
    ReadWriteLock rw;
    Lock h;
    EXPECT_TRUE(h.setFirstLock(&rw, Lock::eBlockRead));
    EXPECT_TRUE(h.setFirstLock(&rw, Lock::eBlockRead));   // same: true, nothing taken
    EXPECT_FALSE(h.setFirstLock(&rw, Lock::eBlockWrite)); // other mode: false
    EXPECT_EQ(rw.getReaderCount(), 1);
    h.unblock();
    EXPECT_EQ(rw.getReaderCount(), 0);
    h.unblock(); // released once only
    EXPECT_EQ(rw.getReaderCount(), 0);
    // Modes other than read and write enter nothing.
    EXPECT_TRUE(h.setSecondLock(&rw, static_cast<Lock::eBlockWhat>(9)));
    EXPECT_EQ(rw.getReaderCount(), 0);
    EXPECT_EQ(rw.getWriterCount(), 0);
}

TEST(RackBlocking, EachModeTakesItsLocks)
{
    struct Case {
        int mode;
        bool undo;
        int readers;
        int writers;
    };
    const Case cases[] = {
        {eRackReadAccess, false, 1, 0},  {eRackStructureEdit, true, 0, 1}, {eRackAudioAccess, false, 0, 0},
        {eRackParameterEdit, true, 0, 0}, {eRackSwap, false, 0, 0},         {eRackViewAccess, false, 1, 0},
        {eRackControlEdit, true, 1, 0},   {eRackExclusiveEdit, true, 0, 1}, {8, false, 0, 0},
        {-1, false, 0, 0},
    };
    QZ::VANE::DB::Database db;
    db.init();
    QZ::PM::UndoBuffer& buffer = *db.getUndoBuffer();
    Rack& rack = *db.getAudioRack();
    for (const Case& c : cases) {
        buffer.waitForWorker(); // a trimming run woken by init or the last case holds the same lock
        {
            RackBlocker blocker;
            rack.block(blocker, static_cast<eRackBlockingModes>(c.mode));
            EXPECT_EQ(buffer.checkIfLocked(), c.undo ? 1 : 0) << c.mode;
            EXPECT_EQ(rack.getReadWriteLock().getReaderCount(), c.readers) << c.mode;
            EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), c.writers) << c.mode;
            EXPECT_EQ(blocker.getLockedUndoBuffer(), c.undo ? &buffer : nullptr);
        }
        buffer.waitForWorker(); // its trimming run takes the same lock
        EXPECT_EQ(buffer.checkIfLocked(), 0) << c.mode;
        EXPECT_EQ(rack.getReadWriteLock().getReaderCount(), 0) << c.mode;
        EXPECT_EQ(rack.getReadWriteLock().getWriterCount(), 0) << c.mode;
    }
}

TEST(RackBlocking, BlockerReleasesTheUndoLockFirst)
{
    // An update target that looks at the rack lock when the undo lock's
    // release is announced.
    struct Probe : QZ::PM::UndoUpdateTarget {
        ReadWriteLock* rw;
        int writersAtRelease = -1;
        bool sendEvent(uint32_t id) override
        {
            if (id == eLockReleased)
                writersAtRelease = rw->getWriterCount();
            return true;
        }
    };
    QZ::VANE::DB::Database db;
    db.init();
    QZ::PM::UndoBuffer& buffer = *db.getUndoBuffer();
    Rack& rack = *db.getAudioRack();
    Probe probe;
    probe.rw = &rack.getReadWriteLock();
    buffer.waitForWorker(); // a trimming run woken by init announces its own release
    buffer.addUpdateEventTarget(&probe);
    {
        RackBlocker blocker;
        rack.block(blocker, eRackStructureEdit);
    }
    buffer.removeUpdateEventTarget(&probe);
    EXPECT_EQ(probe.writersAtRelease, 1);
}

TEST(ReadWriteLockDeath, MisuseIsCaughtInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "debug assertions are compiled out";
#endif
    EXPECT_DEATH(
        {
            ReadWriteLock rw;
            rw.leaveCriticalSection(Lock::eBlockRead);
        },
        "read lock is left");
    EXPECT_DEATH(
        {
            ReadWriteLock rw;
            rw.leaveCriticalSection(Lock::eBlockWrite);
        },
        "write lock is left");
    EXPECT_DEATH(
        {
            ReadWriteLock rw;
            Lock reader;
            rw.getReadLock(reader);
            Lock writer;
            rw.getWriteLock(writer); // would wait for its own read forever
        },
        "asked for the write lock");
}

}  // namespace ReadWriteLock_test
