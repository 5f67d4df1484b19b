// The recursive lock that every thread-shared structure embeds. The handle
// is one pointer; the state lives in an element of the process-wide lock
// pool. Prepare with init(), release with deInit() (the destructor releases
// nothing).
#pragma once

#include <cstdint>

namespace QZ::GP {

namespace DA {
class CriticalSection;
class RegularAllocator;
} // namespace DA

class CriticalSection {
public:
    // The lock pool's first packet and byte limit per packet.
    static constexpr int32_t kPoolFirstCount = 40;
    static constexpr int32_t kPoolPacketLimit = 20480;

    constexpr CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() = default;

    // Takes a lock from the pool; true when ready (also when it was ready
    // before). Throws std::bad_alloc when the pool cannot grow.
    bool init();
    // Gives the lock back to the pool; nothing without init.
    void deInit();
    bool isInitialised() const { return m_pImpl != nullptr; }

    void enter();
    bool tryEnter();
    void leave();

    // For tests of real-time paths: the locks the calling thread enters (also
    // re-entries and successful tryEnter) and the times it has to wait for
    // another owner, from the counter's making on. Make it and read it on
    // the thread it counts. Threads count only while some counter lives in
    // the process, so that an enter nobody counts touches no thread-local
    // (in a plug-in, reaching one is a call into the loader).
    class ThreadCounter {
    public:
        ThreadCounter();
        ~ThreadCounter();
        ThreadCounter(const ThreadCounter&) = delete;
        ThreadCounter& operator=(const ThreadCounter&) = delete;
        uint64_t entered() const;
        uint64_t waited() const;

    private:
        uint64_t m_uEnters;
        uint64_t m_uWaits;
    };

    // For tests and assertions: whether the calling thread owns the lock.
    bool isOwnedByCurrentThread() const;
    DA::CriticalSection* getImpl() const { return m_pImpl; }

    // Prepares the lock pool; called by the library's start. init() also
    // prepares it on first use, so a lock works before the library starts.
    static bool staticInit();
    // Gives back the pool's packets; every lock must be de-initialised.
    static void staticDeInit();
    static DA::RegularAllocator& getPool();

private:
    DA::CriticalSection* m_pImpl = nullptr;

    static DA::RegularAllocator s_heap;
};

// Enters a lock for the lifetime of a scope.
class CriticalSectionLocker {
public:
    explicit CriticalSectionLocker(CriticalSection& lock) : m_lock(lock) { m_lock.enter(); }
    ~CriticalSectionLocker() { m_lock.leave(); }
    CriticalSectionLocker(const CriticalSectionLocker&) = delete;
    CriticalSectionLocker& operator=(const CriticalSectionLocker&) = delete;

private:
    CriticalSection& m_lock;
};

} // namespace QZ::GP
