// The window layer's map of resources: four-character type → number → the
// record's bytes, which the map owns until clear. The first record entered
// for a type and number wins. The resource container reader fills the
// process's map (s_theResourceMap) at start-up; the application module
// looks records up in it before it asks the bundle.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace QZ::UIA {

class ResourceMap {
public:
    using Bytes = std::vector<uint8_t>;

    ResourceMap() = default;
    virtual ~ResourceMap() = default;
    ResourceMap(const ResourceMap&) = delete;
    ResourceMap& operator=(const ResourceMap&) = delete;

    // Enters a copy of size bytes; false, leaving the map unchanged, when
    // the type and number are already present.
    bool addResource(uint32_t type, uint32_t id, const void* data, uint32_t size);
    // A type without records left is removed.
    void removeResource(uint32_t type, uint32_t id);
    void clear();
    bool isEmpty() const { return m_types.empty(); }
    bool hasType(uint32_t type) const { return m_types.count(type) != 0; }
    // The record's bytes; null when the map does not hold it.
    const Bytes* find(uint32_t type, uint32_t id) const;

private:
    std::map<uint32_t, std::map<uint32_t, Bytes>> m_types;
};

// The process's resource map.
extern ResourceMap s_theResourceMap;

} // namespace QZ::UIA
