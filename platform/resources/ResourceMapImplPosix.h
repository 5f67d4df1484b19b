// Resource maps: resources looked up by four-character type and signed
// 16-bit number, in place of a bundle's resource fork. A map holds resources
// added in memory and may serve a folder laid out as <folder>/<TYPE>/<id>
// (one file per resource, the id in decimal). Maps are reached either
// through the bundle handle they were registered for or, with a null
// bundle, through the current chain (every map registered without a bundle,
// newest first).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QZ::GP {

class ResourceMapImplPosix {
public:
    using Bytes = std::vector<uint8_t>;

    ResourceMapImplPosix();
    explicit ResourceMapImplPosix(std::string folder);
    ~ResourceMapImplPosix();

    // Adds or replaces a resource held in memory.
    void add(uint32_t type, int16_t id, Bytes bytes);
    // A copy of the resource's bytes; false when the map does not hold it.
    bool get(uint32_t type, int16_t id, Bytes& out) const;

    // Registration: a map registered for a bundle serves lookups for that
    // bundle; registered with a null bundle it joins the current chain.
    // The caller keeps the map alive until it unregisters it.
    static void registerMap(void* bundle, ResourceMapImplPosix* map);
    static void unregisterMap(ResourceMapImplPosix* map);

    // Looks a resource up in the bundle's map, or along the current chain
    // when bundle is null. The bytes are a detached copy that outlives the
    // map.
    static bool load(void* bundle, uint32_t type, int16_t id, Bytes& out);

    // The four-character type code of a name: its first four characters,
    // first in the top byte; missing characters count as 0.
    static uint32_t typeCode(const char* type);

private:
    struct tImpl;
    std::unique_ptr<tImpl> m_pImpl;
};

} // namespace QZ::GP
