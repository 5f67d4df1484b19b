/*
 * Repeats the interface's onTimer on a separate thread until deInit, which the destructor also
 * calls, sets the stop flag.
 */
#include "src/components/Stompdesk2/StompdeskUpdateThread_COMP.h"

#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"

namespace QZ::VANE::COMP {

StompdeskUpdateThread::~StompdeskUpdateThread() { deInit(); }

void StompdeskUpdateThread::init()
{
    if (isThreadAttached())
        return;
    // Cleared before the start, or a restarted thread would leave its loop at once.
    m_bStop.store(false);
    startThread(eNormalPriority);
}

void StompdeskUpdateThread::deInit()
{
    if (!isThreadAttached())
        return;
    m_bStop.store(true);
    m_pInterface->wake();
    joinThread();
}

void StompdeskUpdateThread::run()
{
    while (!m_bStop.load())
        m_pInterface->onTimer();
}

} // namespace QZ::VANE::COMP
