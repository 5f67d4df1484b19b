// X input events in the window system's neutral terms: buttons 1, 3 and 2
// as the primary, secondary and third buttons, buttons 4 and 5 as wheel
// steps up and down, moves with a button held as drags, keys by their Mac
// virtual key with the Mac Roman character they type, and a key pressed
// while it is already down as an automatic repeat (the server is asked for
// detectable repeats). Shift, Ctrl, Super and Alt become the shift,
// command, control and option flags; Caps Lock and Num Lock are not
// reported.
#pragma once

#include "uia/src/Services/NativeEvent_UIA.h"

#include <X11/Xlib.h>

#include <bitset>

namespace QZ::UIA::DETAIL {

class InputTranslatorX11 {
public:
    // The layer's modifier flags of an X modifier state.
    static uint32_t toModifiers(unsigned int state);
    // The layer's button bits (1 left, 2 right, 4 middle) of an X state.
    static uint32_t toButtons(unsigned int state);

    // False for events that are not input or that give nothing (modifier
    // keys, unknown buttons, the release of a wheel step).
    bool translate(const XEvent& xevent, NativeEvent& out);

private:
    bool translateButton(const XButtonEvent& button, bool press, NativeEvent& out);
    bool translateKey(const XKeyEvent& key, bool press, NativeEvent& out);

    std::bitset<256> m_keysDown;
};

} // namespace QZ::UIA::DETAIL
