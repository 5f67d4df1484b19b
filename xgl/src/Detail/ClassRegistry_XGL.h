// Classes by name: the registries of control and form classes. Entries keep
// the order of registration; a lookup takes the first entry whose name
// equals the wanted one exactly (case-sensitive), so the first registration
// of a name wins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace QZ::XGL::DETAIL {

template <class T>
class ClassRegistry {
public:
    using tFactory = T* (*)();
    struct Entry {
        Entry() = default;
        Entry(const char* className, tFactory create) : name(className), factory(create) {}
        std::string name;
        tFactory factory = nullptr;
    };
    // The lookup predicate: exact, case-sensitive comparison of the name.
    struct hasSameName {
        explicit hasSameName(const char* wanted) : m_pName(wanted) {}
        bool operator()(const Entry& entry) const { return entry.name == m_pName; }
        const char* m_pName;
    };

    void add(const char* name, tFactory create) { m_entries.emplace_back(name, create); }
    // The first entry of that name, null when none.
    const Entry* find(const char* name) const
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(), hasSameName(name));
        return it == m_entries.end() ? nullptr : &*it;
    }
    // Empties the registry and releases its storage.
    void clear()
    {
        m_entries.clear();
        m_entries.shrink_to_fit();
    }
    size_t size() const { return m_entries.size(); }

private:
    std::vector<Entry> m_entries;
};

} // namespace QZ::XGL::DETAIL
