// What happens to a platform window, in the window system's own terms but
// without its types: the X11 connection and the headless backend both
// describe their input this way, and one translator (WindowImplBase) turns
// it into the layer's numbered events.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA::DETAIL {

class PlatformMenu;

struct NativeEvent {
    enum eKind : uint32_t {
        eMouseDown,
        eMouseUp,
        eMouseMoved,   // no button held
        eMouseDragged, // a button held
        eMouseWheel,
        eKeyDown,
        eKeyRepeat,
        eKeyUp,
        eExposed,      // area: the part of the client area to paint again
        eResized,      // the client area changed its size
        eFocusIn,
        eFocusOut,
        eCloseRequest, // the user asked the window manager to close it
        eDestroyed,    // the platform window is gone
        eDragEnter,    // paths: what is dragged in from the desktop
        eDragOver,
        eDragLeave,
        eDragDrop,
        eMenuOpening,  // menu
        eMenuClosed,
        eCommandProcess,      // command, menu
        eCommandUpdateStatus, // command, menu
    };
    // Mouse buttons in the window system's numbering.
    enum eButton : uint32_t { ePrimary = 1, eSecondary = 2, eThird = 3 };
    // A key without a Mac virtual key code.
    static constexpr uint32_t kNoMacKey = 0xFFFFFFFF;

    explicit NativeEvent(eKind k) : kind(k) {}

    eKind kind;
    GP::Point position;       // client coordinates (mouse and drag events)
    GP::Point screenPosition; // the same point on the screen
    uint32_t modifiers = 0;   // the layer's modifier flags (eModifier)
    uint32_t button = ePrimary;
    int32_t delta = 0;        // wheel steps, positive away from the user
    uint32_t time = 0;        // milliseconds, for click counting
    uint32_t macKey = kNoMacKey;
    uint8_t character = 0;    // Mac Roman; 0 when the key types nothing
    GP::Rect area;
    uint32_t command = 0;
    PlatformMenu* menu = nullptr;
    std::vector<std::string> paths; // POSIX paths
};

} // namespace QZ::UIA::DETAIL
