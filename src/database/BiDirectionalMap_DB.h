// Two ordered maps kept in step, K to V and V to K, with the recursive lock
// their owner takes around every access (lock() for a scope of its own).
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"

#include <functional>
#include <map>

namespace QZ::VANE::DB {

template <typename K, typename V, typename LessK = std::less<K>, typename LessV = std::less<V>>
class BiDirectionalMap {
public:
    BiDirectionalMap() { m_aLock.init(); }
    virtual ~BiDirectionalMap() { m_aLock.deInit(); }
    BiDirectionalMap(const BiDirectionalMap&) = delete;
    BiDirectionalMap& operator=(const BiDirectionalMap&) = delete;

    QZ::GP::CriticalSection& lock() { return m_aLock; }

    // Ties key and value, dropping any earlier tie of either.
    void insert(const K& key, const V& value)
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        eraseKey(key);
        eraseValue(value);
        m_aForward.emplace(key, value);
        m_aBackward.emplace(value, key);
    }
    bool findValue(const K& key, V& value)
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        const auto it = m_aForward.find(key);
        if (it == m_aForward.end())
            return false;
        value = it->second;
        return true;
    }
    bool findKey(const V& value, K& key)
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        const auto it = m_aBackward.find(value);
        if (it == m_aBackward.end())
            return false;
        key = it->second;
        return true;
    }
    bool containsKey(const K& key)
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        return m_aForward.count(key) != 0;
    }
    void eraseKey(const K& key)
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        const auto it = m_aForward.find(key);
        if (it == m_aForward.end())
            return;
        m_aBackward.erase(it->second);
        m_aForward.erase(it);
    }
    void eraseValue(const V& value)
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        const auto it = m_aBackward.find(value);
        if (it == m_aBackward.end())
            return;
        m_aForward.erase(it->second);
        m_aBackward.erase(it);
    }
    void clear()
    {
        QZ::GP::CriticalSectionLocker hold(m_aLock);
        m_aForward.clear();
        m_aBackward.clear();
    }
    // Take lock() around the use of these.
    const std::map<K, V, LessK>& forward() const { return m_aForward; }
    const std::map<V, K, LessV>& backward() const { return m_aBackward; }

private:
    std::map<K, V, LessK> m_aForward;
    std::map<V, K, LessV> m_aBackward;
    QZ::GP::CriticalSection m_aLock;
};

} // namespace QZ::VANE::DB
