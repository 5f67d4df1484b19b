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

} // namespace QZ::GP::Endian
