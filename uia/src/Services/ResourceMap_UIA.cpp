#include "uia/src/Services/ResourceMap_UIA.h"

#include "uia/src/Services/ResourceContainer_UIA.h"

namespace QZ::UIA {

ResourceMap s_theResourceMap;

bool ResourceMap::addResource(uint32_t type, uint32_t id, const void* data, uint32_t size)
{
    auto& records = m_types[type];
    if (records.count(id))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    records.emplace(id, Bytes(bytes, bytes + (bytes ? size : 0)));
    return true;
}

bool ResourceMap::addResourcesFromContainer(const char* name)
{
    ResourceContainer container;
    return addFromOpenContainer(container, container.openRead(name));
}

bool ResourceMap::addResourcesFromContainerPath(const std::string& posixPath)
{
    ResourceContainer container;
    return addFromOpenContainer(container, container.openReadPath(posixPath));
}

bool ResourceMap::addFromOpenContainer(ResourceContainer& container, bool opened)
{
    const bool ok = opened && container.mapResources(*this);
    m_strContainerError = container.getLastError();
    container.close();
    return ok;
}

void ResourceMap::removeResource(uint32_t type, uint32_t id)
{
    auto found = m_types.find(type);
    if (found == m_types.end())
        return;
    found->second.erase(id);
    if (found->second.empty())
        m_types.erase(found);
}

void ResourceMap::clear()
{
    m_types.clear();
}

const ResourceMap::Bytes* ResourceMap::find(uint32_t type, uint32_t id) const
{
    auto found = m_types.find(type);
    if (found == m_types.end())
        return nullptr;
    auto record = found->second.find(id);
    return record == found->second.end() ? nullptr : &record->second;
}

} // namespace QZ::UIA
