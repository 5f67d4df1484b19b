// Typed binary reader and writer over a storage that it does not own.
// The stream keeps no position, buffer or error state: the storage's status
// is the only report of a failed transfer.
#pragma once

#include "gp/src/Common/Endian_GP.h"
#include "gp/src/Common/IStorage_GP.h"

#include <cstdint>
#include <string>

namespace QZ::GP {

class Stream {
public:
    explicit Stream(IStorage* storage = nullptr);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // Leaves the storage alone (not closed, flushed or freed).
    virtual ~Stream();

    void setStorage(IStorage* storage) { m_pStorage = storage; }
    IStorage* getStorage() const { return m_pStorage; }
    // True while the stream has a storage and that storage is usable: the
    // one test readers make after their transfers.
    bool isOk() const { return m_pStorage != nullptr && m_pStorage->isOk(); }

    // Applies to every later multi-byte transfer.
    void setByteOrder(Endian::eByteOrder order) { m_eByteOrder = order; }
    Endian::eByteOrder getByteOrder() const { return m_eByteOrder; }

    // Writes return the count of the last storage call.
    uint64_t writeU8(uint8_t value);
    uint64_t writeS8(int8_t value);
    uint64_t writeBoolean(bool value);
    uint64_t writeU16(uint16_t value);
    uint64_t writeS16(int16_t value);
    uint64_t writeU32(uint32_t value);
    uint64_t writeS32(int32_t value);
    uint64_t writeF32(float value);
    uint64_t writeF64(double value);
    uint64_t writeRaw(const void* buffer, uint64_t count);
    // Signed 32-bit length, then the bytes (no terminator). Strings longer
    // than 2^31-1 bytes cannot be represented: nothing is written and the
    // storage is marked failed.
    uint64_t writeString(const std::string& value);
    // One length byte, then at most 255 bytes; longer strings are cut.
    uint64_t writeShortCString(const char* value);

    // A read that fails yields 0 (false, empty); the storage's status tells.
    uint8_t readU8();
    int8_t readS8();
    bool readBoolean();
    uint16_t readU16();
    int16_t readS16();
    uint32_t readU32();
    int32_t readS32();
    float readF32();
    double readF64();
    uint64_t readRaw(void* buffer, uint64_t count);
    // A negative length, or one larger than what the storage still holds,
    // sets status 3 and returns an empty string without allocating for it.
    std::string readString();
    // Array of n + 1 characters, always terminated; the caller frees it with
    // delete[].
    char* readShortCString();

private:
    bool swaps() const { return m_eByteOrder != Endian::eLittleEndian; }
    uint16_t readOrdered16();
    uint32_t readOrdered32();

    IStorage* m_pStorage;
    Endian::eByteOrder m_eByteOrder;
};

} // namespace QZ::GP
