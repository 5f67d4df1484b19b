// A reference from a record to a picture or font: the resource ID and the
// object got from the manager. The reference owns nothing; its holder gives
// the object back to the manager.
#pragma once

#include "gp/src/Common/Stream_GP.h"

#include <cstdint>

namespace QZ::XGL::DETAIL {

class ResourceRefBase {
public:
    // The version word that precedes the ID in a reference record.
    static constexpr uint32_t kRecordVersion = 1;

    virtual ~ResourceRefBase() = default;
    // Added to every non-zero ID a reference record holds.
    static void setResourceImportOffset(uint32_t offset) { s_uResourceImportOffset = offset; }

protected:
    static uint32_t s_uResourceImportOffset;
};

template <typename T, typename Manager>
class ResourceRef : public ResourceRefBase {
public:
    uint32_t getID() const { return m_uID; }
    void setID(uint32_t id) { m_uID = id; }
    T* get() const { return m_pResource; }
    bool isLoaded() const { return m_pResource != nullptr; }

    // The reference record: u32 version (ignored), u32 ID.
    bool read(GP::Stream& stream)
    {
        stream.readU32();
        const uint32_t id = stream.readU32();
        if (!stream.isOk())
            return false;
        m_uID = id != 0 ? id + s_uResourceImportOffset : 0;
        return true;
    }
    bool write(GP::Stream& stream) const
    {
        stream.writeU32(kRecordVersion);
        stream.writeU32(m_uID);
        return stream.isOk();
    }

    // Takes one use of the object from the manager (when not loaded yet);
    // true when it is loaded afterwards or the ID is 0.
    bool load(Manager& manager, bool flag)
    {
        if (m_uID != 0 && !m_pResource) {
            m_pResource = static_cast<T*>(manager.allocResource(m_uID, flag));
            m_uLoadedID = m_uID;
        }
        return m_uID == 0 || m_pResource != nullptr;
    }
    // The setters of the items: a new ID first gives a loaded object back
    // (to the manager when there is one) and forgets it. Then, with a
    // manager and nothing loaded, loads (ID 0 loads nothing) and answers
    // true; otherwise false.
    bool setID(uint32_t id, Manager* manager, bool flag)
    {
        if (id != m_uID) {
            release(manager);
            m_uID = id;
        }
        if (!manager || m_pResource)
            return false;
        load(*manager, flag);
        return true;
    }
    // The items' init: true at once for ID 0 or a loaded object, false
    // without a manager; otherwise loads and answers true.
    bool init(Manager* manager, bool flag)
    {
        if (m_uID == 0 || m_pResource)
            return true;
        if (!manager)
            return false;
        load(*manager, flag);
        return true;
    }
    // Gives the use back, under the ID it was taken with, when loaded.
    void release(Manager* manager)
    {
        if (manager && m_pResource)
            manager->releaseResource(m_uLoadedID);
        m_pResource = nullptr;
    }

private:
    uint32_t m_uID = 0;
    T* m_pResource = nullptr;
    // The ID the object was taken under: the ID may change while the object
    // stays loaded (a record read, copied properties), and the use must go
    // back to the entry it came from.
    uint32_t m_uLoadedID = 0;
};

} // namespace QZ::XGL::DETAIL
