// The keys of an X keyboard by their place: X key codes (the evdev scan
// codes plus 8, as every current X server numbers them) to Mac virtual key
// codes and back. Keys without a Mac counterpart have none.
#pragma once

#include <cstdint>

namespace QZ::UIA::DETAIL {

class KeyCodesX11 {
public:
    static constexpr uint32_t kNoKey = 0xFFFFFFFF;

    // The Mac virtual key at the place of the X key code; kNoKey for none.
    static uint32_t toMacKey(uint32_t xKeyCode);
    // The X key code at the place of the Mac key; 0 for none.
    static uint32_t toXKeyCode(uint32_t macKey);
};

} // namespace QZ::UIA::DETAIL
