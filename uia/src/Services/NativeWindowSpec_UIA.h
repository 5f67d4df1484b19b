// What a window part asks of the window system when it makes a platform
// window: its kind, the frame the window manager should draw, its place and
// its title. The X11 connection turns it into Motif hints, EWMH window types
// and states and transient-for; the headless backend keeps it for tests.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>

namespace QZ::UIA::DETAIL {

class NativeWindow;

struct NativeWindowSpec {
    enum eType : uint32_t {
        eDocument, // the program's own main window
        eFloating, // popup windows: menus, hints, palettes, splash screens
        eDialog,
        eChild,    // inside a foreign window (the host's)
    };
    // The parts of the frame.
    enum eDecoration : uint32_t {
        eTitleBar = 0x01,
        eBorder = 0x02,
        eCloseBox = 0x04,
        eMinimizeBox = 0x08,
        eZoomBox = 0x10,
        eResizable = 0x20,
    };
    static constexpr uint32_t kFullFrame = eTitleBar | eBorder | eCloseBox | eMinimizeBox | eZoomBox | eResizable;

    eType type = eDocument;
    uint32_t decorations = kFullFrame;
    GP::Rect clientRect; // screen coordinates
    std::string title;   // UTF-8
    bool above = false;  // stays above ordinary windows
    bool fullScreen = false;
    bool modal = false;
    NativeWindow* transientFor = nullptr; // the window a dialog or popup belongs to
    void* parentHandle = nullptr;         // eChild: the foreign window's handle
};

} // namespace QZ::UIA::DETAIL
