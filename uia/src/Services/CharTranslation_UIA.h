// The system's one-byte text encoding and the translation of Mac Roman
// bytes to Windows-1252.
#pragma once

#include <cstdint>

namespace QZ::UIA {

class CharTranslation {
public:
    // The encoding value of Mac Roman (0), the system's own one-byte set.
    static constexpr uint32_t kMacRomanEncoding = 0;

    // The system's default text encoding: Mac Roman on every machine, since
    // the program's texts are Mac Roman inside (the same on each call).
    static uint32_t GetSystemEncoding() { return kMacRomanEncoding; }

    // Mac Roman 0x80..0xFF (index byte - 0x80) to Windows-1252; a byte
    // without an equivalent maps to itself.
    static const uint8_t s_arrMacToWin[128];
};

} // namespace QZ::UIA
