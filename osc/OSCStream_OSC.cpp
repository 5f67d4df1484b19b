/*
 * Converts seconds to 32.32 time and moves words and raw bytes through a bounds-checked cursor.
 * The overflow mark makes every later write fail too, so a caller can write a whole message and
 * check once. Reads ignore the mark.
 */
#include "osc/OSCStream_OSC.h"

#include <cmath>
#include <cstring>

namespace OSC {

uint64_t secondsToTime(double seconds)
{
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0.0))
        return 0;
    const double scaled = seconds * 4294967296.0;
    // Tested before the cast, which is undefined for values beyond 64 bits; 1.5 seconds gives
    // 0x180000000.
    return scaled >= 18446744073709551615.0 ? ~uint64_t(0) : uint64_t(scaled);
}

uint32_t TStream::toOrder(uint32_t value) const
{
    if (m_uByteOrder == eLittleEndian)
        return value;
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

bool TStream::readU32(uint32_t& value)
{
    if (remaining() < 4)
        return false;
    uint32_t raw;
    std::memcpy(&raw, m_pCursor, 4);
    value = toOrder(raw); // the swap is its own inverse
    m_pCursor += 4;
    return true;
}

bool TStream::writeBytes(const void* data, size_t size)
{
    if (m_bOverflow || remaining() < size) {
        m_bOverflow = true;
        return false;
    }
    std::memcpy(const_cast<char*>(m_pCursor), data, size);
    m_pCursor += size;
    return true;
}

bool TStream::writeZeros(size_t count)
{
    if (m_bOverflow || remaining() < count) {
        m_bOverflow = true;
        return false;
    }
    std::memset(const_cast<char*>(m_pCursor), 0, count);
    m_pCursor += count;
    return true;
}

bool TStream::writeU32(uint32_t value)
{
    const uint32_t raw = toOrder(value);
    return writeBytes(&raw, 4);
}

bool TStream::writeU64(uint64_t value) { return writeU32(uint32_t(value >> 32)) && writeU32(uint32_t(value)); }

} // namespace OSC
