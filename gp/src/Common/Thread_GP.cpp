#include "gp/src/Common/Thread_GP.h"

#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/ThreadGuard_GP.h"

namespace QZ::GP {

Thread* Thread::s_pMain = nullptr;
Thread* Thread::s_pDefaultMain = nullptr;
bool Thread::s_bInit = false;

bool Thread::startThread(ePriority priorityClass, bool startSuspended)
{
    if (m_thread.isAttached())
        return true;
    m_ePriority = priorityClass;
    m_priority = Priority(priorityClass);
    return m_thread.create(this, m_priority, 0, startSuspended);
}

void Thread::joinThread()
{
    m_thread.waitTermination();
    m_thread.close();
    m_thread.clear();
}

intptr_t Thread::execute(void* arg)
{
    if (!arg)
        return -1;
    auto* thread = static_cast<Thread*>(arg);
    if (HEvent* startEvent = thread->m_thread.getStartEvent())
        startEvent->wait();
    // Read before run(): a thread that is not deleting itself must not touch
    // its object once run() has returned, so that the owner of a detached
    // thread may destroy the object as soon as run() reports its end.
    const bool deleteSelf = thread->m_bDeleteSelf;
    // The last line of defence: a body that lets an exception out ends its
    // work here, never the process.
    ThreadGuard guard("a thread's work");
    guard.run([thread] { thread->run(); });
    if (deleteSelf) {
        // Nobody joins this thread: detach it, then delete the object. The
        // creator may still be storing the handle; wait for that first.
        HThread::syncWithCreator();
        thread->m_thread.close();
        thread->m_thread.clear();
        delete thread;
    }
    return 0;
}

bool Thread::staticInit()
{
    if (s_bInit)
        return false;
    if (!s_pMain)
        s_pDefaultMain = new MainThread(); // registers itself
    s_bInit = true;
    return true;
}

void Thread::staticDeInit()
{
    if (s_bInit && s_pDefaultMain && s_pMain == s_pDefaultMain) {
        delete s_pDefaultMain; // unregisters itself
        s_pDefaultMain = nullptr;
        s_pMain = nullptr;
    }
    s_bInit = false;
}

MainThread::MainThread()
{
    HThread::_getHCurrentThread(m_thread);
    s_pMain = this;
}

MainThread::~MainThread()
{
    m_thread.clear();
    if (s_pMain == this)
        s_pMain = nullptr;
}

} // namespace QZ::GP
