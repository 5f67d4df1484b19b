// Lock-free last-in-first-out list of elements that carry their own link
// field (stackNext). Any thread pushes; the owner takes everything at once.
// Taking all is an exchange with null, so the usual ABA problem of popping
// single elements cannot arise.
#pragma once

#include <atomic>

namespace QZ::AB {

template <class T> class AtomicStack {
public:
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void push(T* element)
    {
        T* head = m_head.load(std::memory_order_relaxed);
        do {
            element->stackNext = head;
        } while (!m_head.compare_exchange_weak(head, element, std::memory_order_release,
                                               std::memory_order_relaxed));
    }

    // Returns the chain, newest first, linked through stackNext.
    T* takeAll() { return m_head.exchange(nullptr, std::memory_order_acquire); }

    bool isEmpty() const { return m_head.load(std::memory_order_acquire) == nullptr; }

private:
    std::atomic<T*> m_head{nullptr};
};

} // namespace QZ::AB
