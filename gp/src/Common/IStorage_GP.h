// The abstract byte store under a typed stream: file, memory, resource,
// compressed, zlib, range-limited. Positions and sizes are 64-bit here;
// formats keep their own field widths.
#pragma once

#include <cstdint>

namespace QZ::GP {

class IStorage {
public:
    enum eAccessMode : int32_t {
        eNoAccess = 0,
        eRead = 1,
        eWrite = 2,
        eReadWrite = 3,
    };

    // 2 (eEnd): the last transfer reached the end of the data; transfers may
    // continue. Usable (isOk) while 1 or 2; 0 and 3 make transfers return 0.
    enum eStatus : int32_t {
        eClosed = 0,
        eOk = 1,
        eEnd = 2,
        eError = 3,
    };

    enum eSeekMode : int32_t {
        eFromBegin = 0,
        eFromCurrent = 1,
        eFromEnd = 2,
    };

    // Capability bits.
    enum eCapability : uint32_t {
        eCompressedContainer = 0x1,
    };

    IStorage() = default;
    IStorage(const IStorage&) = delete;
    IStorage& operator=(const IStorage&) = delete;
    virtual ~IStorage();

    virtual bool isOpen() const { return m_eStatus != eClosed; }

    // Copies up to count bytes, advances the position, returns the count
    // copied. A short read sets status 3.
    virtual uint64_t read(void* buffer, uint64_t count) = 0;
    // Returns the count accepted.
    virtual uint64_t write(const void* buffer, uint64_t count) = 0;
    // Current position, -1 while closed.
    virtual int64_t getPos() const = 0;
    // The outcome is reported in the status; returns the position afterwards
    // (-1 while closed).
    virtual int64_t seek(int64_t offset, eSeekMode mode) = 0;

    // Bytes that a read can still deliver, or -1 when the storage cannot tell
    // (streams, compressed data). Readers use it to refuse lengths that point
    // past the data before allocating for them.
    virtual int64_t getRemaining() const { return -1; }

    eStatus getStatus() const { return m_eStatus; }
    bool isOk() const { return m_eStatus == eOk || m_eStatus == eEnd; }
    eAccessMode getAccessMode() const { return m_eAccessMode; }
    uint32_t getCapabilities() const { return m_capabilities; }

    // Readers may mark a storage whose data they refused (status 3).
    void setStatus(eStatus status) { m_eStatus = status; }

protected:
    eAccessMode m_eAccessMode = eNoAccess;
    eStatus m_eStatus = eClosed;
    uint32_t m_capabilities = 0;
};

} // namespace QZ::GP
