// The audio class's queue of controller events that other threads (the foot
// controllers, the keyboard) post for the audio thread.
//
// Lock-free: a poster pushes a node with one compare-and-swap; a drain takes
// the whole queue with one exchange and processes it oldest first. Only one
// drain runs at a time; a second one returns at once and leaves the events
// for the next. The audio thread never allocates or frees: the nodes and
// events it has processed are retired, and a thread that posts (or the
// owner, when it ends) frees them.
#pragma once

#include <atomic>

namespace QZ::VANE::AUDIO {

class Event;

class ControllerEventQueue {
public:
    ControllerEventQueue() = default;
    // Frees what is queued and what is retired.
    ~ControllerEventQueue();
    ControllerEventQueue(const ControllerEventQueue&) = delete;
    ControllerEventQueue& operator=(const ControllerEventQueue&) = delete;

    // Takes ownership of the event. Not on the audio thread: it frees the
    // retired events first, then allocates a node.
    void push(Event* event);
    bool isEmpty() const { return m_pQueued.load(std::memory_order_acquire) == nullptr; }

    // Calls process(event) for every queued event, oldest first, and retires
    // them. False when another drain runs now (nothing is taken). Any
    // thread; allocates and frees nothing.
    template <typename Process>
    bool drain(Process process);

    // Deletes the queued events unprocessed.
    void clear();
    // Deletes the events that drains have processed. Not on the audio thread.
    void freeRetired();

private:
    struct tNode {
        Event* m_pEvent;
        tNode* m_pNext;
    };

    // Reverses a chain in place (the queue holds the newest first).
    static tNode* reverse(tNode* chain);
    static void deleteChain(tNode* chain);
    void retire(tNode* chain);

    std::atomic<tNode*> m_pQueued{nullptr};  // newest first
    std::atomic<tNode*> m_pRetired{nullptr}; // processed, waiting to be freed
    std::atomic<bool> m_bDraining{false};
};

template <typename Process>
bool ControllerEventQueue::drain(Process process)
{
    if (m_bDraining.exchange(true, std::memory_order_acquire))
        return false;
    tNode* oldestFirst = reverse(m_pQueued.exchange(nullptr, std::memory_order_acq_rel));
    struct tRelease {
        ControllerEventQueue& m_rQueue;
        tNode* m_pChain;
        ~tRelease()
        {
            m_rQueue.retire(m_pChain);
            m_rQueue.m_bDraining.store(false, std::memory_order_release);
        }
    } release{*this, oldestFirst};
    for (tNode* node = oldestFirst; node != nullptr; node = node->m_pNext)
        process(*node->m_pEvent);
    return true;
}

} // namespace QZ::VANE::AUDIO
