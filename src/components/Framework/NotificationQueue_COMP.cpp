/*
 * Carries notifications from posting threads to a draining one. runOrDefer looks at a thread-local
 * queue pointer that a Deferral sets for its lifetime: with a queue it posts, without one it runs
 * the delivery at once.
 */
#include "src/components/Framework/NotificationQueue_COMP.h"

namespace QZ::VANE::COMP {

namespace {
thread_local NotificationQueue* t_pDeferringQueue = nullptr;
}

bool NotificationQueue::post(Delivery delivery, void* target, int32_t value)
{
    if (m_aRing.tryPush(tNotification{delivery, target, value}))
        return true;
    m_uDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

uint32_t NotificationQueue::deliver()
{
    std::lock_guard<std::recursive_mutex> lock(m_aConsumerLock);
    uint32_t delivered = 0;
    tNotification notification{};
    // Each entry is copied out before it runs, and the loop also picks up notifications posted
    // meanwhile, so the count may exceed what waited at the start.
    while (m_aRing.tryPop(notification)) {
        notification.m_pDelivery(notification.m_pTarget, notification.m_iValue);
        ++delivered;
    }
    return delivered;
}

void NotificationQueue::discard()
{
    std::lock_guard<std::recursive_mutex> lock(m_aConsumerLock);
    tNotification notification{};
    while (m_aRing.tryPop(notification)) {
    }
}

NotificationQueue::Deferral::Deferral(NotificationQueue& queue) : m_aDeferring(t_pDeferringQueue, &queue) {}

NotificationQueue* NotificationQueue::getDeferring()
{
    return t_pDeferringQueue;
}

void NotificationQueue::runOrDefer(Delivery delivery, void* target, int32_t value)
{
    if (NotificationQueue* queue = t_pDeferringQueue)
        queue->post(delivery, target, value);
    else
        delivery(target, value);
}

} // namespace QZ::VANE::COMP
