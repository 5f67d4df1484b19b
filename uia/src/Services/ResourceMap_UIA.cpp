/*
 * Keeps resource records under type and number, either as copies or as views into a file mapping
 * that the map holds alive. Both ways of adding meet in one insertion that refuses duplicates.
 * Loading a container opens it, lets it enter its records here, saves its error text and closes
 * it.
 */
#include "uia/src/Services/ResourceMap_UIA.h"

#include "uia/src/Services/ResourceContainer_UIA.h"

#include <algorithm>
#include <utility>

namespace QZ::UIA {

ResourceMap s_theResourceMap;

ResourceMap::Bytes::Bytes(const uint8_t* data, uint32_t size, bool copy)
    : m_pData(data), m_nSize(data ? size : 0)
{
    if (copy) {
        // Null data has already set m_nSize to 0, so this copies an empty range.
        m_copy.assign(data, data + m_nSize);
        m_pData = m_copy.data();
    }
}

bool ResourceMap::Bytes::operator==(const std::vector<uint8_t>& other) const
{
    return other.size() == m_nSize && std::equal(begin(), end(), other.begin());
}

bool ResourceMap::add(uint32_t type, uint32_t id, const uint8_t* data, uint32_t size, bool copy)
{
    // This creates the type's inner map when it is new, but then no duplicate can be found in it,
    // so a refused add never leaves an empty type behind.
    auto& records = m_types[type];
    if (records.count(id))
        return false;
    records.emplace(id, Bytes(data, size, copy));
    return true;
}

bool ResourceMap::addResource(uint32_t type, uint32_t id, const void* data, uint32_t size)
{
    return add(type, id, static_cast<const uint8_t*>(data), size, true);
}

bool ResourceMap::addMappedResource(uint32_t type, uint32_t id, const uint8_t* data, uint32_t size)
{
    return add(type, id, data, size, false);
}

void ResourceMap::keepMapping(std::shared_ptr<const uint8_t> mapping)
{
    m_mappings.push_back(std::move(mapping));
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
    // A damaged container gives false, yet the records entered before the damage stay in the map.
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
    // isEmpty and hasType look at the outer map alone, so an empty inner map would make them
    // answer wrongly.
    if (found->second.empty())
        m_types.erase(found);
}

void ResourceMap::clear()
{
    m_types.clear();
    m_mappings.clear();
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
