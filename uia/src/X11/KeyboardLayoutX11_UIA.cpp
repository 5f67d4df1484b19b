/*
 * Fills a table of characters once, in the constructor, by turning each Mac key into an X key code
 * and asking XKB for its symbol at each shift level; getCharacter then only reads it.
 */
#include "uia/src/X11/KeyboardLayoutX11_UIA.h"

#include "uia/src/X11/KeyCodesX11_UIA.h"
#include "uia/src/X11/KeySymsX11_UIA.h"

#include <X11/XKBlib.h>

namespace QZ::UIA::DETAIL {

KeyboardLayoutX11::KeyboardLayoutX11(Display* display)
{
    XkbStateRec state{};
    const unsigned int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    for (int macKey = 0; macKey < kKeyCount; ++macKey) {
        const uint32_t keyCode = KeyCodesX11::toXKeyCode(uint32_t(macKey));
        // A key without an X code keeps the table's initial 0.
        if (keyCode == 0)
            continue;
        for (int level = 0; level < kLevels; ++level)
            m_characters[level][macKey] =
                KeySymsX11::toMacRoman(XkbKeycodeToKeysym(display, KeyCode(keyCode), int(group), level));
    }
}

uint8_t KeyboardLayoutX11::getCharacter(int level, int macKey) const
{
    if (level < 0 || level >= kLevels || macKey < 0 || macKey >= kKeyCount)
        return 0;
    return m_characters[level][macKey];
}

} // namespace QZ::UIA::DETAIL
