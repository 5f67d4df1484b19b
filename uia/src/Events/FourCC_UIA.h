// Four-character codes (event classes, commands, resource and clipboard
// types) as 32-bit values with the first character in the top byte.
#pragma once

#include <cstdint>

namespace QZ::UIA {

constexpr uint32_t fourCC(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

} // namespace QZ::UIA
