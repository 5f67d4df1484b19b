/*
 * Runs the caller's table of start and stop functions, which must outlive this object because only
 * pointers are kept, with start() and stop() sharing m_running as the record of what this object
 * started.
 */
#include "gp/src/Common/ServiceSequence_GP.h"

#include "gp/src/Common/Assertion_GP.h"

namespace QZ::GP::DETAIL {

ServiceSequence::ServiceSequence(const tService* services, size_t count, const size_t* stopOrder,
                                 size_t stopCount)
    : m_services(services)
    , m_count(count)
    , m_stopOrder(stopOrder)
    , m_stopCount(stopCount)
{
    QZ_GP_ASSERT(count <= kMaxServices, "Too many library services");
}

bool ServiceSequence::start()
{
    for (size_t i = 0; i < m_count; ++i) {
        if (m_services[i].start == nullptr)
            continue;
        bool ok = false;
        try {
            ok = m_services[i].start();
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            // The failed service is not yet marked running, so stop() passes over it and ends the
            // ones started before it, plus those with a null start.
            stop();
            return false;
        }
        m_running[i] = true;
    }
    return true;
}

void ServiceSequence::stop()
{
    for (size_t k = 0; k < m_stopCount; ++k) {
        const size_t i = m_stopOrder[k];
        if (i >= m_count)
            continue;
        const tService& service = m_services[i];
        if ((m_running[i] || service.start == nullptr) && service.stop) {
            try {
                service.stop();
            } catch (...) {
                // Shutting down goes on; the other services still stop.
            }
        }
        // Cleared even when the stop function threw, so a second stop() does not call it again for
        // a service started here.
        m_running[i] = false;
    }
}

} // namespace QZ::GP::DETAIL
