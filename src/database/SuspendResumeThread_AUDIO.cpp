/*
 * Runs a worker loop on one event that carries both work and stop requests; the quit flag, set
 * before the signal, tells them apart.
 */
#include "src/database/SuspendResumeThread_AUDIO.h"

#include "src/database/Rack_AUDIO.h"

namespace QZ::VANE::AUDIO {

SuspendResumeThread::SuspendResumeThread(Rack* rack) : m_pRack(rack)
{
    m_aWakeEvent.create();
}

SuspendResumeThread::~SuspendResumeThread()
{
    // Joins first, since the thread may still be waiting on the event destroyed next.
    deInit();
    m_aWakeEvent.destroy();
}

bool SuspendResumeThread::init()
{
    if (isThreadAttached())
        return true;
    // An earlier deInit leaves the flag true, and run would then return at once.
    m_bQuit.store(false, std::memory_order_relaxed);
    return startThread(ePriority0);
}

void SuspendResumeThread::run()
{
    while (!m_bQuit.load(std::memory_order_acquire)) {
        m_aWakeEvent.wait();
        if (m_bQuit.load(std::memory_order_acquire))
            break;
        if (m_pRack != nullptr)
            m_pRack->doBackgroundThreadWork();
    }
}

void SuspendResumeThread::deInit()
{
    if (!isThreadAttached())
        return;
    m_bQuit.store(true, std::memory_order_release);
    m_aWakeEvent.signal();
    joinThread();
}

} // namespace QZ::VANE::AUDIO
