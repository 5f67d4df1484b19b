// A many-readers/one-writer lock for threads other than the audio thread
// (the rack view against structure edits).
//
// A writer holds the writer gate for its whole time and waits on the drain
// event until the readers inside have left; readers that find a writer
// inside queue on the gate. The writing thread may re-enter for writing and
// for reading. A thread that holds only a read lock must never ask for the
// write lock (it would wait for its own read to end); debug builds catch
// that, and leaving a lock that is not held.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/HEvent_GP.h"

#include <atomic>
#include <cstdint>

namespace QZ::VANE::AUDIO {

class ReadWriteLock {
public:
    // A holder of at most two (lock, mode) pairs, released by its destructor.
    class Lock {
    public:
        enum eBlockWhat : int32_t {
            eBlockNothing = 0,
            eBlockRead = 1,
            eBlockWrite = 2,
        };

        Lock() = default;
        ~Lock() { unblock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        // index 0: first pair, 1: second. When that pair is in use: true
        // when it holds the same lock in the same mode, false otherwise,
        // taking nothing. Else records the pair and enters the lock.
        bool setLock(ReadWriteLock* lock, eBlockWhat mode, int index);
        bool setFirstLock(ReadWriteLock* lock, eBlockWhat mode) { return setLock(lock, mode, 0); }
        bool setSecondLock(ReadWriteLock* lock, eBlockWhat mode) { return setLock(lock, mode, 1); }
        bool hasFirstLock() const { return m_aFirst.m_pLock != nullptr; }
        bool hasSecondLock() const { return m_aSecond.m_pLock != nullptr; }
        // Leaves the second pair's lock, then the first's; a pair is left once.
        void unblock();

    private:
        friend class ReadWriteLock;
        struct tPair {
            ReadWriteLock* m_pLock = nullptr;
            eBlockWhat m_eMode = eBlockNothing;
            bool inUse() const { return m_pLock != nullptr && m_eMode != eBlockNothing; }
            bool holds(const ReadWriteLock* lock, eBlockWhat mode) const { return m_pLock == lock && m_eMode == mode; }
        };
        tPair& pair(int index) { return index == 0 ? m_aFirst : m_aSecond; }

        tPair m_aFirst;
        tPair m_aSecond;
    };

    ReadWriteLock();
    virtual ~ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    // The raw entry and exit; any mode other than read and write does nothing.
    void enterCriticalSection(Lock::eBlockWhat mode);
    void leaveCriticalSection(Lock::eBlockWhat mode);

    // Records (this, mode) in the holder's first free pair and enters, unless
    // the first pair holds this lock in this mode already or both are in use.
    void setLock(Lock& holder, Lock::eBlockWhat mode);
    void getReadLock(Lock& holder) { setLock(holder, Lock::eBlockRead); }
    void getWriteLock(Lock& holder) { setLock(holder, Lock::eBlockWrite); }

    int32_t getReaderCount() const { return m_iReaders.load(); }
    int32_t getWriterCount() const { return m_iWriters.load(); }
    bool isWriterWaiting() const { return m_bWriterWaiting.load(); }

private:
    void enterRead();
    void enterWrite();
    void leaveRead();
    void leaveWrite();

    QZ::GP::CriticalSection m_aWriterGate;   // held by a writer for its whole time; recursive
    QZ::GP::CriticalSection m_aCounterGuard; // guards the counts and flags below; recursive
    QZ::GP::HEvent m_aDrainEvent;            // a waiting writer is woken when the readers are gone
    std::atomic<int32_t> m_iReaders{0};      // readers inside
    std::atomic<int32_t> m_iWriters{0};      // write entries inside (> 1 when the writer re-enters)
    std::atomic<bool> m_bReadersDrained{false}; // set by the last reader for a waiting writer
    std::atomic<bool> m_bWriterWaiting{false};  // a writer holds the gate and waits for the drain
};

} // namespace QZ::VANE::AUDIO
