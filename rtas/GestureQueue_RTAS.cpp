/*
 * Moves gestures from one pushing thread to one popping thread through two counters: push alone
 * advances the tail, and pop and enabling advance the head.
 */
#include "rtas/GestureQueue_RTAS.h"

namespace QZ::RTAS {

void GestureQueue::setEnabled(bool enabled)
{
    // Gestures of an earlier window are stale when a new one opens.
    if (enabled)
        m_uHead.store(m_uTail.load(std::memory_order_acquire), std::memory_order_release);
    m_bEnabled.store(enabled, std::memory_order_release);
}

bool GestureQueue::push(const Gesture& gesture)
{
    if (!isEnabled())
        return false;
    const uint32_t tail = m_uTail.load(std::memory_order_relaxed);
    // Both counters run on past kCapacity and wrap; the unsigned difference stays the fill, so
    // tail 3 and head 4294967295 give 4.
    if (tail - m_uHead.load(std::memory_order_acquire) >= kCapacity) {
        m_uDropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    m_ring[tail % kCapacity] = gesture;
    // Stored after the slot is written, so a pop that sees the new tail sees the whole gesture.
    m_uTail.store(tail + 1, std::memory_order_release);
    return true;
}

bool GestureQueue::pop(Gesture& gesture)
{
    const uint32_t head = m_uHead.load(std::memory_order_relaxed);
    if (head == m_uTail.load(std::memory_order_acquire))
        return false;
    gesture = m_ring[head % kCapacity];
    m_uHead.store(head + 1, std::memory_order_release);
    return true;
}

} // namespace QZ::RTAS
