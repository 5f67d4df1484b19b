// What an X key symbol types, as one Mac Roman character: printable
// characters through Unicode, and the control characters a Mac keyboard
// gives its editing, arrow and function keys.
#pragma once

#include <cstdint>

namespace QZ::UIA::DETAIL {

class KeySymsX11 {
public:
    // 0 when the symbol types nothing Mac Roman can hold.
    static uint8_t toMacRoman(unsigned long keySym);
    // The Mac Roman character of a Unicode code point; 0 for none.
    static uint8_t unicodeToMacRoman(uint32_t codePoint);
};

} // namespace QZ::UIA::DETAIL
