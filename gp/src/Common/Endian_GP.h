// Byte orders of binary formats and the byte swaps between them.
#pragma once

#include <cstdint>

namespace QZ::GP::Endian {

// 1: least significant byte first (this machine's order, no swapping);
// 2: most significant byte first. Every order other than 1 swaps.
enum eByteOrder : int32_t {
    eLittleEndian = 1,
    eBigEndian = 2,
};

inline uint16_t swap16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

inline uint32_t swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

inline uint64_t swap64(uint64_t v)
{
    return __builtin_bswap64(v);
}

// A 32-bit field least significant byte first, whatever the machine.
inline void putLittle32(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t getLittle32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace QZ::GP::Endian
