// A list of (callback, user data) pairs under a lock. A walk calls each
// callback in order, with the lock held, until one answers true.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"

#include <algorithm>
#include <vector>

template <class T> class TListenerList {
public:
    using Callback = bool (*)(void* user, T item);

    TListenerList() { m_lock.init(); }
    ~TListenerList() { m_lock.deInit(); }
    TListenerList(const TListenerList&) = delete;
    TListenerList& operator=(const TListenerList&) = delete;

    void add(Callback callback, void* user)
    {
        QZ::GP::CriticalSectionLocker hold(m_lock);
        m_listeners.push_back({callback, user});
    }

    void remove(Callback callback, void* user)
    {
        QZ::GP::CriticalSectionLocker hold(m_lock);
        m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                         [&](const Entry& e) { return e.callback == callback && e.user == user; }),
                          m_listeners.end());
    }

    // True when a listener took the item.
    bool walk(T item)
    {
        QZ::GP::CriticalSectionLocker hold(m_lock);
        for (const Entry& e : m_listeners)
            if (e.callback != nullptr && e.callback(e.user, item))
                return true;
        return false;
    }

private:
    struct Entry {
        Callback callback;
        void* user;
    };
    std::vector<Entry> m_listeners;
    QZ::GP::CriticalSection m_lock;
};
