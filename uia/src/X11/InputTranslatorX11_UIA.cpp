/*
 * Turns X button, motion and key events into NativeEvents. translate picks the handler by event
 * type, and each handler builds a new event of the right kind before placeInputEvent adds
 * position, modifiers and time. The one state kept between events is m_keysDown, which tells a
 * first key press from a repeat, so key presses and releases must all pass through the same object
 * in order.
 */
#include "uia/src/X11/InputTranslatorX11_UIA.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/X11/KeyCodesX11_UIA.h"
#include "uia/src/X11/KeySymsX11_UIA.h"

#include <X11/Xutil.h>

namespace QZ::UIA::DETAIL {

namespace {

constexpr unsigned int kWheelUp = 4;
constexpr unsigned int kWheelDown = 5;

// A template because the X event structs share these field names but no base type. It must run
// after out is assigned, since that assignment replaces the whole event.
template <class TEvent>
void placeInputEvent(const TEvent& x, NativeEvent& out)
{
    out.position = GP::Point(x.x, x.y);
    out.screenPosition = GP::Point(x.x_root, x.y_root);
    out.modifiers = InputTranslatorX11::toModifiers(x.state);
    out.time = uint32_t(x.time);
}

} // namespace

uint32_t InputTranslatorX11::toModifiers(unsigned int state)
{
    uint32_t modifiers = 0;
    if (state & ShiftMask)
        modifiers |= eModShift;
    if (state & ControlMask)
        modifiers |= eModCommand;
    if (state & Mod4Mask)
        modifiers |= eModControl;
    if (state & Mod1Mask)
        modifiers |= eModOption;
    return modifiers;
}

uint32_t InputTranslatorX11::toButtons(unsigned int state)
{
    // X numbers the middle button 2 and the right one 3, so the bits cross over: Button1Mask with
    // Button3Mask gives 1 | 2 = 3, Button2Mask alone gives 4.
    return ((state & Button1Mask) ? 1u : 0u) | ((state & Button3Mask) ? 2u : 0u) | ((state & Button2Mask) ? 4u : 0u);
}

bool InputTranslatorX11::translate(const XEvent& xevent, NativeEvent& out)
{
    switch (xevent.type) {
    case ButtonPress:
        return translateButton(xevent.xbutton, true, out);
    case ButtonRelease:
        return translateButton(xevent.xbutton, false, out);
    case MotionNotify: {
        const XMotionEvent& motion = xevent.xmotion;
        const bool held = (motion.state & (Button1Mask | Button2Mask | Button3Mask)) != 0;
        out = NativeEvent(held ? NativeEvent::eMouseDragged : NativeEvent::eMouseMoved);
        placeInputEvent(motion, out);
        return true;
    }
    case KeyPress:
        return translateKey(xevent.xkey, true, out);
    case KeyRelease:
        return translateKey(xevent.xkey, false, out);
    default:
        return false;
    }
}

bool InputTranslatorX11::translateButton(const XButtonEvent& button, bool press, NativeEvent& out)
{
    if (button.button == kWheelUp || button.button == kWheelDown) {
        // X sends a press and a release for each wheel step; counting just the press gives one
        // event per step.
        if (!press)
            return false;
        out = NativeEvent(NativeEvent::eMouseWheel);
        out.delta = button.button == kWheelUp ? 1 : -1;
    } else {
        out = NativeEvent(press ? NativeEvent::eMouseDown : NativeEvent::eMouseUp);
        switch (button.button) {
        case Button1: out.button = NativeEvent::ePrimary; break;
        case Button3: out.button = NativeEvent::eSecondary; break;
        case Button2: out.button = NativeEvent::eThird; break;
        // By now out has been overwritten, so its contents mean nothing when the result is false.
        default: return false; // side buttons and horizontal wheels
        }
    }
    placeInputEvent(button, out);
    return true;
}

bool InputTranslatorX11::translateKey(const XKeyEvent& key, bool press, NativeEvent& out)
{
    // The character as the key types it without the modifiers that stand
    // for command and control, as a Mac keyboard types it.
    XKeyEvent plain = key;
    plain.state &= ~(ControlMask | Mod4Mask);
    char text[8];
    KeySym keySym = NoSymbol;
    XLookupString(&plain, text, sizeof(text), &keySym, nullptr);
    // Leaving before m_keysDown is touched means modifier keys are never recorded as down.
    if (IsModifierKey(keySym))
        return false;
    // Keeps the index within the 256 bits of m_keysDown, whose test and set throw beyond that.
    const size_t index = key.keycode & 0xFF;
    // Read before the bit is updated: press, press, release gives eKeyDown, eKeyRepeat, eKeyUp.
    const bool repeat = press && m_keysDown.test(index);
    m_keysDown.set(index, press);
    out = NativeEvent(!press ? NativeEvent::eKeyUp : (repeat ? NativeEvent::eKeyRepeat : NativeEvent::eKeyDown));
    // Takes the original event, not plain, so that Ctrl and Super still show up in the modifiers.
    placeInputEvent(key, out);
    out.macKey = KeyCodesX11::toMacKey(key.keycode);
    if (out.macKey == KeyCodesX11::kNoKey)
        out.macKey = NativeEvent::kNoMacKey;
    out.character = press ? KeySymsX11::toMacRoman(keySym) : 0;
    return true;
}

} // namespace QZ::UIA::DETAIL
