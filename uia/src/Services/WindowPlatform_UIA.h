// What the portable window layer asks of the window system (X11 or
// headless): its synchronous input state, the mouse pointer, the screen,
// floating windows and dialog platform parts. The window system installs
// one object at the layer's start; without one the layer answers neutral
// defaults (no keys, no buttons, no screen, no dialogs).
#pragma once

#include <cstdint>

namespace QZ::GP {
struct Point;
} // namespace QZ::GP

namespace QZ::UIA {

class Dialog;

namespace DETAIL {

class DialogImpl;

class WindowPlatform {
public:
    virtual ~WindowPlatform() = default;

    // The process-wide set-up and tear-down of the window system.
    virtual bool globalInit() = 0;
    virtual void globalDeinit() = 0;
    // Modifier keys held now (eModifier flags) and the mouse buttons down
    // now (bit 0 left).
    virtual uint32_t getModifierKeys() = 0;
    virtual uint32_t getMouseButtons() = 0;
    // Moves the mouse pointer to a screen position.
    virtual void setCursorPos(const GP::Point& position) = 0;
    // The largest client size a window can have on the main screen.
    virtual GP::Point getMaxClientRectSize() = 0;
    // Closes every floating window (the application is quitting).
    virtual void disposeFloatingWindows() = 0;
    // A new platform part for the dialog; the dialog owns it.
    virtual DialogImpl* createDialogImpl(Dialog& owner) = 0;

    // The installed window system; null when none is.
    static WindowPlatform* get() { return s_pPlatform; }
    static void set(WindowPlatform* platform) { s_pPlatform = platform; }

private:
    static WindowPlatform* s_pPlatform;
};

} // namespace DETAIL
} // namespace QZ::UIA
