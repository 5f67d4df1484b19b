// Base class of every thread the system starts: a derived class implements
// run(); Thread::execute runs it on the new thread.
#pragma once

#include "gp/src/Common/HThread_GP.h"
#include "gp/src/Common/ThreadDefinitions_GP.h"

#include <cstdint>

namespace QZ::GP {

class Thread : public ThreadDefinitions {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Releases nothing: the owner stops and closes the thread first.
    virtual ~Thread() = default;

    // The thread's body.
    virtual void run() = 0;

    // Starts the thread unless one is attached: stores the priority class
    // and its scheduler priority, then creates the thread with the default
    // stack. True when a thread runs now (also when one ran before); false
    // when creation failed, so that owners can report it (the handle stays
    // null and a later start tries again).
    bool startThread(ePriority priorityClass = eNormalPriority, bool startSuspended = false);
    // Waits for the thread's end and forgets it. The owner first tells the
    // thread to stop (its own flag and event).
    void joinThread();
    bool isThreadAttached() const { return m_thread.isAttached(); }

    HThread& getThreadHandle() { return m_thread; }
    ePriority getPriorityClass() const { return m_ePriority; }
    Priority getSchedulerPriority() const { return m_priority; }
    // When set (before the start), the thread deletes its own object when
    // run() returns; the owner must not touch the object after starting it.
    void setDeleteSelf(bool deleteSelf) { m_bDeleteSelf = deleteSelf; }
    bool getDeleteSelf() const { return m_bDeleteSelf; }

    // Entry of every thread: -1 for a null argument, 0 otherwise.
    static intptr_t execute(void* arg);

    // Registers a default main thread object; false when already done.
    static bool staticInit();
    static void staticDeInit();
    static Thread* getMain() { return s_pMain; }
    static Thread* getDefaultMain() { return s_pDefaultMain; }
    static bool isStaticInitialised() { return s_bInit; }

protected:
    ePriority m_ePriority = eNormalPriority;
    Priority m_priority{eNormalPriority};
    HThread m_thread;
    bool m_bDeleteSelf = false;

    static Thread* s_pMain;
    static Thread* s_pDefaultMain;
    static bool s_bInit;

    friend class MainThread;
};

// Stands for the thread that initialised the base library; no thread is
// ever created for it.
class MainThread : public Thread {
public:
    // Takes the calling thread's handle and registers as the main thread.
    MainThread();
    // Clears the handle without closing anything and unregisters.
    ~MainThread() override;

    void run() override {}
};

} // namespace QZ::GP
