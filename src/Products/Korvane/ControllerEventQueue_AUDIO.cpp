/*
 * Keeps events on two linked stacks, queued and retired; nodes join by compare-and-swap and leave
 * only when the whole head is exchanged for null, so each chain has one taker.
 */
#include "src/Products/Korvane/ControllerEventQueue_AUDIO.h"

#include "src/database/Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

ControllerEventQueue::~ControllerEventQueue()
{
    clear();
    freeRetired();
}

void ControllerEventQueue::push(Event* event)
{
    if (event == nullptr)
        return;
    freeRetired();
    auto* node = new tNode{event, m_pQueued.load(std::memory_order_relaxed)};
    // A failed swap writes the current head into node->m_pNext, so the empty loop retries with the
    // right link; release publishes the node's fields to the thread that takes the chain.
    while (!m_pQueued.compare_exchange_weak(node->m_pNext, node, std::memory_order_release,
                                            std::memory_order_relaxed)) {
    }
}

void ControllerEventQueue::clear()
{
    deleteChain(m_pQueued.exchange(nullptr, std::memory_order_acq_rel));
}

void ControllerEventQueue::freeRetired()
{
    deleteChain(m_pRetired.exchange(nullptr, std::memory_order_acq_rel));
}

ControllerEventQueue::tNode* ControllerEventQueue::reverse(tNode* chain)
{
    // A chain 3, 2, 1 comes back as 1, 2, 3; null stays null.
    tNode* reversed = nullptr;
    while (chain != nullptr) {
        tNode* next = chain->m_pNext;
        chain->m_pNext = reversed;
        reversed = chain;
        chain = next;
    }
    return reversed;
}

void ControllerEventQueue::deleteChain(tNode* chain)
{
    while (chain != nullptr) {
        tNode* next = chain->m_pNext;
        delete chain->m_pEvent;
        delete chain;
        chain = next;
    }
}

void ControllerEventQueue::retire(tNode* chain)
{
    if (chain == nullptr)
        return;
    // Finding the tail lets the whole chain join the retired stack in one swap.
    tNode* last = chain;
    while (last->m_pNext != nullptr)
        last = last->m_pNext;
    last->m_pNext = m_pRetired.load(std::memory_order_relaxed);
    while (!m_pRetired.compare_exchange_weak(last->m_pNext, chain, std::memory_order_release,
                                             std::memory_order_relaxed)) {
    }
}

} // namespace QZ::VANE::AUDIO
