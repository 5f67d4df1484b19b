// A set of reusable audio blocks, so that the threads of a processing chain
// hand blocks to each other without allocating in the steady state. Two
// intrusive lists under the pool's own lock: blocks handed out and blocks
// ready for reuse. take() reuses the block returned longest ago; only a
// caller that may allocate (never the audio thread) gets a new block when
// none is free. Blocks are deleted only by clear(), with every user stopped.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/CriticalSection_GP.h"

#include <atomic>
#include <cstdint>

namespace QZ::MEDIA {

template <typename B>
class Pool {
public:
    // A pooled block: the block itself plus its links in the pool's lists.
    class Element : public B {
    public:
        Element* m_pNext = nullptr;
        Element* m_pPrev = nullptr;
    };

    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    // Destroys the lock only; the owner's deInit has cleared the pool.
    virtual ~Pool() { m_lock.deInit(); }

    // Prepares the lock and puts count new blocks, each made ready by
    // prepare(block), into the free list (owner's init).
    template <typename Prepare>
    void fill(int32_t count, Prepare prepare)
    {
        m_lock.init();
        for (int32_t i = 0; i < count; ++i) {
            auto* element = new Element;
            prepare(*element);
            QZ::GP::CriticalSectionLocker lock(m_lock);
            pushFront(m_free, element);
        }
        m_valid.store(true);
    }

    // The free block returned longest ago, or a new empty block when none is
    // free and mayAllocate; null otherwise. The block is counted as in use.
    Element* take(bool mayAllocate)
    {
        Element* element = nullptr;
        {
            QZ::GP::CriticalSectionLocker lock(m_lock);
            element = m_free.last;
            if (element != nullptr)
                unlink(m_free, element);
        }
        if (element == nullptr) {
            if (!mayAllocate)
                return nullptr;
            element = new Element;
        }
        QZ::GP::CriticalSectionLocker lock(m_lock);
        pushFront(m_inUse, element);
        return element;
    }

    void giveBack(Element* element)
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        unlink(m_inUse, element);
        pushFront(m_free, element);
    }

    // Deletes every block, free ones first (owner's deInit, users stopped).
    void clear()
    {
        if (!m_lock.isInitialised())
            return;
        {
            QZ::GP::CriticalSectionLocker lock(m_lock);
            deleteAll(m_free);
            deleteAll(m_inUse);
        }
        m_valid.store(false);
        m_lock.deInit();
    }

    bool isValid() const { return m_valid.load(); }
    int32_t countFree() const { return count(m_free); }
    int32_t countInUse() const { return count(m_inUse); }

private:
    struct tList {
        Element* first = nullptr;
        Element* last = nullptr;
    };

    static void pushFront(tList& list, Element* element)
    {
        element->m_pPrev = nullptr;
        element->m_pNext = list.first;
        if (list.first != nullptr)
            list.first->m_pPrev = element;
        else
            list.last = element;
        list.first = element;
    }

    static void unlink(tList& list, Element* element)
    {
        (element->m_pPrev != nullptr ? element->m_pPrev->m_pNext : list.first) = element->m_pNext;
        (element->m_pNext != nullptr ? element->m_pNext->m_pPrev : list.last) = element->m_pPrev;
        element->m_pNext = element->m_pPrev = nullptr;
    }

    static void deleteAll(tList& list)
    {
        while (Element* element = list.first) {
            list.first = element->m_pNext;
            delete element;
        }
        list.last = nullptr;
    }

    int32_t count(const tList& list) const
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        int32_t n = 0;
        for (const Element* e = list.first; e != nullptr; e = e->m_pNext)
            ++n;
        return n;
    }

    tList m_inUse;
    tList m_free;
    std::atomic<bool> m_valid{false};
    mutable QZ::GP::CriticalSection m_lock;
};

using BlockPool = Pool<QZ::AB::AudioBlock>;

} // namespace QZ::MEDIA
