/*
 * Keeps named values as heap entries in a vector that owns them, guarded by one critical section.
 * An adder builds its entry outside the lock; addToCollection then removes the key's old entry and
 * appends the new one under it, so a key occurs at most once. Getters search and copy the value
 * out while locked. findInCollection and freeValue take no lock themselves and rely on their
 * callers holding it.
 */
#include "media/src/Services/Metadata_MEDIA.h"

#include "gp/src/Common/StringHelpers_GP.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace QZ::MEDIA {

Metadata::Metadata()
{
    m_csValues.init();
}

Metadata::~Metadata()
{
    // Clearing takes the lock, so it must come before the critical section is shut down.
    clearMetadata();
    m_csValues.deInit();
}

// The entry starts with a zeroed value and belongs to the caller until addToCollection takes it
// over.
Metadata::tMetaDataValue* Metadata::allocateValue(const std::string& key, tMetaDataType type)
{
    auto* entry = new tMetaDataValue;
    entry->strName = key;
    entry->eType = type;
    return entry;
}

void Metadata::addToCollection(tMetaDataValue* entry)
{
    GP::CriticalSectionLocker lock(m_csValues);
    // Searching for any type lets a string replace an integer of the same key. One removal is
    // enough because keys are unique.
    if (tMetaDataValue* old = findInCollection(entry->strName, eMetaAny))
        freeValue(old);
    m_collValues.push_back(entry);
}

Metadata::tMetaDataValue* Metadata::findInCollection(const std::string& key, tMetaDataType type) const
{
    for (tMetaDataValue* entry : m_collValues)
        if (GP::cstrcmpc(entry->strName.c_str(), key.c_str(), false) == 0 && (type == eMetaAny || entry->eType == type))
            return entry;
    return nullptr;
}

// Ignores an entry that is not in the list. Otherwise eType decides which union member owns an
// array to delete, so it must match the member that was filled.
void Metadata::freeValue(tMetaDataValue* entry)
{
    auto it = std::find(m_collValues.begin(), m_collValues.end(), entry);
    if (it == m_collValues.end())
        return;
    m_collValues.erase(it);
    if (entry->eType == eMetaString)
        delete[] entry->value.text;
    else if (entry->eType == eMetaBlock)
        delete[] entry->value.bytes;
    delete entry;
}

void Metadata::addMetadata(const std::string& key, float value)
{
    tMetaDataValue* entry = allocateValue(key, eMetaFloat);
    entry->value.f = value;
    addToCollection(entry);
}

void Metadata::addMetadata(const std::string& key, int value)
{
    tMetaDataValue* entry = allocateValue(key, eMetaInt);
    entry->value.i = value;
    addToCollection(entry);
}

void Metadata::addMetadata(const std::string& key, unsigned int value)
{
    tMetaDataValue* entry = allocateValue(key, eMetaUInt);
    entry->value.u = value;
    addToCollection(entry);
}

void Metadata::addMetadata(const std::string& key, const std::string& text)
{
    tMetaDataValue* entry = allocateValue(key, eMetaString);
    // The extra byte holds the terminator. Text with an embedded NUL is stored whole but reads
    // back only up to that NUL.
    entry->value.text = new char[text.size() + 1];
    std::memcpy(entry->value.text, text.c_str(), text.size() + 1);
    addToCollection(entry);
}

void Metadata::addMetadata(const std::string& key, const void* data, unsigned long size)
{
    tMetaDataValue* entry = allocateValue(key, eMetaBlock);
    // An empty block still gets a one-byte array, and data is not read then.
    entry->value.bytes = new uint8_t[size != 0 ? size : 1];
    if (size != 0)
        std::memcpy(entry->value.bytes, data, size);
    entry->nDataSize = static_cast<uint32_t>(size);
    addToCollection(entry);
}

// type must name the union member that T selects; the callers below pair them.
template <typename T>
bool Metadata::getNumber(const std::string& key, tMetaDataType type, T& out)
{
    GP::CriticalSectionLocker lock(m_csValues);
    const tMetaDataValue* entry = findInCollection(key, type);
    if (!entry)
        return false;
    if constexpr (std::is_same_v<T, float>)
        out = entry->value.f;
    else if constexpr (std::is_same_v<T, int>)
        out = entry->value.i;
    else
        out = entry->value.u;
    return true;
}

bool Metadata::getMetadata(const std::string& key, float& out)
{
    return getNumber<float>(key, eMetaFloat, out);
}

bool Metadata::getMetadata(const std::string& key, int& out)
{
    return getNumber<int>(key, eMetaInt, out);
}

bool Metadata::getMetadata(const std::string& key, unsigned int& out)
{
    return getNumber<unsigned int>(key, eMetaUInt, out);
}

bool Metadata::getMetadata(const std::string& key, std::string& out)
{
    GP::CriticalSectionLocker lock(m_csValues);
    const tMetaDataValue* entry = findInCollection(key, eMetaString);
    if (!entry)
        return false;
    // Copied under the lock, since a concurrent replacement would free the text.
    out = entry->value.text;
    return true;
}

unsigned long Metadata::getMetadata(const std::string& key, void* buffer, unsigned long& size)
{
    GP::CriticalSectionLocker lock(m_csValues);
    const tMetaDataValue* entry = findInCollection(key, eMetaBlock);
    if (!entry) {
        size = 0;
        return 0;
    }
    // Example: with 10 bytes stored and size 4, 4 bytes are copied and size becomes 10. Calling
    // with size 0 leaves the buffer untouched and just reports the length needed.
    const unsigned long copied = std::min<unsigned long>(entry->nDataSize, size);
    if (copied != 0)
        std::memcpy(buffer, entry->value.bytes, copied);
    size = entry->nDataSize;
    return copied;
}

void Metadata::clearMetadata()
{
    GP::CriticalSectionLocker lock(m_csValues);
    // freeValue erases the entry it is given, so the list shrinks with each pass.
    while (!m_collValues.empty())
        freeValue(m_collValues.back());
}

} // namespace QZ::MEDIA
