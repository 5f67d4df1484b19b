// What the key tables need of a keyboard layout: for each shift level and
// each Mac virtual key 0..127 the character (Mac Roman) the key types. The
// window system's layout query provides one (XKB on X11); tests use their
// own.
#pragma once

#include <cstdint>

namespace QZ::UIA::DETAIL {

class KeyboardLayout {
public:
    static constexpr int kKeyCount = 128;

    virtual ~KeyboardLayout() = default;
    virtual int getLevelCount() const = 0;
    // 0 for a key that types nothing on that level.
    virtual uint8_t getCharacter(int level, int macKey) const = 0;
};

} // namespace QZ::UIA::DETAIL
