// The keyboard layout of the X server, read through XKB for the group in use
// when the layer starts: for each Mac key the Mac Roman character of its
// first four shift levels.
#pragma once

#include "uia/src/Services/KeyboardLayout_UIA.h"

#include <cstdint>

typedef struct _XDisplay Display;

namespace QZ::UIA::DETAIL {

class KeyboardLayoutX11 : public KeyboardLayout {
public:
    static constexpr int kLevels = 4;

    explicit KeyboardLayoutX11(Display* display);

    int getLevelCount() const override { return kLevels; }
    uint8_t getCharacter(int level, int macKey) const override;

private:
    uint8_t m_characters[kLevels][kKeyCount] = {};
};

} // namespace QZ::UIA::DETAIL
