// A cursor over bytes with a byte order (1 little-endian, 2 big-endian, the
// default). Reads and writes never leave [begin, end): a write that does not
// fit writes nothing and marks the stream overflowed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OSC {

// Time tags and clock times: unsigned 32.32 fixed-point seconds, 1 meaning
// immediately, every value kept within 1 ... 2^64 - 2.
inline constexpr uint64_t kTimeTagImmediately = 1;
inline constexpr uint64_t kTimeTagLatest = ~uint64_t(0) - 1;
inline constexpr uint64_t limitTimeTag(uint64_t tag)
{
    return tag >= kTimeTagLatest ? kTimeTagLatest : (tag <= 1 ? kTimeTagImmediately : tag);
}
// Seconds to a 32.32 time: multiplied by 2^32 and truncated (negative and
// non-finite values give 0, values beyond the range the largest value).
uint64_t secondsToTime(double seconds);
inline double timeToSeconds(uint64_t time) { return double(time) * (1.0 / 4294967296.0); }

class TStream {
public:
    enum : uint32_t { eLittleEndian = 1, eBigEndian = 2 };

    TStream() = default;
    TStream(const char* buffer, size_t size)
        : m_pBegin(buffer), m_pEnd(buffer + size), m_pCursor(buffer)
    {
    }

    const char* begin() const { return m_pBegin; }
    const char* end() const { return m_pEnd; }
    const char* cursor() const { return m_pCursor; }
    size_t remaining() const { return size_t(m_pEnd - m_pCursor); }
    size_t position() const { return size_t(m_pCursor - m_pBegin); }
    void setCursor(const char* at) { m_pCursor = at; }
    void setByteOrder(uint32_t order) { m_uByteOrder = order; }
    uint32_t getByteOrder() const { return m_uByteOrder; }
    bool isOverflowed() const { return m_bOverflow; }
    void markOverflowed() { m_bOverflow = true; }

    // False (cursor unchanged) when fewer than 4 bytes remain.
    bool readU32(uint32_t& value);
    // Writes at the cursor of a writable buffer; false, nothing written and
    // the stream marked overflowed when it does not fit.
    bool writeBytes(const void* data, size_t size);
    bool writeZeros(size_t count);
    bool writeU32(uint32_t value);
    bool writeU64(uint64_t value); // high word first, each in the stream's order

private:
    uint32_t toOrder(uint32_t value) const;

    const char* m_pBegin = nullptr;
    const char* m_pEnd = nullptr;
    const char* m_pCursor = nullptr;
    uint32_t m_uByteOrder = eBigEndian;
    bool m_bOverflow = false;
};

} // namespace OSC
