// The reference-counted cache under the picture, font and font data
// managers: per resource ID an entry with the object's settings, the object
// while anybody uses it, and its use count. Which IDs exist, and with which
// settings, comes from a list resource read at initialisation; IDs that no
// list names get an entry with default settings on first use.
#pragma once

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Resources/ResourceSource_XGL.h"

#include <cstdint>
#include <map>
#include <memory>

namespace QZ::XGL::DETAIL {

// The offset added to every non-zero ID read from a list record, so that a
// second set of resources can be numbered apart.
class ResourceManagerStatic {
public:
    static void setResourceImportOffset(uint32_t offset) { s_uResourceImportOffset = offset; }
    static uint32_t getResourceImportOffset() { return s_uResourceImportOffset; }

protected:
    static uint32_t s_uResourceImportOffset;
};

template <typename T>
class ResourceEntry {
public:
    using tResource = T;

    ResourceEntry() = default;
    ResourceEntry(const ResourceEntry&) = delete;
    ResourceEntry& operator=(const ResourceEntry&) = delete;
    virtual ~ResourceEntry() { delete m_pResource; }

    virtual void setResource(T* resource) { m_pResource = resource; }
    // The plain entry's list record is one word with no meaning.
    virtual bool read(GP::Stream& stream)
    {
        stream.readU32();
        return stream.isOk();
    }
    virtual bool write(GP::Stream& stream) const
    {
        stream.writeU32(0);
        return stream.isOk();
    }

    T* getResource() const { return m_pResource; }
    uint32_t getUseCount() const { return m_uUseCount; }

    // Deletes the object and forgets it; the settings stay.
    void dropResource()
    {
        delete m_pResource;
        m_pResource = nullptr;
    }

    T* m_pResource = nullptr;
    uint32_t m_uUseCount = 0;
};

template <typename Entry>
class ResourceManagerBase : public ResourceManagerStatic {
public:
    using tResource = typename Entry::tResource;
    // The version of the list record written; 2 or less reads as an empty list.
    static constexpr uint32_t kListVersion = 3;

    ResourceManagerBase() = default;
    ResourceManagerBase(const ResourceManagerBase&) = delete;
    ResourceManagerBase& operator=(const ResourceManagerBase&) = delete;
    // Derived managers call deInit in their own destructor, while their
    // overrides still exist.
    virtual ~ResourceManagerBase() { ResourceManagerBase::deInit(); }

    // List ID 0: initialised with no entries. Otherwise the list resource is
    // read; a missing or unreadable list leaves the manager uninitialised.
    virtual bool init(uint32_t listID)
    {
        if (listID == 0 || readList(listID))
            m_bInitialised = true;
        return m_bInitialised;
    }
    // Reads one more list into the same entries.
    virtual bool addResources(uint32_t listID)
    {
        if (!m_bInitialised || listID == 0)
            return false;
        return readList(listID);
    }
    virtual void deInit()
    {
        if (!m_bInitialised)
            return;
        m_entries.clear();
        m_bInitialised = false;
    }

    // The object of that ID, made on first use; every call counts a use,
    // also one whose object could not be made (null).
    virtual tResource* allocResource(uint32_t id, bool flag)
    {
        Entry* entry = nullptr;
        addResource(id, &entry);
        if (!entry->getResource()) {
            if (tResource* made = createAndInitResource(*entry, id, flag))
                entry->setResource(made);
        }
        ++entry->m_uUseCount;
        return entry->getResource();
    }
    // Gives one use back; the object goes when no use is left. True when the
    // use count is 0 (also for an ID without entry).
    virtual bool releaseResource(uint32_t id)
    {
        Entry* entry = findEntry(id);
        if (!entry)
            return true;
        if (entry->m_uUseCount > 0)
            --entry->m_uUseCount;
        if (entry->m_uUseCount == 0)
            entry->dropResource();
        return entry->m_uUseCount == 0;
    }

    // The list record: u32 version, s32 count, then per entry u32 ID and the
    // entry's record. A count beyond the entries present fails at the first
    // entry that cannot be read.
    virtual bool read(GP::Stream& stream)
    {
        const uint32_t version = stream.readU32();
        if (!stream.isOk())
            return false;
        if (version < kListVersion)
            return true;
        const uint32_t count = uint32_t(stream.readS32());
        if (!stream.isOk())
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = stream.readU32();
            if (!stream.isOk())
                return false;
            if (id != 0)
                id += s_uResourceImportOffset;
            Entry* entry = nullptr;
            addResource(id, &entry);
            if (!entry->read(stream))
                return false;
        }
        return true;
    }
    virtual bool write(GP::Stream& stream) const
    {
        stream.writeU32(kListVersion);
        stream.writeS32(int32_t(m_entries.size()));
        for (const auto& [id, entry] : m_entries) {
            stream.writeU32(id);
            entry->write(stream);
        }
        return stream.isOk();
    }

    virtual Entry* createNewResourceEntry() const { return new Entry; }
    virtual tResource* createAndInitResource(Entry& entry, uint32_t id, bool flag) const = 0;
    virtual const char* getResourceType() const = 0;

    // Stores the entry of that ID in *out; true when it had to be made.
    bool addResource(uint32_t id, Entry** out)
    {
        auto found = m_entries.find(id);
        const bool made = found == m_entries.end();
        if (made)
            found = m_entries.emplace(id, std::unique_ptr<Entry>(createNewResourceEntry())).first;
        if (out)
            *out = found->second.get();
        return made;
    }

    Entry* findEntry(uint32_t id) const
    {
        const auto found = m_entries.find(id);
        return found == m_entries.end() ? nullptr : found->second.get();
    }
    bool isInitialised() const { return m_bInitialised; }
    size_t getEntryCount() const { return m_entries.size(); }
    // Calls visit with every object that is made at the moment.
    template <class tVisit>
    void forEachResource(tVisit&& visit) const
    {
        for (const auto& [id, entry] : m_entries)
            if (tResource* resource = entry->getResource())
                visit(*resource);
    }

private:
    bool readList(uint32_t listID)
    {
        const std::unique_ptr<GP::Stream> stream = openResource(listID, getResourceType());
        return stream && read(*stream);
    }

    bool m_bInitialised = false;
    std::map<uint32_t, std::unique_ptr<Entry>> m_entries;
};

} // namespace QZ::XGL::DETAIL
