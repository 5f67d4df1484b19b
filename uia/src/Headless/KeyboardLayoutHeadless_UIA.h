// The keyboard of the headless window system: a US layout, so that the key
// tables know the letters the same way on every machine.
#pragma once

#include "uia/src/Services/KeyboardLayout_UIA.h"

namespace QZ::UIA::DETAIL {

class KeyboardLayoutHeadless : public KeyboardLayout {
public:
    int getLevelCount() const override { return 2; }
    uint8_t getCharacter(int level, int macKey) const override;
};

} // namespace QZ::UIA::DETAIL
