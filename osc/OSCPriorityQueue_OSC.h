// A binary heap of (key, value) pairs with a fixed number of entries
// reserved up front; the top is the entry with the smallest key, and the
// sentinel key stands for the top while the queue is empty.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace OSC {

template <class Key, class Value> class TPriorityQueue {
public:
    struct tCmp {
        bool operator()(const Key& a, const Key& b) const { return a < b; }
    };

    TPriorityQueue(size_t capacity, Key sentinel) : m_capacity(capacity), m_sentinel(sentinel)
    {
        m_entries.reserve(capacity);
    }

    size_t size() const { return m_entries.size(); }
    size_t capacity() const { return m_capacity; }
    bool isFull() const { return m_entries.size() >= m_capacity; }
    const Key& topKey() const { return m_entries.empty() ? m_sentinel : m_entries.front().first; }
    Value& topValue() { return m_entries.front().second; }

    // False when the queue is full (nothing is added).
    bool push(const Key& key, const Value& value)
    {
        if (isFull())
            return false;
        m_entries.emplace_back(key, value);
        siftUp(m_entries.size() - 1);
        return true;
    }

    // Removes the top; the queue must not be empty.
    Value pop()
    {
        Value top = m_entries.front().second;
        m_entries.front() = m_entries.back();
        m_entries.pop_back();
        if (!m_entries.empty())
            siftDown(0);
        return top;
    }

private:
    void siftUp(size_t i)
    {
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!tCmp()(m_entries[i].first, m_entries[parent].first))
                return;
            std::swap(m_entries[i], m_entries[parent]);
            i = parent;
        }
    }

    void siftDown(size_t i)
    {
        for (;;) {
            size_t smallest = i;
            for (size_t child : {2 * i + 1, 2 * i + 2})
                if (child < m_entries.size() && tCmp()(m_entries[child].first, m_entries[smallest].first))
                    smallest = child;
            if (smallest == i)
                return;
            std::swap(m_entries[i], m_entries[smallest]);
            i = smallest;
        }
    }

    std::vector<std::pair<Key, Value>> m_entries;
    size_t m_capacity;
    Key m_sentinel;
};

} // namespace OSC
