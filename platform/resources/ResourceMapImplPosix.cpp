/*
 * Finds a resource's bytes by type and id, first among the entries held in memory, then in a file
 * under the map's folder if it has one. load() walks a shared list of registered maps from newest
 * to oldest, so a newer map hides an older one for the same bundle. One mutex guards that list and
 * stays held while get() runs, so unregisterMap() and the destructor wait for a lookup in
 * progress. A map's own entries have no lock, so add() must not overlap a lookup in that map.
 */
#include "platform/resources/ResourceMapImplPosix.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

namespace QZ::GP {

namespace {

// Resource files larger than this are refused: resources are pictures,
// fonts and small records, and a stray huge file must not be read whole.
constexpr std::streamoff kMaxResourceFile = std::streamoff(256) << 20;

struct tRegistration {
    void* bundle;
    ResourceMapImplPosix* map;
};

std::mutex& registryLock()
{
    static std::mutex s_lock;
    return s_lock;
}

std::vector<tRegistration>& registry()
{
    static std::vector<tRegistration> s_maps;
    return s_maps;
}

// The folder name of a type: refused when a character could leave the
// folder or end the name early.
bool typeFolderName(uint32_t type, std::string& out)
{
    out.clear();
    // Top byte first, the order typeCode() packs them in: 0x50494354 gives PICT.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xFF);
        if (c == '\0' || c == '/')
            return false;
        out.push_back(c);
    }
    return out != "." && out != "..";
}

} // namespace

struct ResourceMapImplPosix::tImpl {
    std::string folder;
    std::map<std::pair<uint32_t, int16_t>, Bytes> entries;
};

ResourceMapImplPosix::ResourceMapImplPosix()
    : m_pImpl(std::make_unique<tImpl>())
{
}

ResourceMapImplPosix::ResourceMapImplPosix(std::string folder)
    : m_pImpl(std::make_unique<tImpl>())
{
    m_pImpl->folder = std::move(folder);
}

ResourceMapImplPosix::~ResourceMapImplPosix()
{
    unregisterMap(this);
}

void ResourceMapImplPosix::add(uint32_t type, int16_t id, Bytes bytes)
{
    m_pImpl->entries[{type, id}] = std::move(bytes);
}

bool ResourceMapImplPosix::get(uint32_t type, int16_t id, Bytes& out) const
{
    const auto it = m_pImpl->entries.find({type, id});
    if (it != m_pImpl->entries.end()) {
        out = it->second;
        return true;
    }
    std::string typeName;
    if (m_pImpl->folder.empty() || !typeFolderName(type, typeName))
        return false;
    const std::string path = m_pImpl->folder + "/" + typeName + "/" + std::to_string(id);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    // The file was opened at its end, so this position is its size; a failed query gives -1 and is
    // refused below.
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxResourceFile)
        return false;
    Bytes bytes(static_cast<size_t>(size));
    file.seekg(0);
    // An empty file skips the read and still counts as found. out is assigned only after a full
    // read, so a failure leaves it unchanged.
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    out = std::move(bytes);
    return true;
}

void ResourceMapImplPosix::registerMap(void* bundle, ResourceMapImplPosix* map)
{
    std::lock_guard<std::mutex> lock(registryLock());
    registry().push_back({bundle, map});
}

void ResourceMapImplPosix::unregisterMap(ResourceMapImplPosix* map)
{
    std::lock_guard<std::mutex> lock(registryLock());
    auto& maps = registry();
    // Drops every registration of this map, whatever the bundle, and keeps the others in order,
    // which load() relies on.
    maps.erase(std::remove_if(maps.begin(), maps.end(), [map](const tRegistration& r) { return r.map == map; }),
               maps.end());
}

bool ResourceMapImplPosix::load(void* bundle, uint32_t type, int16_t id, Bytes& out)
{
    std::lock_guard<std::mutex> lock(registryLock());
    const auto& maps = registry();
    for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
        if (it->bundle == bundle && it->map->get(type, id, out))
            return true;
    }
    return false;
}

uint32_t ResourceMapImplPosix::typeCode(const char* type)
{
    uint32_t code = 0;
    bool ended = type == nullptr;
    for (int i = 0; i < 4; ++i) {
        uint8_t c = 0;
        // Nothing is read past the terminator: "ab" gives 0x61620000, and null gives 0.
        if (!ended) {
            c = static_cast<uint8_t>(type[i]);
            ended = c == 0;
        }
        code = (code << 8) | c;
    }
    return code;
}

} // namespace QZ::GP
