// The window layer's map of resources: four-character type → number → the
// record's bytes. The first record entered for a type and number wins. The
// resource container reader fills the process's map (s_theResourceMap) at
// start-up with views of its read-only mapping of the container file, which
// the map keeps until clear (nothing is copied: pages of the file that no
// reader touches are never read); records added one by one are copied. The
// application module looks records up in it before it asks the bundle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QZ::UIA {

class ResourceContainer;

class ResourceMap {
public:
    // One record's bytes: the map's own copy, or a stretch of a mapping the
    // map keeps.
    class Bytes {
    public:
        using value_type = uint8_t;
        using const_iterator = const uint8_t*;
        using iterator = const_iterator;

        Bytes(const Bytes&) = delete;
        Bytes& operator=(const Bytes&) = delete;
        Bytes(Bytes&&) = default;
        Bytes& operator=(Bytes&&) = default;

        const uint8_t* data() const { return m_pData; }
        size_t size() const { return m_nSize; }
        const uint8_t* begin() const { return m_pData; }
        const uint8_t* end() const { return m_pData + m_nSize; }
        bool operator==(const std::vector<uint8_t>& other) const;

    private:
        friend class ResourceMap;
        Bytes(const uint8_t* data, uint32_t size, bool copy);

        std::vector<uint8_t> m_copy;
        const uint8_t* m_pData = nullptr;
        uint32_t m_nSize = 0;
    };

    ResourceMap() = default;
    virtual ~ResourceMap() = default;
    ResourceMap(const ResourceMap&) = delete;
    ResourceMap& operator=(const ResourceMap&) = delete;

    // Enters a copy of size bytes; false, leaving the map unchanged, when
    // the type and number are already present.
    bool addResource(uint32_t type, uint32_t id, const void* data, uint32_t size);
    // The same for bytes that stay where they are: inside a mapping handed
    // to keepMapping.
    bool addMappedResource(uint32_t type, uint32_t id, const uint8_t* data, uint32_t size);
    // Keeps a container's mapping (released by its deleter) until clear.
    void keepMapping(std::shared_ptr<const uint8_t> mapping);
    // Maps the container <name>.zrc of the current module's bundle and
    // enters its records; false when it is missing or damaged.
    bool addResourcesFromContainer(const char* name);
    // The same for the container at a POSIX path.
    bool addResourcesFromContainerPath(const std::string& posixPath);
    // Why the last container was refused; empty after success.
    const std::string& getLastContainerError() const { return m_strContainerError; }
    // A type without records left is removed.
    void removeResource(uint32_t type, uint32_t id);
    // Every record, and the mappings their views point into.
    void clear();
    bool isEmpty() const { return m_types.empty(); }
    bool hasType(uint32_t type) const { return m_types.count(type) != 0; }
    // The record's bytes; null when the map does not hold it.
    const Bytes* find(uint32_t type, uint32_t id) const;

private:
    bool add(uint32_t type, uint32_t id, const uint8_t* data, uint32_t size, bool copy);
    bool addFromOpenContainer(ResourceContainer& container, bool opened);

    std::map<uint32_t, std::map<uint32_t, Bytes>> m_types;
    std::vector<std::shared_ptr<const uint8_t>> m_mappings;
    std::string m_strContainerError;
};

// The process's resource map.
extern ResourceMap s_theResourceMap;

} // namespace QZ::UIA
