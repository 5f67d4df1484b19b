// The window layer's map of resources: four-character type → number → the
// record's bytes, which the map owns until clear. The first record entered
// for a type and number wins. The resource container reader fills the
// process's map (s_theResourceMap) at start-up; the application module
// looks records up in it before it asks the bundle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QZ::UIA {

class ResourceContainer;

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
    // Maps the container <name>.zrc of the current module's bundle and
    // enters its records; false when it is missing or damaged.
    bool addResourcesFromContainer(const char* name);
    // The same for the container at a POSIX path.
    bool addResourcesFromContainerPath(const std::string& posixPath);
    // Why the last container was refused; empty after success.
    const std::string& getLastContainerError() const { return m_strContainerError; }
    // A type without records left is removed.
    void removeResource(uint32_t type, uint32_t id);
    void clear();
    bool isEmpty() const { return m_types.empty(); }
    bool hasType(uint32_t type) const { return m_types.count(type) != 0; }
    // The record's bytes; null when the map does not hold it.
    const Bytes* find(uint32_t type, uint32_t id) const;

private:
    bool addFromOpenContainer(ResourceContainer& container, bool opened);

    std::map<uint32_t, std::map<uint32_t, Bytes>> m_types;
    std::string m_strContainerError;
};

// The process's resource map.
extern ResourceMap s_theResourceMap;

} // namespace QZ::UIA
